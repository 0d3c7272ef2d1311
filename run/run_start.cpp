// SPDX-License-Identifier: MIT
#include "run/run_start.h"

#include "core/pc/machine.h"
#include "run/recording.h"

bool read_script(Options& o, KeyScript& script, std::string& error) {
  if (o.keys.empty()) return true;
  auto text = read_key_script(o.keys, error);
  if (!text) return false;
  auto parsed = parse_key_script(*text, error);
  if (!parsed) {
    error = o.keys + ": " + error;
    return false;
  }
  script = std::move(*parsed);
  // A stop time already set in the options wins over the script's end; a replay in a window gets
  // none here.
  if (o.headless && !o.stop_after_ns) o.stop_after_ns = script.end_ns;
  return true;
}

// The optionals are tested, not their values, so a seed of 0 counts as given.
std::uint16_t choose_seed(const Options& o, const KeyScript& script) {
  return o.seed ? *o.seed : script.seed ? *script.seed : real_clock_ticks();
}

// Gives 0 for a script with neither.
std::uint64_t recording_end_ns(const KeyScript& script) {
  return script.end_ns.value_or(script.keys.empty() ? 0 : script.keys.back().t_ns);
}
