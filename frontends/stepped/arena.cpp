// SPDX-License-Identifier: MIT
#include "frontends/stepped/arena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <new>

#include "core/pc/heap_route.h"
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Block sizes: four to each power of two, from 32 bytes (a 16-byte header and 16 bytes for the
// caller) up, so that no block is much larger than asked for.
constexpr int SMALLEST = 5;
constexpr int STEPS = 4;
constexpr int CLASSES = (40 - SMALLEST) * STEPS;
constexpr std::size_t HEADER = 16;

// Written just before every pointer handed out.
struct Header {
  std::uint32_t size_class;
  std::uint32_t offset;  // from the block's start to the pointer handed out
  std::uint64_t unused;
};
static_assert(sizeof(Header) == HEADER);

// The arenas alive now, for deletes that come without a scope.
std::array<std::atomic<Arena*>, 4> live{};

std::size_t page_size() { return std::size_t(sysconf(_SC_PAGESIZE)); }
std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// Every block starts 16-aligned: the book's end is, and every size is a multiple of 16.
std::size_t class_bytes(int c) {
  return round_up(std::size_t(STEPS + c % STEPS) << (SMALLEST + c / STEPS - 2), HEADER);
}

// Under the sanitizer a free block is poisoned but for its link, and so is the heap past its
// top: a use after a free, or by an object that kept a block across a copy put back, is
// reported.
#if defined(__SANITIZE_ADDRESS__)
void poison(std::byte* p, std::size_t n) { __asan_poison_memory_region(p, n); }
void unpoison(std::byte* p, std::size_t n) { __asan_unpoison_memory_region(p, n); }
#else
void poison(std::byte*, std::size_t) {}
void unpoison(std::byte*, std::size_t) {}
#endif
constexpr std::size_t LINK = sizeof(std::byte*);

int class_of(std::size_t bytes) {
  int c = 0;
  while (c < CLASSES && class_bytes(c) < bytes) ++c;
  return c;
}

}  // namespace

// The heap's bookkeeping, at its start, so that it is copied with the heap.
struct Arena::Book {
  std::size_t top;  // bytes of the heap ever handed out, this book included
  std::array<std::byte*, CLASSES> free;
};

Arena::Arena(std::size_t heap_bytes, std::size_t stack_bytes) {
  const std::size_t page = page_size();
  heap_bytes_ = round_up(heap_bytes, page);
  stack_bytes_ = round_up(stack_bytes, page);
  map_bytes_ = heap_bytes_ + page + stack_bytes_;
  void* m = mmap(nullptr, map_bytes_, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  map_ = static_cast<std::byte*>(m);
  heap_ = map_;
  // The page between heap and stack catches a stack that runs over.
  mprotect(map_ + heap_bytes_, page, PROT_NONE);
  stack_ = map_ + heap_bytes_ + page;
  new (heap_) Book{round_up(sizeof(Book), HEADER), {}};
  high_water_ = book().top;
  heap_route::set_finder([](const void* p) -> void* { return Arena::holding(p); });
  for (auto& slot : live) {
    Arena* empty = nullptr;
    if (slot.compare_exchange_strong(empty, this)) break;
  }
}

Arena::~Arena() {
  open_heap();  // the address space may be another's next
  for (auto& slot : live) {
    Arena* self = this;
    slot.compare_exchange_strong(self, nullptr);
  }
  munmap(map_, map_bytes_);
}

Arena::Book& Arena::book() const { return *reinterpret_cast<Book*>(heap_); }

void Arena::clear() {
  open_heap();
  new (heap_) Book{round_up(sizeof(Book), HEADER), {}};
}

void Arena::open_heap() { unpoison(heap_, high_water_); }

void Arena::close_heap() {
  const Book& b = book();
  if (b.top < high_water_) poison(heap_ + b.top, high_water_ - b.top);
  high_water_ = std::max(high_water_, b.top);
  for (int c = 0; c < CLASSES; ++c) {
    std::byte* block = b.free[std::size_t(c)];
    while (block) {
      std::byte* next;
      std::memcpy(&next, block, LINK);
      poison(block + LINK, class_bytes(c) - LINK);
      block = next;
    }
  }
}

std::size_t Arena::heap_used() const { return book().top; }

bool Arena::owns(const void* p) const {
  const auto* q = static_cast<const std::byte*>(p);
  return q >= heap_ && q < heap_ + heap_bytes_;
}

bool Arena::holds(const void* p) const {
  const auto* q = static_cast<const std::byte*>(p);
  return owns(p) || (q >= stack_ && q < stack_ + stack_bytes_);
}

void* Arena::allocate(std::size_t size, std::size_t align) {
  if (align < HEADER) align = HEADER;
  if (size > heap_bytes_) return nullptr;
  const int k = class_of(size + HEADER + (align - HEADER));
  if (k >= CLASSES) return nullptr;
  const std::size_t bytes = class_bytes(k);
  Book& b = book();
  std::byte* block = b.free[std::size_t(k)];
  if (block) {
    std::memcpy(&b.free[std::size_t(k)], block, sizeof block);
  } else {
    if (heap_bytes_ - b.top < bytes) return nullptr;
    block = heap_ + b.top;
    b.top += bytes;
    high_water_ = std::max(high_water_, b.top);
  }
  unpoison(block, bytes);
  auto start = reinterpret_cast<std::uintptr_t>(block) + HEADER;
  auto* p = reinterpret_cast<std::byte*>(round_up(start, align));
  const Header h{std::uint32_t(k), std::uint32_t(p - block), 0};
  std::memcpy(p - HEADER, &h, sizeof h);
  return p;
}

void Arena::deallocate(void* p) {
  Header h;
  std::memcpy(&h, static_cast<std::byte*>(p) - HEADER, sizeof h);
  std::byte* block = static_cast<std::byte*>(p) - h.offset;
  Book& b = book();
  std::memcpy(block, &b.free[h.size_class], sizeof block);
  b.free[h.size_class] = block;
  poison(block + LINK, class_bytes(int(h.size_class)) - LINK);
}

Arena* Arena::current() { return static_cast<Arena*>(heap_route::current()); }

Arena* Arena::owning(const void* p) {
  for (auto& slot : live) {
    Arena* a = slot.load(std::memory_order_relaxed);
    if (a && a->owns(p)) return a;
  }
  return nullptr;
}

Arena* Arena::holding(const void* p) {
  for (auto& slot : live) {
    Arena* a = slot.load(std::memory_order_relaxed);
    if (a && a->holds(p)) return a;
  }
  return nullptr;
}
