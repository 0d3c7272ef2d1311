// SPDX-License-Identifier: MIT
// Where the 320 x 200 picture goes in the window and how it is enlarged: nearest neighbour by a
// whole factor, and where the size is not a whole multiple, one blended row or column between
// two picture pixels (each output pixel takes the share of the picture it covers). Pure
// arithmetic on pixel buffers, so that it can be checked without a window.
#pragma once

#include <cstdint>
#include <vector>

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

// `aspect` shows the picture at 4:3 (pixels 5:6), otherwise with square pixels (8:5).
// The largest rectangle of that shape inside the output, centred; empty when there is none.
PixelRect picture_rect(int out_w, int out_h, bool aspect);

// Window size at a whole scale: scale x 320 by scale x 240 (scale x 200 without aspect).
struct WindowSize {
  int w = 0, h = 0;
  bool operator==(const WindowSize&) const = default;
};
WindowSize window_size(int scale, bool aspect);

// The largest whole scale whose window takes at most 85% of the usable desktop, at least 1.
int fitting_scale(int usable_w, int usable_h, bool aspect);

// The 320 x 200 picture (0xRRGGBB) enlarged to w x h, from tables made once per size. An output
// column covers 320 units of the picture's width, a picture column w of them; the same for rows
// with 200 and h. Output pixels inside one picture pixel take its colour; one that straddles a
// boundary mixes the two by the share each covers. Smaller than 320 x 200 it picks the nearest.
class Scaler {
 public:
  void resize(int w, int h);
  int width() const { return w_; }
  int height() const { return h_; }

  // The output columns (rows) that show picture columns [x0, x1) (rows [y0, y1)).
  void out_cols(int x0, int x1, int& first, int& end) const;
  void out_rows(int y0, int y1, int& first, int& end) const;

  // Writes output columns [ox0, ox1) of rows [oy0, oy1) into `out` (pixel (ox, oy) at
  // out[oy * stride + ox]) from the picture `rgb` (320 x 200, row by row). With `stream`, the
  // rows go to `out` past the caches: for pixels that another process reads next.
  void scale(const std::uint32_t* rgb, int ox0, int ox1, int oy0, int oy1, std::uint32_t* out,
             int stride, bool stream = false);

 private:
  struct Tap {
    std::uint16_t src;     // the picture pixel the output pixel starts in
    std::uint16_t weight;  // its share, out of the unit; the rest comes from src + 1
  };
  static std::vector<Tap> taps(int out, int in);

  int w_ = 0, h_ = 0;
  std::vector<Tap> cols_, rows_;
  std::vector<std::uint32_t> line_;  // the output row being made
};
