// SPDX-License-Identifier: MIT
#include "frontends/video/video_export.h"

#include <pthread.h>

#include <cstring>
#include <vector>

#include "core/pc/display.h"
#include "core/pc/heap_route.h"
#include "core/pc/key_script.h"
#include "core/pc/speaker.h"

bool VideoExport::start(Machine& m, std::unique_ptr<VideoWriter> writer, std::FILE* file,
                        const std::string& path, int w, int h, bool aspect, std::uint64_t from_ns,
                        std::string& error) {
  writer_ = std::move(writer);
  // On failure `m_` stays null, so a later finish() or abandon() does nothing.
  if (!writer_->open(file, path, w, h, Speaker::RATE, error)) {
    error = "cannot write " + path + ": " + error;
    return false;
  }
  m_ = &m;
  path_ = path;
  aspect_ = aspect;
  w_ = w;
  h_ = h;
  // Started only once the writer, size and aspect are set: the thread reads them without the lock.
  converter_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "coil-picture");
    convert_frames();
  });
  // The first frame at or after the start, and the sound from that frame's time on.
  from_ns_ = from_ns;
  first_frame_ = next_frame_ = first_frame_from(from_ns);
  const std::uint64_t start_ns = frame_time_ns(first_frame_);
  // Whole seconds and the rest are multiplied apart to keep the products small: a start at 2.5 s
  // skips 2 * RATE + RATE / 2 samples.
  sound_to_skip_ = start_ns / 1'000'000'000 * Speaker::RATE +
                   start_ns % 1'000'000'000 * Speaker::RATE / 1'000'000'000;
  m.add_clock_hook(frame_time_ns(next_frame_),
                   [this](std::uint64_t now) { return take_frames(now); });
  if (writer_->has_sound())
    m.set_sound_hook([this](const std::vector<float>& s) {
      AllocateBeside here(this);
      // With 1,000 samples to skip and blocks of 800, the first block is dropped and leaves 200;
      // the second is written from its sample 200 on, later ones whole.
      if (sound_to_skip_ >= s.size()) {
        sound_to_skip_ -= s.size();
        return;
      }
      if (sound_to_skip_ == 0) return writer_->sound(s);
      writer_->sound(std::vector<float>(s.begin() + std::ptrdiff_t(sound_to_skip_), s.end()));
      sound_to_skip_ = 0;
    });
  return true;
}

void VideoExport::pause(std::uint64_t now_ns) {
  if (resuming_) return;  // it never went on since it stopped
  take_frames(now_ns);
  // Kept in video time, because the emulated clock will have gone back by the time play resumes.
  paused_at_ = now_ns + shift_;
}

void VideoExport::resume(Machine& m) {
  resuming_ = true;
  m.add_clock_hook(m.live_ns(), [this](std::uint64_t now) { return take_frames(now); });
}

std::uint64_t VideoExport::take_frames(std::uint64_t emulated_ns) {
  // The clock hook may still be called after finish() or abandon(); a null `m_` tells it that
  // nothing is left to do.
  if (!m_) return Machine::NEVER;  // finished
  AllocateBeside here(this);
  if (resuming_) {
    resuming_ = false;
    // Paused at 10 s and going on from 4 s gives a shift of 6 s, so emulated 4 s is video 10 s
    // again. Should the difference be negative, the unsigned sum wraps back to the right time.
    shift_ = paused_at_ - m_->live_ns();
  }
  const std::uint64_t now_ns = emulated_ns + shift_;
  // One call may owe several frames; each gets its own shot, the repeats marked `same`.
  while (frame_time_ns(next_frame_) <= now_ns) {
    bool same = shown_palette_ == m_->palette() && shown_ == m_->screen();
    if (!same) {
      shown_ = m_->screen();
      shown_palette_ = m_->palette();
    }
    std::unique_lock lock(mu_);
    // At most eight shots wait: when the converter falls behind, the run waits here, so memory
    // stays bounded.
    cv_.wait(lock, [&] { return shots_.size() < 8; });
    shots_.push_back({shown_, shown_palette_, same, false});
    cv_.notify_all();
    ++next_frame_;
  }
  // The clock counts emulated time, so the shift is taken off again.
  return frame_time_ns(next_frame_) - shift_;
}

void VideoExport::convert_frames() {
  std::vector<std::uint32_t> decoded(SCREEN_W * SCREEN_H), before(SCREEN_W * SCREEN_H);
  bool first = true;
  ScaledPicture picture;
  picture.w = w_;
  picture.h = h_;
  while (true) {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return !shots_.empty(); });
    const Shot shot = shots_.front();
    shots_.pop_front();
    cv_.notify_all();
    // Released before the slow work, so that the run can queue more shots meanwhile.
    lock.unlock();
    // The end shot is queued last, so the frames before it have been written by now.
    if (shot.end) return;
    if (!shot.same) {
      decode_screen(shot.screen, shot.palette, decoded.data());
      if (first) {
        scale_picture(decoded.data(), aspect_, picture);
        writer_->draw(picture.pixels.data(), 0, h_);
        first = false;
      } else {
        draw_changes(decoded, before, picture);
      }
      // `before` now holds the picture just drawn, which draw_changes() compares with next; a
      // `same` shot leaves it valid.
      before.swap(decoded);
    }
    writer_->frame();
  }
}

// Only the bands of picture rows that differ from the picture before are scaled and converted
// again: from one frame to the next the game moves a few sprites.
void VideoExport::draw_changes(const std::vector<std::uint32_t>& now,
                               const std::vector<std::uint32_t>& before, ScaledPicture& picture) {
  const PixelRect& r = picture.rect;
  if (r.w <= 0 || r.h <= 0) return;
  auto same_row = [&](int y) {
    const std::size_t at = std::size_t(y) * SCREEN_W;
    return std::memcmp(now.data() + at, before.data() + at, SCREEN_W * sizeof now[0]) == 0;
  };
  // The same origin as in scale_picture(), whose full first picture the bands are painted over.
  std::uint32_t* area = picture.pixels.data() + std::size_t(r.y) * std::size_t(w_) + r.x;
  for (int y0 = 0; y0 < SCREEN_H;) {
    if (same_row(y0)) {
      ++y0;
      continue;
    }
    // Neighbouring changed rows go as one band: if rows 10 to 12 differ, y0 = 10 and y1 = 13.
    int y1 = y0 + 1;
    while (y1 < SCREEN_H && !same_row(y1)) ++y1;
    int first = 0, end = 0;
    picture.scaler.out_rows(y0, y1, first, end);
    picture.scaler.scale(now.data(), 0, r.w, first, end, area, w_);
    // out_rows() counts from the top of the rectangle, the writer from the top of the picture,
    // hence r.y.
    writer_->draw(picture.pixels.data(), r.y + first, r.y + end);
    y0 = y1;
  }
}

void VideoExport::stop_converting() {
  // Never started or already joined: finish(), abandon() and the destructor may follow one
  // another.
  if (!converter_.joinable()) return;
  {
    std::lock_guard lock(mu_);
    // Queued without waiting for room, unlike a frame.
    shots_.push_back({{}, 0, true, true});
    cv_.notify_all();
  }
  converter_.join();
}

VideoExport::~VideoExport() { stop_converting(); }

void VideoExport::abandon() {
  if (!m_) return;
  // The converter draws through the writer, so it must be joined before the writer is abandoned.
  stop_converting();
  m_->set_sound_hook(nullptr);
  m_ = nullptr;
  writer_->abandon();
}

bool VideoExport::finish(std::string& error) {
  if (!m_) return true;
  const std::uint64_t end_ns = m_->now_ns();
  // Frames due since the last hook call are taken first, so that the count below is final.
  take_frames(end_ns);
  if (frames() == 0) {
    abandon();
    error = "cannot write " + path_ + ": the run ended at " + format_seconds(end_ns) +
            " s, before the video's start at " + format_seconds(from_ns_) +
            " s (--video-from): no frame to write";
    return false;
  }
  stop_converting();
  // The sound hook must still be set here to pass the last samples to the writer, and the writer
  // still open; only then is the hook removed and the file closed.
  m_->flush_sound();
  m_->set_sound_hook(nullptr);
  m_ = nullptr;
  if (!writer_->close(error)) {
    error = "cannot write " + path_ + ": " + error;
    return false;
  }
  return true;
}
