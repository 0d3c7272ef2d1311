// SPDX-License-Identifier: MIT
// The machine in a window: shows the decoded screen memory at the display's rate with crisp
// 4:3 scaling, turns key presses into the type-ahead buffer's codes, plays the speaker through
// SDL2 audio, and keeps real time in step with the emulated clock by sleeping. The parts live
// beside it: presenter (picture), audio_out (sound), pacing (time), events (keys and window).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/pc/key_script.h"
#include "core/pc/machine.h"
#include "frontends/sdl/keyboard.h"
#include "frontends/sdl/pacing.h"
#include "frontends/sdl/window_config.h"
#include "frontends/sdl/window_geometry.h"

class WindowMachine : public Machine {
 public:
  // Opens the window and the audio device; throws std::runtime_error when SDL cannot.
  // `keys` are scripted keys delivered at their emulated times, as in the headless machine.
  // `clock` is what the window sleeps on (tests pass one that jumps).
  WindowMachine(const WindowConfig& config, std::vector<ScriptedKey> keys,
                HostClock& clock = real_host_clock());
  ~WindowMachine() override;

  // Whether the window currently fills the desktop (--fullscreen, F11, Alt+Enter).
  bool is_fullscreen() const;
  // Whether the speaker can be heard: an audio device is open and the output is on (--mute,
  // Ctrl+M).
  bool sound_audible() const;
  // The window's place and size (in window units) out of fullscreen, and whether it is in it.
  WindowGeometry place() const;
  // The message shown over the picture (a screenshot saved, the sound, the volume), or "".
  std::string message() const;
  // The window's pixels as shown, 0xRRGGBB row by row, with their size.
  std::vector<std::uint32_t> shown_pixels(int& w, int& h) const;
  // Shows `text` over the picture for a few seconds.
  void show_message(const std::string& text);
  // What F5, F9 and F8 do (save, load, rewind); without it they do nothing. It may throw to
  // end or restart the run.
  void set_replay_keys(std::function<void(WindowKey)> handler);
  // While the run replays towards the moment play goes on from, it goes as fast as the host
  // allows, shows nothing and plays nothing; with `watch` (--continue --watch) it goes at the
  // pace instead, and only the player's keys wait.
  void set_watch(bool watch);

 protected:
  void on_event() override;
  void wait_for_key() override;
  void screen_loaded() override;
  void play_samples(const std::vector<float>& samples) override;
  void replay_started() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
