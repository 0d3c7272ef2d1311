// SPDX-License-Identifier: MIT
// Writes pictures and the speaker's sound as a video through FFmpeg's libraries. The file's
// extension picks the formats: .mp4 (H.264 and AAC), .webm (VP9 and Opus) or .webp (an
// animated picture, no sound).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/pc/frames.h"
#include "frontends/video/video_formats.h"

inline constexpr int VIDEO_FPS = FRAMES_PER_SECOND;

// What the program sees of the encoder, which lives with FFmpeg in a module of its own
// (frontends/video/video_module.h): the programs link none of FFmpeg unless a run asks for video.
class VideoWriter {
 public:
  virtual ~VideoWriter() = default;

  // Starts a video of w x h pixels at 60 frames a second with mono sound of `sample_rate`, of
  // the kind the ending of `name` tells, written into `file`: an empty regular file open for
  // reading and writing (an .mp4 reads itself back to put its index first), which the caller
  // opened and finishes. False with `error` (the reason) on failure.
  virtual bool open(std::FILE* file, const std::string& name, int w, int h, int sample_rate,
                    std::string& error) = 0;
  // The picture of the next frame, w x h pixels 0xRRGGBB, in which only rows [y0, y1) differ
  // from the picture drawn before (every row the first time): those rows are turned into the
  // encoder's form, the others kept. Consecutive frames mostly differ in a few rows.
  virtual void draw(const std::uint32_t* pixels, int y0, int y1) = 0;
  // The picture drawn so far is the next frame.
  virtual void frame() = 0;
  // More sound, values -1..1.
  virtual void sound(const std::vector<float>& samples) = 0;
  // Writes the rest of the video into the file; false with `error` if anything failed, and
  // then the file is of no use.
  virtual bool close(std::string& error) = 0;
  // Gives up: what was written stays in the file, for the caller to discard.
  virtual void abandon() = 0;

  virtual bool has_sound() const = 0;
  // Encoder settings, for the record ("libx264 preset veryfast crf 20, aac 96 kb/s").
  virtual std::string settings() const = 0;
};

// Bumped whenever VideoWriter changes, so that a program never uses a module built against
// another shape of it.
inline constexpr int VIDEO_WRITER_VERSION = 2;

// The module's one entry point: a new encoder the caller owns, or null when the module was
// built for another VIDEO_WRITER_VERSION.
extern "C" VideoWriter* coil_new_video_writer(int version);
inline constexpr const char* VIDEO_WRITER_ENTRY = "coil_new_video_writer";
