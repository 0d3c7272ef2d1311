// SPDX-License-Identifier: MIT
#include "frontends/libretro/stepped_machine.h"

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

namespace ctx = boost::context;

namespace {

// The program's stack: the game's deepest calls need far less; the page below it is a guard.
constexpr std::size_t STACK_BYTES = std::size_t(1) << 20;

// Thrown on the program's stack when the machine goes away mid-run: it unwinds there, past
// the program's own handlers, which look for RunEnded.
struct Abandoned {};

}  // namespace

// The two sides: while the program runs `host` is where it goes back to; while it waits for
// the next frame `program` is where the host resumes it.
struct SteppedMachine::Stacks {
  ctx::fiber host;
  ctx::fiber program;
};

SteppedMachine::SteppedMachine(std::vector<ScriptedKey> keys, bool strict_keys)
    : stacks_(std::make_unique<Stacks>()), script_(keys), strict_keys_(strict_keys) {
  set_script(std::move(keys), strict_keys);
  set_plays_sound(true);
  schedule(frame_time_ns(1));
}

SteppedMachine::~SteppedMachine() {
  if (!stacks_->program) return;
  abandoning_ = true;
  stacks_->program = std::move(stacks_->program).resume();
}

void SteppedMachine::start(std::function<void(Machine&)> program) {
  program_ = std::move(program);
  stacks_->program = ctx::fiber(std::allocator_arg, ctx::protected_fixedsize_stack(STACK_BYTES),
                                [this](ctx::fiber&& host) {
                                  stacks_->host = std::move(host);
                                  // Whatever ends the program is caught here, on its own stack, and
                                  // only told to the host.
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
                                  return std::move(stacks_->host);
                                });
}

bool SteppedMachine::step(const std::vector<int>& keys) {
  if (ended_ || !stacks_->program) return false;
  frame_sound_.clear();
  add_keys(keys);
  stacks_->program = std::move(stacks_->program).resume();
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  return !ended_;
}

void SteppedMachine::add_keys(const std::vector<int>& keys) {
  if (keys.empty()) return;
  // The keys not yet delivered stay first; the new ones are typed now.
  script_.erase(script_.begin(), script_.end() - std::ptrdiff_t(keys_left()));
  for (int key : keys) script_.push_back({now_, key});
  set_script(script_, strict_keys_);
}

void SteppedMachine::end_frame() {
  ++frames_;
  flush_sound_until(frame_time_ns(frames_));
  stacks_->host = std::move(stacks_->host).resume();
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
