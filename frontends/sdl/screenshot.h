// SPDX-License-Identifier: MIT
// F12 in the window: the screen as the monitor showed it, enlarged to a picture that looks
// right when viewed with square pixels, saved under a new timestamped name.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "core/pc/machine.h"

// Each screen pixel becomes a block 5 wide and 6 high (1600 x 1200, the 4:3 picture), or 5 by
// 5 with square pixels (1600 x 1000).
inline constexpr int SHOT_PIXEL_W = 5;
int shot_pixel_h(bool aspect);

struct ShotPicture {
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row
};

// Decodes the screen memory in the given palette and enlarges it.
ShotPicture enlarged_screen(const std::array<std::uint8_t, SCREEN_BYTES>& screen, int palette,
                            bool aspect);

// Writes pixels (0xRRGGBB, row by row) as a picture file; false on failure, with errno set
// where the system said why. The run hands the window its PNG writer.
using PictureWriter = std::function<bool(const std::string& path, int width, int height,
                                         const std::uint32_t* pixels)>;

// "coilrunner-YYYYMMDD-HHMMSS.png", with "-N" before the extension from the second try on.
std::string screenshot_name(const std::tm& local, int attempt);

// Makes `folder` when it is missing; false with `error` when it cannot be.
bool make_screenshot_folder(const std::string& folder, std::string& error);

// Writes the picture with `write` into `dir` under the first name of `local` that is not
// taken; an existing file is never overwritten. On success `path` is the file written,
// otherwise `error` says why.
bool save_screenshot(const std::string& dir, const std::tm& local,
                     const std::array<std::uint8_t, SCREEN_BYTES>& screen, int palette, bool aspect,
                     const PictureWriter& write, std::string& path, std::string& error);
