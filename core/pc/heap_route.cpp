// SPDX-License-Identifier: MIT
#include "core/pc/heap_route.h"

#include <atomic>

namespace {
// Holds one heap pointer per thread and one finder shared by all threads; until a finder is set,
// every lookup by address gives null.
thread_local void* route = nullptr;
std::atomic<void* (*)(const void*)> finder{nullptr};
}  // namespace

void* heap_route::current() { return route; }
void heap_route::set(void* heap) { route = heap; }

void* heap_route::holding(const void* p) {
  auto* find = finder.load(std::memory_order_acquire);
  return find ? find(p) : nullptr;
}

void heap_route::set_finder(void* (*find)(const void* p)) {
  finder.store(find, std::memory_order_release);
}
