// SPDX-License-Identifier: MIT
// SIGINT, SIGTERM and SIGHUP end a run cleanly: the handlers request a stop
// (core/pc/stop.h), which the machines see and unwind on, so the requested screenshot, sound,
// recording and trace are still written.
#pragma once

void install_stop_signals();
