// SPDX-License-Identifier: MIT
#include "run/signals.h"

#include <csignal>

#include "core/pc/stop.h"

namespace {
// The handler only passes the signal's number to request_stop; installing the stop signals also
// sets SIGPIPE to be ignored.
extern "C" void on_signal(int sig) { request_stop(sig); }
}  // namespace

void ignore_broken_pipes() { std::signal(SIGPIPE, SIG_IGN); }

void install_stop_signals() {
  ignore_broken_pipes();
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  std::signal(SIGHUP, on_signal);  // the terminal closed
}
