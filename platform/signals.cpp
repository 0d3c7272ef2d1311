// SPDX-License-Identifier: MIT
#include "platform/signals.h"

#include <csignal>

namespace {
// The handler only stores the signal number for the functions below to poll; a later signal
// overwrites an earlier one.
volatile std::sig_atomic_t g_signal = 0;
extern "C" void on_signal(int sig) { g_signal = sig; }
}  // namespace

void install_stop_signals() {
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
}

bool stop_requested() { return g_signal != 0; }
int stop_status() { return 128 + g_signal; }
