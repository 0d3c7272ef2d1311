// SPDX-License-Identifier: MIT
// The machine in a web page. The game keeps its blocking style: at its sync points the machine
// returns to the browser (Asyncify unwinds the game's stack and later rewinds it), so the page
// draws, plays and takes keys while the game is suspended in the middle of a delay or a key
// read. Real time comes from the browser's clock; a hidden tab stops time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/pc/machine.h"

class WebMachine : public Machine {
 public:
  WebMachine(double speed, bool strict_keys);

  // Called whenever the game is suspended, before the page gets control.
  std::function<void()> on_rest;

 protected:
  void on_event() override;
  void wait_for_key() override;
  void play_samples(const std::vector<float>& samples) override;

 private:
  // Emulated time that the browser's clock has reached.
  std::uint64_t allowed_ns() const;
  void restart_pace();
  bool take_keys();
  // Draws what changed, hands over due sound, and sleeps `ms` in the browser.
  void rest(double ms);
  void present();

  double speed_;
  bool strict_keys_;
  double real_anchor_ms_ = 0;
  std::uint64_t emu_anchor_ = 0;
  std::array<std::uint8_t, SCREEN_BYTES> shown_{};
  int shown_palette_ = -1;
  std::vector<std::uint32_t> rgba_;  // the canvas's pixels, RGBA in memory order
};
