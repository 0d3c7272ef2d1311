// SPDX-License-Identifier: MIT
#include "frontends/stepped/program_stack.h"

#include <optional>
#include <utility>

#include <boost/context/fiber.hpp>
#include <boost/context/preallocated.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace ctx = boost::context;

namespace {

// The program's stack when the caller gives none: the game's deepest calls need far less; the
// page below it is a guard.
constexpr std::size_t OWN_STACK_BYTES = std::size_t(1) << 20;

// What lies below the last frame of a waiting program: the switch's saved registers.
constexpr std::size_t BELOW_LAST_FRAME = 16 * 1024;

// The fiber's stack is ours or the caller's: the fiber never frees it.
struct KeptStack {
  ctx::stack_context kept;
  ctx::stack_context allocate() { return kept; }
  void deallocate(ctx::stack_context&) noexcept {}
};

// AddressSanitizer keeps its own note of the stack in use: it is told of every switch, or it
// takes the program's stack for a damaged one.
#if defined(__SANITIZE_ADDRESS__)
void switching(void** save, const void* bottom, std::size_t size) {
  __sanitizer_start_switch_fiber(save, bottom, size);
}
void switched(void* save, const void** bottom, std::size_t* size) {
  __sanitizer_finish_switch_fiber(save, bottom, size);
}
#else
void switching(void**, const void*, std::size_t) {}
void switched(void*, const void**, std::size_t*) {}
#endif

}  // namespace

// The two sides: while the program runs `host` is where it goes back to; while it waits
// `program` is where the host resumes it.
struct ProgramStack::Sides {
  ctx::protected_fixedsize_stack own_allocator{OWN_STACK_BYTES};
  std::optional<ctx::stack_context> own;  // made here when the caller gave none
  ctx::stack_context stack{};
  const void* waiting_at = nullptr;  // the program's stack pointer, roughly, while it waits
  ctx::fiber host;
  ctx::fiber program;
  // Each side's stack as the sanitizer knows it.
  void* host_save = nullptr;
  void* program_save = nullptr;
  const void* host_bottom = nullptr;
  std::size_t host_size = 0;
};

ProgramStack::ProgramStack(void* base, std::size_t bytes) : sides_(std::make_unique<Sides>()) {
  Sides& s = *sides_;
  if (base) {
    s.stack.size = bytes;
    s.stack.sp = static_cast<char*>(base) + bytes;
  } else {
    s.own = s.own_allocator.allocate();
    s.stack = *s.own;
  }
}

ProgramStack::~ProgramStack() {
  if (sides_->own) sides_->own_allocator.deallocate(*sides_->own);
}

void ProgramStack::start(std::function<void()> program) {
  program_ = std::move(program);
  Sides& s = *sides_;
  s.waiting_at = s.stack.sp;  // only the fiber's own record, at the top, is in use yet
  s.program = ctx::fiber(std::allocator_arg, ctx::preallocated(s.stack.sp, s.stack.size, s.stack),
                         KeptStack{s.stack}, [this, &s](ctx::fiber&& host) {
                           switched(nullptr, &s.host_bottom, &s.host_size);
                           s.host = std::move(host);
                           try {
                             program_();
                           } catch (...) {
                             ended_by_ = std::current_exception();
                           }
                           // The program's stack is done with: nothing of it is kept.
                           switching(nullptr, s.host_bottom, s.host_size);
                           return std::move(s.host);
                         });
}

void ProgramStack::to_program() {
  Sides& s = *sides_;
  switching(&s.host_save, static_cast<char*>(s.stack.sp) - s.stack.size, s.stack.size);
  s.program = std::move(s.program).resume();
  switched(s.host_save, nullptr, nullptr);
}

void ProgramStack::to_host() {
  Sides& s = *sides_;
  char here;
  s.waiting_at = &here;
  switching(&s.program_save, s.host_bottom, s.host_size);
  s.host = std::move(s.host).resume();
  switched(s.program_save, &s.host_bottom, &s.host_size);
}

bool ProgramStack::running() const { return bool(sides_->program); }

const void* ProgramStack::in_use() const {
  const Sides& s = *sides_;
  const char* base = static_cast<const char*>(s.stack.sp) - s.stack.size;
  const char* at = static_cast<const char*>(s.waiting_at);
  if (!at || at - base < std::ptrdiff_t(BELOW_LAST_FRAME)) return base;
  return at - BELOW_LAST_FRAME;
}
