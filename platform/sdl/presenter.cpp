// SPDX-License-Identifier: MIT
#include "platform/sdl/presenter.h"

#include <algorithm>
#include <cstring>

#include "platform/display.h"

namespace {
constexpr int ROW_BYTES = SCREEN_W / 4;

// Screen memory is compared in cells of 4 bytes (16 pixels) by 8 rows: a sprite that moves a
// step changes a few of them, and only those are decoded, enlarged and handed to the window.
constexpr int CELL_BYTES = 4;
constexpr int CELL_ROWS = 8;
constexpr int CELLS_X = ROW_BYTES / CELL_BYTES;
constexpr int CELLS_Y = SCREEN_H / CELL_ROWS;
static_assert(CELLS_X * CELL_BYTES == ROW_BYTES && CELLS_Y * CELL_ROWS == SCREEN_H);
static_assert(CELLS_X <= 32);

// Where picture row y starts in the adapter's interlaced memory.
int row_offset(int y) { return (y & 1) * 0x2000 + (y >> 1) * ROW_BYTES; }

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
  constexpr std::size_t BANK = std::size_t(SCREEN_H / 2 * ROW_BYTES);
  return full_ || palette != shown_palette_ ||
         std::memcmp(shown_.data(), screen.data(), BANK) != 0 ||
         std::memcmp(shown_.data() + 0x2000, screen.data() + 0x2000, BANK) != 0;
}

void Presenter::decode(const ScreenMemory& screen, int y, int b0, int b1) {
  const auto& rgb = PALETTE_RGB[shown_palette_ ? 1 : 0];
  const std::uint8_t* row = screen.data() + row_offset(y);
  std::uint32_t* out = picture_.data() + std::size_t(y) * SCREEN_W + std::size_t(b0) * 4;
  for (int b = b0; b < b1; ++b, out += 4) {
    const std::uint8_t v = row[b];
    out[0] = rgb[v >> 6];
    out[1] = rgb[(v >> 4) & 3];
    out[2] = rgb[(v >> 2) & 3];
    out[3] = rgb[v & 3];
  }
  std::memcpy(shown_.data() + row_offset(y) + b0, row + b0, std::size_t(b1 - b0));
}

void Presenter::find_changes(const ScreenMemory& screen) {
  std::array<std::uint32_t, CELLS_Y> dirty{};  // a bit for each changed cell of a band of rows
  for (int y = 0; y < SCREEN_H; ++y) {
    const std::uint8_t* now = screen.data() + row_offset(y);
    const std::uint8_t* was = shown_.data() + row_offset(y);
    if (std::memcmp(now, was, ROW_BYTES) == 0) continue;
    std::uint32_t& bits = dirty[std::size_t(y / CELL_ROWS)];
    for (int c = 0; c < CELLS_X; ++c)
      if (std::memcmp(now + c * CELL_BYTES, was + c * CELL_BYTES, CELL_BYTES) != 0) bits |= 1u << c;
  }
  // Each band's runs of changed cells; a run of the same columns in the band above grows down.
  changes_.clear();
  for (int band = 0; band < CELLS_Y; ++band) {
    const std::uint32_t bits = dirty[std::size_t(band)];
    for (int c = 0; c < CELLS_X;) {
      if (!(bits >> c & 1u)) {
        ++c;
        continue;
      }
      int end = c + 1;
      while (end < CELLS_X && (bits >> end & 1u)) ++end;
      auto above = std::find_if(changes_.begin(), changes_.end(), [&](const Cells& r) {
        return r.y1 == band && r.x0 == c && r.x1 == end;
      });
      if (above != changes_.end())
        above->y1 = band + 1;
      else
        changes_.push_back({c, end, band, band + 1});
      c = end;
    }
  }
}

bool Presenter::take_target(Target& t) {
  if (x11_) {
    SDL_GetWindowSizeInPixels(window_, &t.w, &t.h);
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
  std::uint32_t* origin =
      t.pixels + std::size_t(dest_.y) * std::size_t(t.stride) + std::size_t(dest_.x);

  if (full_) {
    for (int y = 0; y < SCREEN_H; ++y) decode(screen, y, 0, ROW_BYTES);
    for (int y = 0; y < t.h; ++y)  // the letterbox
      std::fill_n(t.pixels + std::size_t(y) * std::size_t(t.stride), t.w, 0u);
    scaler_.scale(picture_.data(), 0, dest_.w, 0, dest_.h, origin, t.stride);
    rects_.push_back({0, 0, t.w, t.h});
  } else {
    find_changes(screen);
    // Every changed cell decoded first: an output pixel on the edge of a rectangle may mix in
    // the picture of the rectangle beside it.
    for (const Cells& c : changes_)
      for (int y = c.y0 * CELL_ROWS; y < c.y1 * CELL_ROWS; ++y)
        decode(screen, y, c.x0 * CELL_BYTES, c.x1 * CELL_BYTES);
    for (const Cells& c : changes_) {
      int ox0, ox1, oy0, oy1;
      scaler_.out_cols(c.x0 * CELL_BYTES * 4, c.x1 * CELL_BYTES * 4, ox0, ox1);
      scaler_.out_rows(c.y0 * CELL_ROWS, c.y1 * CELL_ROWS, oy0, oy1);
      scaler_.scale(picture_.data(), ox0, ox1, oy0, oy1, origin, t.stride);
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
