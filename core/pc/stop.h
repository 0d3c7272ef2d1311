// SPDX-License-Identifier: MIT
// A request to end the run, made from outside the emulated PC (a signal, say): the machines
// look at it at their housekeeping points and unwind with RunEnded, so that every output is
// still written. Safe to set from a signal handler.
#pragma once

// Asks the run to end, for `signal`; the status it ends with is 128 + `signal`.
void request_stop(int signal);
void clear_stop();
bool stop_requested();
int stop_status();  // 128 + the signal number
