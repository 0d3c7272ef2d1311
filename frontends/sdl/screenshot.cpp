// SPDX-License-Identifier: MIT
#include "frontends/sdl/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/pc/display.h"

namespace {
// Enough for a burst of F12 presses within one second; beyond it something else is wrong.
constexpr int MAX_ATTEMPTS = 1000;
}  // namespace

int shot_pixel_h(bool aspect) { return aspect ? 6 : 5; }

ShotPicture enlarged_screen(const std::array<std::uint8_t, SCREEN_BYTES>& screen, int palette,
                            bool aspect) {
  std::vector<std::uint32_t> small(SCREEN_W * SCREEN_H);
  decode_screen(screen, palette, small.data());
  const int ph = shot_pixel_h(aspect);
  ShotPicture shot;
  shot.w = SCREEN_W * SHOT_PIXEL_W;
  shot.h = SCREEN_H * ph;
  shot.pixels.resize(std::size_t(shot.w) * std::size_t(shot.h));
  for (int y = 0; y < SCREEN_H; ++y) {
    std::uint32_t* row =
        shot.pixels.data() + std::size_t(y) * std::size_t(ph) * std::size_t(shot.w);
    for (int x = 0; x < SCREEN_W; ++x) {
      for (int i = 0; i < SHOT_PIXEL_W; ++i)
        row[x * SHOT_PIXEL_W + i] = small[std::size_t(y * SCREEN_W + x)];
    }
    // Only the block's top row is built pixel by pixel; the other ph - 1 rows are copies of it, at
    // 4 bytes a pixel.
    for (int r = 1; r < ph; ++r)
      std::memcpy(row + std::size_t(r) * std::size_t(shot.w), row, std::size_t(shot.w) * 4);
  }
  return shot;
}

std::string screenshot_name(const std::tm& local, int attempt) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name = std::string("coilrunner-") + stamp;
  if (attempt > 1) name += "-" + std::to_string(attempt);
  return name + ".png";
}

bool make_screenshot_folder(const std::string& folder, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The return value of create_directories is also false for a folder that already exists, so only
  // `ec` tells a failure.
  if (ec) {
    error = folder + ": " + ec.message();
    return false;
  }
  return true;
}

bool save_screenshot(const std::string& dir, const std::tm& local,
                     const std::array<std::uint8_t, SCREEN_BYTES>& screen, int palette, bool aspect,
                     const PictureWriter& write, std::string& path, std::string& error) {
  if (!write) {
    error = "no way to write pictures";
    return false;
  }
  // Claim the name first, so that not even a file made meanwhile is overwritten.
  for (int attempt = 1;; ++attempt) {
    if (attempt > MAX_ATTEMPTS) {
      error = "no free name for " + screenshot_name(local, 1) + " in " + dir;
      return false;
    }
    std::string name = screenshot_name(local, attempt);
    path = dir == "." ? name : dir + "/" + name;
    // O_EXCL makes the check and the creation one step: a taken name fails with EEXIST and the
    // next number is tried. The file stays empty until `write` fills it by its path.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      ::close(fd);
      break;
    }
    // Only a taken name is worth another try; a missing folder or a refused permission would fail
    // the same way for the next name.
    if (errno != EEXIST) {
      error = path + ": " + std::strerror(errno);
      return false;
    }
  }
  ShotPicture shot = enlarged_screen(screen, palette, aspect);
  // Cleared so that a value left by an earlier call is not reported as the writer's reason; 0
  // afterwards gives the plain "write failed".
  errno = 0;
  if (!write(path, shot.w, shot.h, shot.pixels.data())) {
    // Kept before std::remove, which may set errno itself. The removal takes away the claimed
    // file, so a failed try leaves no empty or partial picture and its name is free again.
    int err = errno;
    std::remove(path.c_str());
    error = path + ": " + (err ? std::strerror(err) : "write failed");
    return false;
  }
  return true;
}
