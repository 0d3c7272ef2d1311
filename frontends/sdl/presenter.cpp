// SPDX-License-Identifier: MIT
#include "frontends/sdl/presenter.h"

#include <algorithm>
#include <cstring>

#include "core/pc/display.h"

namespace {
// Changed bytes of a row this close together are one change: fewer rectangles, hardly larger.
constexpr int JOIN_BYTES = 2;

PixelRect bounding(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

Presenter::Presenter(SDL_Window* window, bool aspect)
    : window_(window), aspect_(aspect), x11_(X11Surface::open(window)) {}

bool Presenter::changed(const ScreenMemory& screen, int palette) const {
  // The two banks of rows; the bytes past each bank's last row are never shown.
  return full_ || palette != shown_palette_ ||
         std::memcmp(shown_.data(), screen.data(), SHOWN_BANK_BYTES) != 0 ||
         std::memcmp(shown_.data() + BANK_BYTES, screen.data() + BANK_BYTES, SHOWN_BANK_BYTES) != 0;
}

void Presenter::decode(const ScreenMemory& screen, int y, int b0, int b1) {
  const int at = screen_offset(4 * b0, y);
  decode_row(screen.data() + at, b1 - b0, PALETTE_RGB[shown_palette_ ? 1 : 0],
             picture_.data() + std::size_t(y) * SCREEN_W + std::size_t(b0) * 4);
  std::memcpy(shown_.data() + at, screen.data() + at, std::size_t(b1 - b0));
}

void Presenter::add_change(int b0, int b1, int y) {
  // It joins every rectangle that reached the row above (or already this row) under it; if
  // there is none, it starts one.
  Change* into = nullptr;
  for (Change& c : changes_) {
    if (c.y1 < y || c.b0 > b1 || b0 > c.b1) continue;
    if (!into) {
      into = &c;
      c.b0 = std::min(c.b0, b0);
      c.b1 = std::max(c.b1, b1);
      c.y1 = y + 1;
      continue;
    }
    into->b0 = std::min(into->b0, c.b0);
    into->b1 = std::max(into->b1, c.b1);
    into->y0 = std::min(into->y0, c.y0);
    c.y1 = -1;  // merged away
  }
  if (!into) changes_.push_back({b0, b1, y, y + 1});
}

void Presenter::find_changes(const ScreenMemory& screen) {
  changes_.clear();
  find_changed_runs(screen, shown_, JOIN_BYTES,
                    [this](int y, int b0, int b1) { add_change(b0, b1, y); });
  std::erase_if(changes_, [](const Change& c) { return c.y1 < 0; });
}

bool Presenter::take_target(Target& t) {
  if (x11_) {
    SDL_GetWindowSizeInPixels(window_, &t.w, &t.h);
    if (t.w <= 0 || t.h <= 0) return false;  // nothing to draw into for now
    t.pixels = x11_->pixels(t.w, t.h);
    if (t.pixels) {
      t.stride = x11_->stride();
      return true;
    }
    x11_.reset();  // the server will not share: SDL's surface from now on
  }
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) return false;
  if (s != surface_ || s->w != last_.w || s->h != last_.h) {
    surface_ = s;
    // The surface is usually in the canvas's own format: then the picture is drawn straight
    // into it, otherwise into the canvas and converted rectangle by rectangle.
    direct_ = s->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(s) && s->pitch % 4 == 0;
    canvas_.assign(direct_ ? 0 : std::size_t(s->w) * std::size_t(s->h), 0);
  }
  t.w = s->w;
  t.h = s->h;
  t.pixels = direct_ ? static_cast<std::uint32_t*>(s->pixels) : canvas_.data();
  t.stride = direct_ ? s->pitch / 4 : s->w;
  return true;
}

bool Presenter::present(const ScreenMemory& screen, int palette, Overlay* overlay, const Font* font,
                        Overlay::Clock::time_point at) {
  Target t;
  if (!take_target(t)) return false;
  if (t.pixels != last_.pixels || t.w != last_.w || t.h != last_.h || t.stride != last_.stride) {
    last_ = t;
    dest_ = picture_rect(t.w, t.h, aspect_);
    scaler_.resize(dest_.w, dest_.h);
    full_ = true;
    message_ = {};
  }
  if (palette != shown_palette_) full_ = true;
  shown_palette_ = palette;
  rects_.clear();
  // The X server reads the shared pixels next; this process does not.
  const bool stream = x11_ != nullptr;
  std::uint32_t* origin =
      t.pixels + std::size_t(dest_.y) * std::size_t(t.stride) + std::size_t(dest_.x);

  if (full_) {
    for (int y = 0; y < SCREEN_H; ++y) decode(screen, y, 0, ROW_BYTES);
    for (int y = 0; y < t.h; ++y)  // the letterbox
      std::fill_n(t.pixels + std::size_t(y) * std::size_t(t.stride), t.w, 0u);
    scaler_.scale(picture_.data(), 0, dest_.w, 0, dest_.h, origin, t.stride, stream);
    rects_.push_back({0, 0, t.w, t.h});
  } else {
    find_changes(screen);
    // Every change decoded first: an output pixel on the edge of a rectangle may mix in the
    // picture of the rectangle beside it.
    for (const Change& c : changes_)
      for (int y = c.y0; y < c.y1; ++y) decode(screen, y, c.b0, c.b1);
    for (const Change& c : changes_) {
      int ox0, ox1, oy0, oy1;
      scaler_.out_cols(c.b0 * 4, c.b1 * 4, ox0, ox1);
      scaler_.out_rows(c.y0, c.y1, oy0, oy1);
      scaler_.scale(picture_.data(), ox0, ox1, oy0, oy1, origin, t.stride, stream);
      if (ox1 > ox0 && oy1 > oy0)
        rects_.push_back({dest_.x + ox0, dest_.y + oy0, ox1 - ox0, oy1 - oy0});
    }
  }
  if (overlay && font && overlay->wants_frame(at)) {
    // The picture under the message afresh (it may be fading, gone, or longer than the one
    // before), then the message.
    PixelRect r = overlay->area(t.w, t.h);
    if (message_.w > 0 && !full_) r = r.w > 0 ? bounding(r, message_) : message_;
    for (int y = r.y; y < r.y + r.h; ++y)
      std::fill_n(t.pixels + std::size_t(y) * std::size_t(t.stride) + std::size_t(r.x), r.w, 0u);
    scaler_.scale(picture_.data(), r.x - dest_.x, r.x + r.w - dest_.x, r.y - dest_.y,
                  r.y + r.h - dest_.y, origin, t.stride);
    message_ = overlay->draw(t.pixels, t.w, t.h, t.stride, *font, at);
    if (!overlay->wants_frame(at)) message_ = {};
    if (r.w > 0 && r.h > 0 && !full_) rects_.push_back({r.x, r.y, r.w, r.h});
  }
  full_ = false;
  if (rects_.empty()) return true;

  if (x11_) {
    x11_->put(rects_.data(), int(rects_.size()));
    return true;
  }
  if (direct_) {
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), int(rects_.size()));
    return true;
  }
  SDL_Surface* s = surface_;
  const bool lock = SDL_MUSTLOCK(s);
  if (lock && SDL_LockSurface(s) != 0) return false;
  auto* pixels = static_cast<std::uint8_t*>(s->pixels);
  const int bpp = s->format->BytesPerPixel;
  for (const SDL_Rect& r : rects_) {
    const std::uint32_t* from =
        canvas_.data() + std::size_t(r.y) * std::size_t(t.w) + std::size_t(r.x);
    SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, from, t.w * 4, s->format->format,
                      pixels + std::size_t(r.y) * std::size_t(s->pitch) + std::size_t(r.x * bpp),
                      s->pitch);
  }
  if (lock) SDL_UnlockSurface(s);
  SDL_UpdateWindowSurfaceRects(window_, rects_.data(), int(rects_.size()));
  return true;
}

std::vector<std::uint32_t> Presenter::shown_pixels(int& w, int& h) const {
  w = h = 0;
  if (x11_) {
    if (!last_.pixels) return {};
    w = last_.w;
    h = last_.h;
    std::vector<std::uint32_t> out(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        out[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
            last_.pixels[std::size_t(y) * std::size_t(last_.stride) + std::size_t(x)] & 0xFFFFFF;
    return out;
  }
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) return {};
  w = s->w;
  h = s->h;
  std::vector<std::uint32_t> out(std::size_t(w) * std::size_t(h));
  SDL_ConvertPixels(w, h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGB888,
                    out.data(), w * 4);
  return out;
}
