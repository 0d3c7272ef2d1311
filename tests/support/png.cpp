// SPDX-License-Identifier: MIT
#include "support/png.h"

#include <png.h>

Png read_png(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Png out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  // Set before PNG_IMAGE_SIZE, which depends on it: three bytes a pixel, so a 2x1 picture takes 6,
  // as `Png::at` expects.
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return {};
  out.w = int(image.width);
  out.h = int(image.height);
  return out;
}
