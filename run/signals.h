// SPDX-License-Identifier: MIT
// SIGINT, SIGTERM and SIGHUP end a run cleanly: the backends look at this flag and unwind, so
// the requested screenshot, sound, recording and trace are still written.
#pragma once

#include <functional>

void install_stop_signals();
bool stop_requested();
int stop_status();  // 128 + the signal number

// The display went away under the window (X's BadWindow or its I/O error): the window backend
// calls this from its error handlers, where it cannot unwind. Every output of the run is
// finished here and the process ends with status 1; the call does not return.
[[noreturn]] void display_lost();

// What display_lost() runs first: the run's finishing of its outputs (set by run_program,
// cleared with an empty function).
void set_display_lost_finish(std::function<void()> finish);
