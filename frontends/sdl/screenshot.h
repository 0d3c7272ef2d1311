// SPDX-License-Identifier: MIT
// F12 in the window: the screen as the monitor showed it, enlarged to a picture that looks
// right when viewed with square pixels, saved under a new timestamped name.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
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

// "coilrunner-YYYYMMDD-HHMMSS.png", with "-N" before the extension from the second try on.
std::string screenshot_name(const std::tm& local, int attempt);

// Writes the picture into `dir` under the first name of `local` that is not taken; an existing
// file is never overwritten. On success `path` is the file written, otherwise `error` says why.
bool save_screenshot(const std::string& dir, const std::tm& local,
                     const std::array<std::uint8_t, SCREEN_BYTES>& screen, int palette, bool aspect,
                     std::string& path, std::string& error);
