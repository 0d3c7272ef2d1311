// SPDX-License-Identifier: MIT
#include "run/pictures.h"

#include <png.h>

#include <vector>

#include "core/pc/display.h"

// Turns pixels or the machine's screen memory into files, as PNGs or as raw bytes. A call with a
// path opens the file, passes the stream to the form that takes one, and closes it; the stream
// forms leave it open for their caller. Screenshots are decoded to pixels first and then share the
// PNG code.
bool write_png(const std::string& path, int width, int height, const std::uint32_t* pixels,
               bool alpha) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = write_png(f, width, height, pixels, alpha);
  // fclose stands first so that it runs even after a failed write; an error in its last flush
  // counts too.
  return std::fclose(f) == 0 && ok;
}

bool write_png(std::FILE* f, int width, int height, const std::uint32_t* pixels, bool alpha) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const std::size_t channels = alpha ? 4 : 3;
  // One row buffer serves the whole picture, 960 bytes at width 320 without alpha. It is made
  // before setjmp, so a jump back from libpng skips no destructor.
  std::vector<png_byte> row(std::size_t(width) * channels);
  bool ok = png && info;
  // libpng reports an error by jumping back here with a nonzero value, which leads to the else
  // branch.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        std::uint32_t p = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
        png_byte* out = &row[std::size_t(x) * channels];
        // The casts keep the low byte: 0x80FF5500 gives 0xFF, 0x55, 0x00, and 0x80 as alpha.
        out[0] = png_byte(p >> 16);
        out[1] = png_byte(p >> 8);
        out[2] = png_byte(p);
        if (alpha) out[3] = png_byte(p >> 24);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  // Reached after a failure as well; libpng accepts null structures here.
  png_destroy_write_struct(&png, &info);
  return ok;
}

bool write_screenshot(const std::string& path, const std::array<std::uint8_t, SCREEN_BYTES>& screen,
                      int palette) {
  std::vector<std::uint32_t> pixels(SCREEN_W * SCREEN_H);
  decode_screen(screen, palette, pixels.data());
  return write_png(path, SCREEN_W, SCREEN_H, pixels.data());
}

bool write_screenshot(std::FILE* f, const std::array<std::uint8_t, SCREEN_BYTES>& screen,
                      int palette) {
  std::vector<std::uint32_t> pixels(SCREEN_W * SCREEN_H);
  decode_screen(screen, palette, pixels.data());
  return write_png(f, SCREEN_W, SCREEN_H, pixels.data());
}

bool write_screen_dump(const std::string& path,
                       const std::array<std::uint8_t, SCREEN_BYTES>& screen) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = write_screen_dump(f, screen);
  return std::fclose(f) == 0 && ok;
}

bool write_screen_dump(std::FILE* f, const std::array<std::uint8_t, SCREEN_BYTES>& screen) {
  // With items of one byte the result counts bytes, so a short write gives false.
  return std::fwrite(screen.data(), 1, screen.size(), f) == screen.size();
}
