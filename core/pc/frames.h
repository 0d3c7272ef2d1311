// SPDX-License-Identifier: MIT
// The display's frames in emulated time: 60 a second, frame k at the first nanosecond at or
// after k / 60 s. The video export and the stepped machine of a libretro host share them, so
// that a frame is the same moment for both.
#pragma once

#include <cstdint>

// The frame rate of the adapter's display.
inline constexpr int FRAMES_PER_SECOND = 60;

// The emulated time of frame k. Whole seconds apart from the rest, so that no product passes
// 64 bits at the latest time a run can have.
inline std::uint64_t frame_time_ns(std::uint64_t k) {
  return k / FRAMES_PER_SECOND * 1'000'000'000ULL +
         ((k % FRAMES_PER_SECOND) * 1'000'000'000ULL + FRAMES_PER_SECOND - 1) / FRAMES_PER_SECOND;
}

// The first frame at or after `ns`, the same way.
inline std::uint64_t first_frame_from(std::uint64_t ns) {
  return ns / 1'000'000'000ULL * FRAMES_PER_SECOND +
         ((ns % 1'000'000'000ULL) * FRAMES_PER_SECOND + 999'999'999ULL) / 1'000'000'000ULL;
}
