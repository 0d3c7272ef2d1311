// SPDX-License-Identifier: MIT
#include "platform/video/video_export.h"

#include <vector>

#include "platform/display.h"
#include "platform/speaker.h"

// Records a running machine as video: start hooks the machine's clock and sound, take_frames
// writes the frames that have come due, and finish catches up, unhooks the sound and closes the
// file.
bool VideoExport::start(Machine& m, const std::string& path, int w, int h, bool aspect,
                        std::string& error) {
  if (!writer_.open(path, w, h, Speaker::RATE, error)) {
    error = "cannot write " + path + ": " + error;
    return false;
  }
  m_ = &m;
  path_ = path;
  aspect_ = aspect;
  picture_.w = w;
  picture_.h = h;
  m.add_clock_hook(frame_time_ns(0), [this](std::uint64_t now) { return take_frames(now); });
  if (writer_.has_sound())
    m.set_sound_hook([this](const std::vector<float>& s) { writer_.sound(s); });
  return true;
}

std::uint64_t VideoExport::take_frames(std::uint64_t now_ns) {
  if (!m_) return Machine::NEVER;  // finished
  // One call may owe several frames; those after the first find the screen unchanged and go out as
  // repeats.
  while (frame_time_ns(next_frame_) <= now_ns) {
    bool same = shown_palette_ == m_->palette() && shown_ == m_->screen();
    if (!same) {
      shown_ = m_->screen();
      shown_palette_ = m_->palette();
      decode_screen(shown_, shown_palette_, decoded_.data());
      scale_picture(decoded_.data(), aspect_, picture_);
    }
    writer_.frame(picture_.pixels.data(), same);
    ++next_frame_;
  }
  return frame_time_ns(next_frame_);
}

bool VideoExport::finish(std::string& error) {
  if (!m_) return true;
  // Frames due by now and sound still held must reach the writer before it closes; clearing m_
  // then makes a later clock call return NEVER.
  take_frames(m_->now_ns());
  m_->flush_sound();
  m_->set_sound_hook(nullptr);
  m_ = nullptr;
  if (!writer_.close(error)) {
    error = "cannot write " + path_ + ": " + error;
    return false;
  }
  return true;
}
