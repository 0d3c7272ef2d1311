// SPDX-License-Identifier: MIT
// The speaker through an SDL2 audio device: samples are queued ahead of what the device plays,
// deep enough to ride out a stalled host; when the queue runs dry anyway it grows a step and
// the sound goes on. The latency stays under 80 ms.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <string>
#include <vector>

class AudioOut {
 public:
  AudioOut(std::string program, float volume);
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  // Opens the device; says why on standard error and returns false when there is none.
  bool open();
  bool is_open() const { return device_ != 0; }
  // The device plays while `on`; what is still queued when it goes off is dropped.
  void set_running(bool on);
  bool running() const { return running_; }
  // From the next queued samples on (0 to 1).
  void set_volume(float volume) { volume_ = volume; }
  // Queues the speaker's samples (48 kHz, rendered at the real pace).
  void queue(const std::vector<float>& samples);
  // The queue's depth now, in seconds of sound.
  double queued_seconds() const;

 private:
  void queue_silence(std::size_t n);

  const std::string program_;
  float volume_;
  void* alsa_ = nullptr;
  SDL_AudioDeviceID device_ = 0;
  bool running_ = false;
  std::size_t chunk_ = 0, depth_ = 0, max_depth_ = 0;  // samples
  std::vector<float> out_;
};
