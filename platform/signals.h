// SPDX-License-Identifier: MIT
// SIGINT and SIGTERM end a run cleanly: the backends look at this flag and unwind, so the
// requested screenshot, sound and trace are still written.
#pragma once

void install_stop_signals();
bool stop_requested();
int stop_status();  // 128 + the signal number
