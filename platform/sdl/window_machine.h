// SPDX-License-Identifier: MIT
// The machine in a window: SDL2 shows the decoded screen memory at the display's rate with
// crisp 4:3 scaling, turns key presses into the type-ahead buffer's codes, plays the speaker
// through SDL2 audio, and keeps real time in step with the emulated clock by sleeping.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/key_script.h"
#include "platform/machine.h"
#include "platform/options.h"

class WindowMachine : public Machine {
 public:
  // Opens the window and the audio device; throws std::runtime_error when SDL cannot.
  // `keys` are scripted keys delivered at their emulated times, as in the headless machine.
  // `program` starts the lines written to standard error (screenshots, sound trouble).
  WindowMachine(const Options& options, std::vector<ScriptedKey> keys,
                std::string program = "coilrunner");
  ~WindowMachine() override;

  // Whether the window currently fills the desktop (--fullscreen, F11, Alt+Enter).
  bool is_fullscreen() const;
  // Whether the speaker can be heard: an audio device is open and the output is on (--mute,
  // Ctrl+M).
  bool sound_audible() const;

 protected:
  void on_event() override;
  void wait_for_key() override;
  void play_samples(const std::vector<float>& samples) override;
  void poll_keys() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
