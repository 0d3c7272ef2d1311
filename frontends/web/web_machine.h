// SPDX-License-Identifier: MIT
// The machine in a web page. The game keeps its blocking style: at its sync points the machine
// returns to the browser (Asyncify unwinds the game's stack and later rewinds it), so the page
// draws, plays and takes keys while the game is suspended in the middle of a delay or a key
// read. Real time comes from the browser's clock; a hidden tab stops time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/pc/machine.h"
#include "core/pc/screen.h"

// The player's keys for going back, as the page sends them (beyond every SpecialKey).
enum class GoingBackKey : int { save = 512, rewind, load };

class WebMachine : public Machine {
 public:
  // `keys` are a recording's, replayed up to where the player takes over (replay_until).
  WebMachine(double speed, bool strict_keys, std::vector<ScriptedKey> keys = {});

  // The next replay (a recording watched) runs at its pace, seen and heard, instead of as
  // fast as it goes; going back later replays fast again.
  void watch_next_replay() { watch_ = true; }
  // Called whenever the game is suspended, before the page gets control.
  std::function<void()> on_rest;
  // F5, F8, F9 in play; the handler may throw to go back. Ignored while a replay runs, as
  // every key the player types then is.
  std::function<void(GoingBackKey)> on_going_back;
  // A message for the player, on the page's status line.
  void show_message(const std::string& text);

 protected:
  void on_event() override;
  void wait_for_key() override;
  void play_samples(const std::vector<float>& samples) override;
  void replay_started() override;

 private:
  // Emulated time that the browser's clock has reached.
  std::uint64_t allowed_ns() const;
  void restart_pace();
  bool take_keys();
  // Inside a replay: as fast as it goes, undrawn and unheard, until play goes on.
  void run_fast();
  void wait_fast();
  void go_live();
  // Draws what changed, hands over due sound, and sleeps `ms` in the browser.
  void rest(double ms);
  void present();

  bool fast_ = false;
  bool watch_ = false;
  double yielded_ms_ = 0;  // when a replay last let the page have control
  double speed_;
  bool strict_keys_;
  double real_anchor_ms_ = 0;
  std::uint64_t emu_anchor_ = 0;
  std::array<std::uint8_t, SCREEN_BYTES> shown_{};
  int shown_palette_ = -1;
  std::vector<std::uint32_t> rgba_;  // the canvas's pixels, RGBA in memory order
};

// Draws `screen` on the page's canvas as the machine would (a headless run's last picture).
void show_screen(const ScreenMemory& screen, int palette);
