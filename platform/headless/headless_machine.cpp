// SPDX-License-Identifier: MIT
#include "platform/headless/headless_machine.h"

#include <algorithm>

#include "platform/signals.h"

namespace {
// How often, in emulated time, sound is streamed out and a stop request is looked for.
constexpr std::uint64_t HOUSEKEEPING_NS = 20'000'000;
}  // namespace

HeadlessMachine::HeadlessMachine(std::vector<ScriptedKey> keys,
                                 std::optional<std::uint64_t> stop_after_ns, bool strict_keys)
    : keys_(std::move(keys)), stop_(stop_after_ns), strict_keys_(strict_keys) {
  // With next_housekeeping_ still 0, the first event is due at time 0.
  schedule();
}

void HeadlessMachine::deliver_due() {
  // Keys sharing a time go in together, in script order; the loop relies on times never
  // decreasing.
  while (next_key_ < keys_.size() && keys_[next_key_].t_ns <= now_) {
    push_key(key_code(keys_[next_key_].key, strict_keys_));
    ++next_key_;
  }
}

// The earliest deadline wins: housekeeping at 40 ms, a key at 25 ms and a stop at 30 ms give 25
// ms.
void HeadlessMachine::schedule() {
  std::uint64_t next = next_housekeeping_;
  if (next_key_ < keys_.size()) next = std::min(next, keys_[next_key_].t_ns);
  if (stop_) next = std::min(next, *stop_);
  next_event_ = next;
}

void HeadlessMachine::on_event() {
  deliver_due();
  if (now_ >= next_housekeeping_) {
    flush_sound();
    if (stop_requested()) throw RunEnded{stop_status()};
    // Counted from now_, so an event handled late at 47 ms sets 67 ms, with no burst of catching
    // up.
    next_housekeeping_ = now_ + HOUSEKEEPING_NS;
  }
  if (stop_ && now_ >= *stop_) throw RunEnded{0};
  schedule();
}

void HeadlessMachine::poll_keys() {
  if (next_key_ < keys_.size() && keys_[next_key_].t_ns <= now_) deliver_due();
}

void HeadlessMachine::wait_for_key() {
  if (next_key_ >= keys_.size()) throw RunEnded{0};  // the script is used up
  std::uint64_t t = keys_[next_key_].t_ns;
  if (stop_ && t > *stop_) {
    // Waiting at 3 s for a key at 8 s with a stop at 5 s ends the run at 5 s.
    now_ = std::max(now_, *stop_);
    throw RunEnded{0};
  }
  if (t > now_) charge(t - now_);
  deliver_due();
}
