// SPDX-License-Identifier: MIT
// Short messages about the window's own actions (a screenshot saved, the sound off or on, the
// volume), drawn in small letters over the picture the window presents and fading out after
// about two seconds. They exist only in the presented pixels: screen memory, screenshots,
// screen dumps, traces and recordings never see them.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "core/pc/font.h"
#include "core/pc/scaling.h"

// The overlay belongs to whoever presents: with presenting on a thread of its own, the event
// side hands new messages over with the frame's snapshot and the presenter calls show().
class Overlay {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration SHOWN = std::chrono::milliseconds(1500);
  static constexpr Clock::duration FADE = std::chrono::milliseconds(500);

  // Shows `text` from `now` on, in place of any message before; bytes the font has no letter
  // for are shown as \xNN.
  void show(std::string text, Clock::time_point now);

  // Whether the next present must draw the message's area: while it shows, and once more after
  // it has gone so that the picture under it comes back.
  bool wants_frame(Clock::time_point now) const;

  // Where the message lies in an output of w x h pixels: the lower left corner, its letters
  // 8 pixels high per 300 rows of output. Empty when there is no message.
  PixelRect area(int w, int h) const;

  // Blends the message, as it looks at `now`, into `pixels` (w x h, `pitch` pixels a row, each
  // 0x..RRGGBB; the top byte is left alone). The caller has just put the picture itself into
  // the message's area. Returns the rectangle to hand to the window: the area, also on the one
  // call after the message has gone, when nothing is drawn; empty otherwise.
  PixelRect draw(std::uint32_t* pixels, int w, int h, int pitch, const Font& font,
                 Clock::time_point now);

  const std::string& text() const { return text_; }

 private:
  std::string text_;
  Clock::time_point since_{};
  bool showing_ = false;
};

// The messages.
std::string screenshot_message(const std::string& path);  // "Saved NAME", the file's name
std::string screenshot_failed_message();                  // "Screenshot not saved"
std::string sound_message(bool audible);                  // "Sound on", "Sound off"
std::string volume_message(int percent);                  // "Volume 60 %"

// Ctrl+Up and Ctrl+Down: the volume one step of 10 % up or down, to the next multiple of 10,
// within 0..100. Returns whether the key was one of them; the window keeps them for itself.
bool volume_key(const SDL_Keysym& key, int& volume_percent);
int step_volume(int percent, int direction);
