// SPDX-License-Identifier: MIT
#include "frontends/stepped/stepped_machine.h"

#include <algorithm>

namespace {

// Thrown on the program's stack when the machine goes away mid-run: it unwinds there, past
// the program's own handlers, which look for RunEnded.
struct Abandoned {};

}  // namespace

SteppedMachine::SteppedMachine(std::vector<ScriptedKey> keys, bool strict_keys,
                               std::optional<Stack> stack)
    : stack_(stack ? std::make_unique<ProgramStack>(stack->base, stack->bytes)
                   : std::make_unique<ProgramStack>()),
      script_(keys),
      strict_keys_(strict_keys) {
  set_script(keys, strict_keys);
  set_plays_sound(true);
  schedule(frame_time_ns(1));
}

SteppedMachine::~SteppedMachine() {
  if (stack_->running()) {
    abandoning_ = true;
    stack_->to_program();
  }
}

const void* SteppedMachine::stack_in_use() const { return stack_->in_use(); }

void SteppedMachine::start(std::function<void(Machine&)> program) {
  program_ = std::move(program);
  // Whatever ends the program is caught here, on its own stack, and only told to the host.
  stack_->start([this] {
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
      ended_ = Ended{1, {}};
      throw;
    }
  });
}

bool SteppedMachine::step(const std::vector<int>& keys) {
  if (ended_ || !stack_->running()) return false;
  frame_sound_.clear();
  add_keys(keys);
  stack_->to_program();
  if (std::exception_ptr error = stack_->take_ended_by()) std::rethrow_exception(error);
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
  stack_->to_host();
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
