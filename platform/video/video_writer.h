// SPDX-License-Identifier: MIT
// Writes pictures and the speaker's sound as a video through FFmpeg's libraries. The file's
// extension picks the formats: .mp4 (H.264 and AAC), .webm (VP9 and Opus) or .webp (an
// animated picture, no sound).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/video_formats.h"

// The frame rate of the adapter's display.
inline constexpr int VIDEO_FPS = 60;

class VideoWriter {
 public:
  VideoWriter();
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Starts a video of w x h pixels at 60 frames a second with mono sound of `sample_rate`,
  // written to a temporary file beside `path`. False with `error` (the reason) on failure.
  bool open(const std::string& path, int w, int h, int sample_rate, std::string& error);
  // The picture of the next frame, w x h pixels 0xRRGGBB, in which only rows [y0, y1) differ
  // from the picture drawn before (every row the first time): those rows are turned into the
  // encoder's form, the others kept. Consecutive frames mostly differ in a few rows.
  void draw(const std::uint32_t* pixels, int y0, int y1);
  // The picture drawn so far is the next frame.
  void frame();
  // More sound, values -1..1.
  void sound(const std::vector<float>& samples);
  // Finishes the file and renames it into place; false with `error` if anything failed, and
  // then nothing is left behind.
  bool close(std::string& error);
  // Gives up: removes the temporary file.
  void abandon();

  bool has_sound() const;
  // Encoder settings, for the record ("libx264 preset veryfast crf 20, aac 96 kb/s").
  std::string settings() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
