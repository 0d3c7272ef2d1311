// SPDX-License-Identifier: MIT
#include "frontends/sdl/audio_out.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/pc/speaker.h"
#include "core/pc/text.h"

namespace {

// The queue starts this deep in silence and grows by a step each time it runs dry, up to the
// most. Sound is rendered up to a frame ahead of real time, so the queue holds that much more
// than its depth; sound that comes when it is deeper still by the slack is late and dropped.
// With the device's chunk the latency stays under 80 ms.
constexpr double DEPTH_S = 0.050;
constexpr double GROW_S = 0.005;
constexpr double MAX_DEPTH_S = 0.055;
constexpr double SLACK_S = 0.030;

void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

// ALSA reports every device it fails to find on standard error, which SDL cannot turn off;
// SDL's own error says what matters. ALSA's public handler hook silences it, if ALSA is there
// at all (SDL loads it the same way, so both share the one library). Returns the handle to
// close once sound is shut down.
void* quiet_alsa() {
  void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) return nullptr;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (void* set = dlsym(lib, "snd_lib_error_set_handler"))
    reinterpret_cast<SetHandler>(set)(ignore_alsa_message);
  return lib;
}

std::size_t samples_in(double seconds) { return std::size_t(seconds * Speaker::RATE); }

}  // namespace

AudioOut::AudioOut(std::string program, float volume)
    : program_(std::move(program)), volume_(volume) {}

AudioOut::~AudioOut() {
  if (device_) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (alsa_) dlclose(alsa_);
}

bool AudioOut::open() {
  if (device_) return true;
  if (!alsa_) alsa_ = quiet_alsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    say(program_, std::string("no sound: ") + SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = Speaker::RATE;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  // What the device takes at a time: 20 ms exactly. Drivers that time themselves in whole
  // milliseconds (SDL's disk and dummy drivers) then play at the true rate; 512 samples would
  // be played in 10 ms instead of 10.67 and drain any queue.
  want.samples = 960;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device wants.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    say(program_, std::string("no sound: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  chunk_ = have.samples ? have.samples : want.samples;
  // The device takes a chunk at a time: the queue must outlast two of them.
  depth_ = std::max(samples_in(DEPTH_S), 2 * chunk_);
  max_depth_ = std::max(samples_in(MAX_DEPTH_S), depth_);
  running_ = false;
  return true;
}

void AudioOut::set_running(bool on) {
  on = on && device_;
  if (on == running_) return;
  running_ = on;
  if (on) {
    queue_silence(depth_);
    SDL_PauseAudioDevice(device_, 0);
  } else {
    // What is still queued belongs to the moment the sound went off.
    SDL_PauseAudioDevice(device_, 1);
    SDL_ClearQueuedAudio(device_);
  }
}

double AudioOut::queued_seconds() const {
  if (!device_) return 0;
  return double(SDL_GetQueuedAudioSize(device_)) / sizeof(float) / Speaker::RATE;
}

void AudioOut::queue_silence(std::size_t n) {
  out_.assign(n, 0.0f);
  SDL_QueueAudio(device_, out_.data(), Uint32(n * sizeof(float)));
}

void AudioOut::queue(const std::vector<float>& input) {
  if (!running_ || input.empty()) return;
  const std::vector<float>& samples = input;
  std::size_t queued = SDL_GetQueuedAudioSize(device_) / sizeof(float);
  if (queued == 0) {
    // Ran dry: the device has been playing silence. A step deeper, so that the next stall of
    // the same length passes; the sound goes on where it was.
    depth_ = std::min(max_depth_, depth_ + samples_in(GROW_S));
    queue_silence(samples_in(GROW_S));
  } else if (queued > depth_ + samples_in(SLACK_S)) {
    // Sound of a stall the program is catching up on: it is late, and queued it would stay
    // late. Dropped, so that the latency comes back to the queue's depth.
    return;
  }
  out_.resize(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) out_[i] = samples[i] * volume_;
  SDL_QueueAudio(device_, out_.data(), Uint32(out_.size() * sizeof(float)));
}
