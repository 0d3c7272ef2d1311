// SPDX-License-Identifier: MIT
#include "frontends/stepped/stepped_machine.h"

#include <algorithm>

#include <boost/context/fiber.hpp>
#include <boost/context/preallocated.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace ctx = boost::context;

namespace {

// The program's stack: the game's deepest calls need far less; the page below it is a guard.
constexpr std::size_t STACK_BYTES = std::size_t(1) << 20;

// What lies below the last frame of a waiting program: the switch's saved registers.
constexpr std::size_t BELOW_LAST_FRAME = 16 * 1024;

// The fiber's stack is the machine's or the caller's: the fiber never frees it.
struct KeptStack {
  ctx::stack_context kept;
  ctx::stack_context allocate() { return kept; }
  void deallocate(ctx::stack_context&) noexcept {}
};

// Thrown on the program's stack when the machine goes away mid-run: it unwinds there, past
// the program's own handlers, which look for RunEnded.
struct Abandoned {};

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

// The two sides: while the program runs `host` is where it goes back to; while it waits for
// the next frame `program` is where the host resumes it.
struct SteppedMachine::Stacks {
  ctx::protected_fixedsize_stack own_allocator{STACK_BYTES};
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

  // On the host's stack: runs the program until it gives control back.
  void to_program() {
    switching(&host_save, static_cast<char*>(stack.sp) - stack.size, stack.size);
    program = std::move(program).resume();
    switched(host_save, nullptr, nullptr);
  }
  // On the program's stack: gives control back to the host until the next frame.
  void to_host() {
    char here;
    waiting_at = &here;
    switching(&program_save, host_bottom, host_size);
    host = std::move(host).resume();
    switched(program_save, &host_bottom, &host_size);
  }
};

SteppedMachine::SteppedMachine(std::vector<ScriptedKey> keys, bool strict_keys,
                               std::optional<Stack> stack)
    : stacks_(std::make_unique<Stacks>()), script_(keys), strict_keys_(strict_keys) {
  Stacks& st = *stacks_;
  if (stack) {
    st.stack.size = stack->bytes;
    st.stack.sp = static_cast<char*>(stack->base) + stack->bytes;
  } else {
    st.own = st.own_allocator.allocate();
    st.stack = *st.own;
  }
  set_script(std::move(keys), strict_keys);
  set_plays_sound(true);
  schedule(frame_time_ns(1));
}

SteppedMachine::~SteppedMachine() {
  if (stacks_->program) {
    abandoning_ = true;
    stacks_->to_program();
  }
  if (stacks_->own) stacks_->own_allocator.deallocate(*stacks_->own);
}

const void* SteppedMachine::stack_in_use() const {
  const char* base = static_cast<const char*>(stacks_->stack.sp) - stacks_->stack.size;
  const char* at = static_cast<const char*>(stacks_->waiting_at);
  if (!at || at - base < std::ptrdiff_t(BELOW_LAST_FRAME)) return base;
  return at - BELOW_LAST_FRAME;
}

void SteppedMachine::start(std::function<void(Machine&)> program) {
  program_ = std::move(program);
  Stacks& st = *stacks_;
  st.waiting_at = st.stack.sp;  // only the fiber's own record, at the top, is in use yet
  st.program =
      ctx::fiber(std::allocator_arg, ctx::preallocated(st.stack.sp, st.stack.size, st.stack),
                 KeptStack{st.stack}, [this, &st](ctx::fiber&& host) {
                   switched(nullptr, &st.host_bottom, &st.host_size);
                   st.host = std::move(host);
                   // Whatever ends the program is caught here, on its own stack, and only told to
                   // the host.
                   try {
                     if (!abandoning_) program_(*this);
                     ended_ = Ended{};
                   } catch (const RunEnded& end) {
                     ended_ = Ended{end.status, {}};
                   } catch (const StartProgram& next) {
                     ended_ = Ended{0, next};
                   } catch (const Abandoned&) {
                     ended_ = Ended{};
                   } catch (...) {
                     error_ = std::current_exception();
                     ended_ = Ended{1, {}};
                   }
                   // The program's stack is done with: nothing of it is kept.
                   switching(nullptr, st.host_bottom, st.host_size);
                   return std::move(st.host);
                 });
}

bool SteppedMachine::step(const std::vector<int>& keys) {
  if (ended_ || !stacks_->program) return false;
  frame_sound_.clear();
  add_keys(keys);
  stacks_->to_program();
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  return !ended_;
}

void SteppedMachine::add_keys(const std::vector<int>& keys) {
  std::vector<ScriptedKey> now;
  for (int key : keys) now.push_back({now_, key});
  add_timed_keys(now);
}

void SteppedMachine::add_timed_keys(const std::vector<ScriptedKey>& keys) {
  if (keys.empty()) return;
  // The keys not yet delivered stay first; the new ones follow, none before the clock.
  script_.erase(script_.begin(), script_.end() - std::ptrdiff_t(keys_left()));
  for (const ScriptedKey& k : keys) script_.push_back({std::max(k.t_ns, now_), k.key});
  set_script(script_, strict_keys_);
}

void SteppedMachine::end_frame() {
  ++frames_;
  flush_sound_until(frame_time_ns(frames_));
  stacks_->to_host();
  if (abandoning_) throw Abandoned{};
  deliver_due();
}

void SteppedMachine::on_event() {
  deliver_due();
  // A long charge (a tone) may pass several frames: each ends here, with the same screen.
  while (now_ >= frame_time_ns(frames_ + 1)) end_frame();
  schedule(frame_time_ns(frames_ + 1));
}

void SteppedMachine::wait_for_key() {
  // As headless: the clock jumps to the next scripted key; without one, to the frame's end,
  // where the host has its turn and may type.
  auto t = next_key_ns();
  std::uint64_t to = t ? *t : frame_time_ns(frames_ + 1);
  if (to > now_) charge(to - now_);
  deliver_due();
}

void SteppedMachine::play_samples(const std::vector<float>& samples) {
  frame_sound_.insert(frame_sound_.end(), samples.begin(), samples.end());
}
