// SPDX-License-Identifier: MIT
// The machine without a window: keys come from a script, the emulated clock runs as fast as
// the host can go, and nothing is shown or played (sound still goes to --wav).
#pragma once

#include <optional>
#include <vector>

#include "platform/key_script.h"
#include "platform/machine.h"

class HeadlessMachine : public Machine {
 public:
  HeadlessMachine(std::vector<ScriptedKey> keys, std::optional<std::uint64_t> stop_after_ns,
                  bool strict_keys);

  // Scripted keys not yet delivered.
  std::size_t keys_left() const { return keys_.size() - next_key_; }

 protected:
  void on_event() override;
  void wait_for_key() override;
  void poll_keys() override;

 private:
  void deliver_due();
  void schedule();

  std::vector<ScriptedKey> keys_;
  std::size_t next_key_ = 0;
  std::optional<std::uint64_t> stop_;
  bool strict_keys_;
  std::uint64_t next_housekeeping_ = 0;
};
