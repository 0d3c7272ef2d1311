// SPDX-License-Identifier: MIT
// The module's own operator new and delete: inside an ArenaScope they use the arena, outside
// it the C library's heap. The module links its own copy of the C++ library, so that the
// allocations the library makes in its own code (a string growing) come here too.
#include <cstdlib>
#include <new>

#include "frontends/stepped/arena.h"

namespace {

void* take(std::size_t size, std::size_t align) {
  if (size == 0) size = 1;
  void* p = nullptr;
  if (Arena* a = Arena::current())
    p = a->allocate(size, align);
  else if (align <= alignof(std::max_align_t))
    p = std::malloc(size);
  else
    p = std::aligned_alloc(align, (size + align - 1) / align * align);
  if (!p) throw std::bad_alloc();
  return p;
}

void* take_or_null(std::size_t size, std::size_t align) noexcept {
  try {
    return take(size, align);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void give_back(void* p) noexcept {
  if (!p) return;
  if (Arena* a = Arena::owning(p))
    a->deallocate(p);
  else
    std::free(p);
}

constexpr std::size_t PLAIN = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t n) { return take(n, PLAIN); }
void* operator new[](std::size_t n) { return take(n, PLAIN); }
void* operator new(std::size_t n, std::align_val_t a) { return take(n, std::size_t(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return take(n, std::size_t(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return take_or_null(n, PLAIN); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return take_or_null(n, PLAIN);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return take_or_null(n, std::size_t(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return take_or_null(n, std::size_t(a));
}

void operator delete(void* p) noexcept { give_back(p); }
void operator delete[](void* p) noexcept { give_back(p); }
void operator delete(void* p, std::size_t) noexcept { give_back(p); }
void operator delete[](void* p, std::size_t) noexcept { give_back(p); }
void operator delete(void* p, std::align_val_t) noexcept { give_back(p); }
void operator delete[](void* p, std::align_val_t) noexcept { give_back(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { give_back(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { give_back(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give_back(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give_back(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { give_back(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { give_back(p); }

// The module's own copy of the C++ library keeps a pool for exceptions thrown when memory runs
// out; it goes when the front end unloads the module.
namespace __gnu_cxx {
void __freeres() noexcept;
}
__attribute__((destructor)) static void free_the_librarys_pool() { __gnu_cxx::__freeres(); }
