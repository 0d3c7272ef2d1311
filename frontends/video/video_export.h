// SPDX-License-Identifier: MIT
// --video: the run as the display showed it, every 1/60 s of emulated time, with the speaker's
// sound. Watches the machine through its clock and sound hooks, so headless it goes as fast as
// the encoder allows and in the window it records what the player sees.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/pc/frames.h"
#include "core/pc/machine.h"
#include "frontends/video/scaled_picture.h"
#include "frontends/video/video_writer.h"

class VideoExport {
 public:
  // Starts writing the run of `m` at w x h through `writer` into `file`, the caller's
  // (VideoWriter::open) for the video `path`, from the emulated time `from_ns` on; false with
  // `error`, which names the path and the reason.
  bool start(Machine& m, std::unique_ptr<VideoWriter> writer, std::FILE* file,
             const std::string& path, int w, int h, bool aspect, std::uint64_t from_ns,
             std::string& error);
  // The frames up to the clock's time, the last sound, all written into the file, which the
  // caller then finishes; false with `error` when the video is of no use, or would hold no
  // frame (the run ended before the video's start), and then the caller discards the file.
  bool finish(std::string& error);
  // The run is refused: nothing more is written, and the caller discards the file.
  void abandon();
  // The run goes back (F9, F8 in the window): the frames up to `now_ns`, where the video
  // stops until resume().
  void pause(std::uint64_t now_ns);
  // The run has restarted on `m`: the video goes on from where it stopped once the clock
  // reaches m.live_ns(), the moment play goes on from.
  void resume(Machine& m);
  ~VideoExport();

  std::uint64_t frames() const { return next_frame_ - first_frame_; }
  std::string settings() const { return writer_ ? writer_->settings() : std::string(); }

 private:
  std::uint64_t take_frames(std::uint64_t now_ns);
  void convert_frames();
  void draw_changes(const std::vector<std::uint32_t>& now, const std::vector<std::uint32_t>& before,
                    ScaledPicture& picture);
  void stop_converting();

  // The picture of each frame is made on a thread of its own, so the run only copies the
  // screen memory: a frame is its screen and palette, or `same` as the one before.
  struct Shot {
    std::array<std::uint8_t, SCREEN_BYTES> screen;
    int palette;
    bool same;
    bool end;
  };
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Shot> shots_;
  std::thread converter_;

  Machine* m_ = nullptr;
  std::string path_;
  bool aspect_ = true;
  int w_ = 0, h_ = 0;
  std::unique_ptr<VideoWriter> writer_;
  std::array<std::uint8_t, SCREEN_BYTES> shown_{};
  int shown_palette_ = -1;
  std::uint64_t from_ns_ = 0;
  std::uint64_t first_frame_ = 0, next_frame_ = 0;
  std::uint64_t sound_to_skip_ = 0;  // samples before the start
  // The video's time is the emulated time plus this: after the run goes back, it goes on.
  std::uint64_t shift_ = 0;
  std::uint64_t paused_at_ = 0;  // video time
  bool resuming_ = false;
};
