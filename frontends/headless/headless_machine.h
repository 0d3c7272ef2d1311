// SPDX-License-Identifier: MIT
// The machine without a window: keys come from a script, the emulated clock runs as fast as
// the host can go, and nothing is shown or played (sound still goes to --wav).
#pragma once

#include <optional>
#include <vector>

#include "core/pc/key_script.h"
#include "core/pc/machine.h"

class HeadlessMachine : public Machine {
 public:
  HeadlessMachine(std::vector<ScriptedKey> keys, std::optional<std::uint64_t> stop_after_ns,
                  bool strict_keys);

 protected:
  void on_event() override;
  void wait_for_key() override;

 private:
  std::uint64_t next_housekeeping_ = 0;
};
