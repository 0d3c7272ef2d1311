// SPDX-License-Identifier: MIT
#include "platform/sdl/presenter.h"

#include <algorithm>
#include <cstring>

#include "platform/display.h"

namespace {
constexpr int ROW_BYTES = SCREEN_W / 4;

// Where picture row y starts in the adapter's interlaced memory.
int row_offset(int y) { return (y & 1) * 0x2000 + (y >> 1) * ROW_BYTES; }

PixelRect bounding(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Changed rows this close together are sent as one rectangle: fewer, larger copies.
constexpr int MERGE_GAP = 4;
}  // namespace

Presenter::Presenter(SDL_Window* window, bool aspect) : window_(window), aspect_(aspect) {}

bool Presenter::changed(const ScreenMemory& screen, int palette) const {
  // The two banks of rows; the bytes past each bank's last row are never shown.
  constexpr std::size_t BANK = std::size_t(SCREEN_H / 2 * ROW_BYTES);
  return full_ || palette != shown_palette_ ||
         std::memcmp(shown_.data(), screen.data(), BANK) != 0 ||
         std::memcmp(shown_.data() + 0x2000, screen.data() + 0x2000, BANK) != 0;
}

void Presenter::decode_row(const ScreenMemory& screen, int y) {
  const auto& rgb = PALETTE_RGB[shown_palette_ ? 1 : 0];
  const std::uint8_t* row = screen.data() + row_offset(y);
  std::uint32_t* out = picture_.data() + std::size_t(y) * SCREEN_W;
  for (int b = 0; b < ROW_BYTES; ++b, out += 4) {
    const std::uint8_t v = row[b];
    out[0] = rgb[v >> 6];
    out[1] = rgb[(v >> 4) & 3];
    out[2] = rgb[(v >> 2) & 3];
    out[3] = rgb[v & 3];
  }
  std::memcpy(shown_.data() + row_offset(y), row, ROW_BYTES);
}

bool Presenter::present(const ScreenMemory& screen, int palette, Overlay* overlay, const Font* font,
                        Overlay::Clock::time_point at) {
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) return false;
  if (s != surface_ || s->w != surface_w_ || s->h != surface_h_) {
    surface_ = s;
    surface_w_ = s->w;
    surface_h_ = s->h;
    // The surface is usually in the canvas's own format: then the picture is drawn straight
    // into it, otherwise into the canvas and converted rectangle by rectangle.
    direct_ = s->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(s) && s->pitch % 4 == 0;
    canvas_.assign(direct_ ? 0 : std::size_t(s->w) * std::size_t(s->h), 0);
    dest_ = picture_rect(s->w, s->h, aspect_);
    scaler_.resize(dest_.w, dest_.h);
    full_ = true;
    message_ = {};
  }
  if (palette != shown_palette_) full_ = true;
  shown_palette_ = palette;
  rects_.clear();
  std::uint32_t* const target = direct_ ? static_cast<std::uint32_t*>(s->pixels) : canvas_.data();
  const int stride = direct_ ? s->pitch / 4 : surface_w_;
  std::uint32_t* origin =
      target + std::size_t(dest_.y) * std::size_t(stride) + std::size_t(dest_.x);

  auto draw_band = [&](int y0, int y1, int b0, int b1) {
    int ox0, ox1, oy0, oy1;
    scaler_.out_cols(b0 * 4, b1 * 4, ox0, ox1);
    scaler_.out_rows(y0, y1, oy0, oy1);
    scaler_.scale(picture_.data(), ox0, ox1, oy0, oy1, origin, stride);
    if (ox1 > ox0 && oy1 > oy0 && !full_)
      rects_.push_back({dest_.x + ox0, dest_.y + oy0, ox1 - ox0, oy1 - oy0});
  };

  if (full_) {
    for (int y = 0; y < SCREEN_H; ++y) decode_row(screen, y);
    for (int y = 0; y < surface_h_; ++y)  // the letterbox
      std::fill_n(target + std::size_t(y) * std::size_t(stride), surface_w_, 0u);
    draw_band(0, SCREEN_H, 0, ROW_BYTES);
    rects_.push_back({0, 0, surface_w_, surface_h_});
  } else {
    // Runs of changed rows, each with the span of bytes that changed in any of them.
    int band_start = -1, band_end = 0, b0 = ROW_BYTES, b1 = 0;
    for (int y = 0; y <= SCREEN_H; ++y) {
      int first = ROW_BYTES, last = -1;
      if (y < SCREEN_H) {
        const std::uint8_t* now = screen.data() + row_offset(y);
        const std::uint8_t* was = shown_.data() + row_offset(y);
        if (std::memcmp(now, was, ROW_BYTES) != 0) {
          first = 0;
          while (now[first] == was[first]) ++first;
          last = ROW_BYTES - 1;
          while (now[last] == was[last]) --last;
        }
      }
      const bool dirty = last >= 0;
      if (band_start >= 0 && (y == SCREEN_H || (!dirty && y - band_end >= MERGE_GAP))) {
        draw_band(band_start, band_end, b0, b1);
        band_start = -1;
      }
      if (!dirty) continue;
      decode_row(screen, y);
      if (band_start < 0) {
        band_start = y;
        b0 = ROW_BYTES;
        b1 = 0;
      }
      band_end = y + 1;
      b0 = std::min(b0, first);
      b1 = std::max(b1, last + 1);
    }
  }
  if (overlay && font && overlay->wants_frame(at)) {
    // The picture under the message afresh (it may be fading, gone, or longer than the one
    // before), then the message.
    PixelRect r = overlay->area(surface_w_, surface_h_);
    if (message_.w > 0 && !full_) r = r.w > 0 ? bounding(r, message_) : message_;
    for (int y = r.y; y < r.y + r.h; ++y)
      std::fill_n(target + std::size_t(y) * std::size_t(stride) + std::size_t(r.x), r.w, 0u);
    scaler_.scale(picture_.data(), r.x - dest_.x, r.x + r.w - dest_.x, r.y - dest_.y,
                  r.y + r.h - dest_.y, origin, stride);
    message_ = overlay->draw(target, surface_w_, surface_h_, stride, *font, at);
    if (!overlay->wants_frame(at)) message_ = {};
    if (r.w > 0 && r.h > 0 && !full_) rects_.push_back({r.x, r.y, r.w, r.h});
  }
  full_ = false;
  if (rects_.empty()) return true;

  if (direct_) {
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), int(rects_.size()));
    return true;
  }
  const bool lock = SDL_MUSTLOCK(s);
  if (lock && SDL_LockSurface(s) != 0) return false;
  auto* pixels = static_cast<std::uint8_t*>(s->pixels);
  const int bpp = s->format->BytesPerPixel;
  for (const SDL_Rect& r : rects_) {
    const std::uint32_t* from =
        canvas_.data() + std::size_t(r.y) * std::size_t(surface_w_) + std::size_t(r.x);
    SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, from, surface_w_ * 4, s->format->format,
                      pixels + std::size_t(r.y) * std::size_t(s->pitch) + std::size_t(r.x * bpp),
                      s->pitch);
  }
  if (lock) SDL_UnlockSurface(s);
  SDL_UpdateWindowSurfaceRects(window_, rects_.data(), int(rects_.size()));
  return true;
}
