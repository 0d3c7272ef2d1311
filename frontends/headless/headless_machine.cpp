// SPDX-License-Identifier: MIT
#include "frontends/headless/headless_machine.h"

#include <algorithm>

#include "core/pc/stop.h"

namespace {
// How often, in emulated time, sound is streamed out and a stop request is looked for.
constexpr std::uint64_t HOUSEKEEPING_NS = 20'000'000;
}  // namespace

HeadlessMachine::HeadlessMachine(std::vector<ScriptedKey> keys,
                                 std::optional<std::uint64_t> stop_after_ns, bool strict_keys) {
  set_script(std::move(keys), strict_keys);
  set_stop(stop_after_ns);
  schedule(next_housekeeping_);
}

void HeadlessMachine::on_event() {
  deliver_due();
  if (now_ >= next_housekeeping_) {
    flush_sound();
    if (stop_requested()) throw RunEnded{stop_status()};
    next_housekeeping_ = now_ + HOUSEKEEPING_NS;
  }
  check_stop();
  schedule(next_housekeeping_);
}

void HeadlessMachine::wait_for_key() {
  auto t = next_key_ns();
  if (!t) throw RunEnded{0};  // the script is used up
  if (stop() && *t > *stop()) {
    now_ = std::max(now_, *stop());
    throw RunEnded{0};
  }
  if (*t > now_) charge(*t - now_);
  deliver_due();
}
