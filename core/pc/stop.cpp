// SPDX-License-Identifier: MIT
#include "core/pc/stop.h"

#include <atomic>

namespace {
// Lock-free, so that a signal handler may set it.
std::atomic<int> g_stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
}  // namespace

void request_stop(int signal) { g_stop_signal.store(signal, std::memory_order_relaxed); }
void clear_stop() { g_stop_signal.store(0, std::memory_order_relaxed); }
bool stop_requested() { return g_stop_signal.load(std::memory_order_relaxed) != 0; }
int stop_status() { return 128 + g_stop_signal.load(std::memory_order_relaxed); }
