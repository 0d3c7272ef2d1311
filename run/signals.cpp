// SPDX-License-Identifier: MIT
#include "run/signals.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {
volatile std::sig_atomic_t g_signal = 0;
extern "C" void on_signal(int sig) { g_signal = sig; }

std::function<void()>& display_lost_finish() {
  static std::function<void()> finish;
  return finish;
}
}  // namespace

void install_stop_signals() {
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  std::signal(SIGHUP, on_signal);  // the terminal closed
}

bool stop_requested() { return g_signal != 0; }
int stop_status() { return 128 + g_signal; }

void set_display_lost_finish(std::function<void()> finish) {
  display_lost_finish() = std::move(finish);
}

void display_lost() {
  static bool finishing = false;
  // An error while finishing must not finish twice.
  if (!finishing && display_lost_finish()) {
    finishing = true;
    display_lost_finish()();
  }
  std::fflush(nullptr);
  std::_Exit(1);
}
