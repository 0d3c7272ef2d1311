// SPDX-License-Identifier: MIT
#include "frontends/sdl/overlay.h"

#include <algorithm>
#include <filesystem>

#include "core/pc/text.h"

namespace {

// Keeps one short message with its start time and blends it as a dark box with bitmap letters into
// pixels the caller owns. A message starts in show(), and its age is measured only in draw(),
// which also ends it, so wants_frame() stays true until draw() has run past the fade. The
// remaining functions word the messages and step the volume.
constexpr std::uint32_t INK = 0xF0F0F0;
constexpr double BOX_OPACITY = 0.65;  // of the dark box behind the letters

// Whole factors keep the letters crisp: 1080 rows give 3, so letters 24 pixels high; below 600
// rows it stays 1.
int letter_scale(int h) { return std::max(1, h / 300); }

std::uint32_t blend(std::uint32_t under, std::uint32_t over, double a) {
  auto mix = [&](int shift) {
    double u = double((under >> shift) & 0xFF), o = double((over >> shift) & 0xFF);
    // Adding 0.5 rounds to nearest; with `a` in 0..1 the result stays within its byte and cannot
    // spill into the next channel.
    return std::uint32_t(u + (o - u) * a + 0.5) << shift;
  };
  return (under & 0xFF000000u) | mix(16) | mix(8) | mix(0);
}

}  // namespace

void Overlay::show(std::string text, Clock::time_point now) {
  // The font has letters for printable ASCII only; a file's name may hold any byte.
  text_ = printable_ascii(text);
  since_ = now;
  showing_ = true;
}

bool Overlay::wants_frame(Clock::time_point) const { return showing_; }

PixelRect Overlay::area(int w, int h) const {
  if (!showing_ || w <= 0 || h <= 0) return {};
  const int k = letter_scale(h);
  const int pad = 3 * k, margin = 4 * k;
  PixelRect r;
  // A long message is cut at the window's width, not wrapped.
  r.w = std::min(int(text_.size()) * 8 * k + 2 * pad, w - 2 * margin);
  r.h = std::min(8 * k + 2 * pad, h - 2 * margin);
  if (r.w <= 0 || r.h <= 0) return {};
  r.x = margin;
  r.y = h - margin - r.h;
  return r;
}

PixelRect Overlay::draw(std::uint32_t* pixels, int w, int h, int pitch, const Font& font,
                        Clock::time_point now) {
  const PixelRect r = area(w, h);
  if (r.w == 0) return {};
  const auto age = now - since_;
  if (age >= SHOWN + FADE) {
    showing_ = false;  // this one last time the picture alone goes to the window
    return r;
  }
  double a = 1.0;
  // Dividing two durations gives a plain ratio: at 1750 ms, 250 / 500 leaves an opacity of 0.5.
  if (age > SHOWN) a = 1.0 - std::chrono::duration<double>(age - SHOWN) / FADE;
  const int k = letter_scale(h);
  const int pad = 3 * k;
  for (int y = r.y; y < r.y + r.h; ++y) {
    std::uint32_t* row = pixels + std::size_t(y) * std::size_t(pitch);
    const int gy = (y - r.y - pad) / k;  // glyph row, when inside the letters
    // Division truncates toward zero, so rows just above the letters would also give gy 0; the
    // test on the undivided distance keeps them out.
    const bool letters_row = y - r.y >= pad && gy < 8;
    for (int x = r.x; x < r.x + r.w; ++x) {
      std::uint32_t& p = row[x];
      p = blend(p, 0x000000, BOX_OPACITY * a);
      const int dx = x - r.x - pad;
      if (!letters_row || dx < 0) continue;
      const std::size_t i = std::size_t(dx / (8 * k));
      if (i >= text_.size()) continue;
      const int gx = (dx / k) % 8;
      const auto& glyph = font.glyphs[std::uint8_t(text_[i])];
      // The high bit is the glyph's leftmost pixel.
      if (glyph[std::size_t(gy)] & (0x80 >> gx)) p = blend(p, INK, a);
    }
  }
  return r;
}

std::string screenshot_message(const std::string& path) {
  return "Saved " + std::filesystem::path(path).filename().string();
}

std::string screenshot_failed_message() { return "Screenshot not saved"; }

std::string sound_message(bool audible) { return audible ? "Sound on" : "Sound off"; }

std::string volume_message(int percent) { return "Volume " + std::to_string(percent) + " %"; }

int step_volume(int percent, int direction) {
  percent = std::clamp(percent, 0, 100);
  if (direction > 0) return std::min(100, (percent / 10 + 1) * 10);
  // Rounds up to a multiple of 10 before subtracting: 64 gives 60, and 60 gives 50.
  if (direction < 0) return std::max(0, (percent + 9) / 10 * 10 - 10);
  return percent;
}

bool volume_key(const SDL_Keysym& key, int& volume_percent) {
  const bool ctrl_only = (key.mod & KMOD_CTRL) && !(key.mod & (KMOD_ALT | KMOD_SHIFT));
  if (!ctrl_only || (key.sym != SDLK_UP && key.sym != SDLK_DOWN)) return false;
  volume_percent = step_volume(volume_percent, key.sym == SDLK_UP ? 1 : -1);
  return true;
}
