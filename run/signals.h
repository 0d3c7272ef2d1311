// SPDX-License-Identifier: MIT
// SIGINT, SIGTERM and SIGHUP end a run cleanly: the handlers request a stop
// (core/pc/stop.h), which the machines see and unwind on, so the requested screenshot, sound,
// recording and trace are still written.
#pragma once

// A reader that goes away (`--trace - | head`) is a write that fails with EPIPE, reported
// like any other, never a signal that kills the run with its other outputs unfinished.
void ignore_broken_pipes();

void install_stop_signals();
