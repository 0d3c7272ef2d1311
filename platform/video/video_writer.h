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
  // The next frame, w x h pixels 0xRRGGBB; `same` when it is the previous frame again.
  // `repeats`, if given, tells for each row whether it is the row above again.
  void frame(const std::uint32_t* pixels, bool same = false, const std::uint8_t* repeats = nullptr);
  // The same in two steps, so that several threads can make pictures at once: `prepare`
  // turns pixels into the encoder's form (any thread), `submit` hands frames on in their
  // order (one at a time); a null frame repeats the one before.
  struct Prepared;
  Prepared* prepare(const std::uint32_t* pixels, const std::uint8_t* repeats = nullptr);
  void submit(Prepared* frame);
  // Threads worth making pictures on: they follow the cores.
  static int picture_threads();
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
