// SPDX-License-Identifier: MIT
#include "frontends/libretro/retro_host.h"

#include <dlfcn.h>
#include <libretro.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {
// The libretro callbacks carry no user pointer, so the functions below reach the test's object
// through this pointer. The constructor sets it and the destructor clears it, so a second
// RetroHost alive at the same time would take over the first one's callbacks.
RetroHost* host = nullptr;
retro_keyboard_event_t keyboard = nullptr;
}  // namespace

// The core's entry points, filled in by name in the constructor. bind casts each symbol to the
// type of its member, so a signature here must match libretro.h exactly; the compiler cannot check
// it.
struct RetroHost::Api {
  void (*set_environment)(retro_environment_t);
  void (*set_video_refresh)(retro_video_refresh_t);
  void (*set_audio_sample)(retro_audio_sample_t);
  void (*set_audio_sample_batch)(retro_audio_sample_batch_t);
  void (*set_input_poll)(retro_input_poll_t);
  void (*set_input_state)(retro_input_state_t);
  void (*init)();
  void (*deinit)();
  void (*get_system_av_info)(retro_system_av_info*);
  bool (*load_game)(const retro_game_info*);
  void (*unload_game)();
  void (*run)();
  void (*reset)();
  size_t (*serialize_size)();
  bool (*serialize)(void*, size_t);
  bool (*unserialize)(const void*, size_t);
};

namespace {

template <typename F>
void bind(void* handle, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(handle, name));
  if (!f) throw std::runtime_error(std::string("the core has no ") + name);
}

// A line longer than 1023 characters is cut to fit the buffer.
void log_line(retro_log_level, const char* fmt, ...) {
  char line[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  host->log.push_back(line);
}

bool environment(unsigned cmd, void* data) {
  switch (cmd) {
    case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
      *static_cast<const char**>(data) = host->save_dir.c_str();
      return true;
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
      static_cast<retro_log_callback*>(data)->log = log_line;
      return true;
    case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
      // Only the function pointer is kept, so the core's struct need not outlive this call.
      keyboard = static_cast<retro_keyboard_callback*>(data)->callback;
      return true;
    case RETRO_ENVIRONMENT_SHUTDOWN: host->shutdown_asked = true; return true;
    case RETRO_ENVIRONMENT_GET_VARIABLE: {
      auto* var = static_cast<retro_variable*>(data);
      auto it = host->variables.find(var->key);
      // An option the test has not set gives a null value and false.
      var->value = it == host->variables.end() ? nullptr : it->second.c_str();
      return var->value != nullptr;
    }
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
      return *static_cast<retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_XRGB8888;
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
    case RETRO_ENVIRONMENT_SET_VARIABLES:
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
    case RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS: return true;
    default: return false;
  }
}

void video(const void* data, unsigned w, unsigned h, size_t pitch) {
  if (!data) return;  // the frame before, again
  host->picture.resize(std::size_t(w) * h);
  // Row by row, because pitch counts bytes and may exceed the width: with w = 320 and a pitch of
  // 2048, each row copies 1280 bytes and skips 768, leaving the picture without gaps.
  for (unsigned y = 0; y < h; ++y)
    std::memcpy(&host->picture[std::size_t(y) * w], static_cast<const char*>(data) + y * pitch,
                w * 4);
}

// Samples sent one at a time are dropped; only batch adds to the sound.
void sample(std::int16_t, std::int16_t) {}

// Samples come interleaved, left then right: frame 3 is data[6] and data[7]. Returning frames
// tells the core that all were taken.
size_t batch(const std::int16_t* data, size_t frames) {
  for (size_t i = 0; i < frames; ++i) {
    host->sound.push_back(data[2 * i]);
    if (data[2 * i] != data[2 * i + 1]) host->channels_differ = true;
  }
  return frames;
}

void poll() {}

std::int16_t input(unsigned port, unsigned device, unsigned, unsigned id) {
  if (port != 0 || device != RETRO_DEVICE_JOYPAD) return 0;
  // Bit id of the pad: with only up held (id 4), pad is 0x10, so id 4 gives 1 and the others 0.
  return std::int16_t(host->pad >> id & 1);
}

}  // namespace

RetroHost::RetroHost(const std::string& core_path, std::string dir)
    : save_dir(std::move(dir)), api_(new Api) {
  handle_ = dlopen(core_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error(dlerror());
  // Set before the core is given any callback, since it may call environment from within
  // retro_set_environment, which libretro wants called before retro_init.
  host = this;
  bind(handle_, "retro_set_environment", api_->set_environment);
  bind(handle_, "retro_set_video_refresh", api_->set_video_refresh);
  bind(handle_, "retro_set_audio_sample", api_->set_audio_sample);
  bind(handle_, "retro_set_audio_sample_batch", api_->set_audio_sample_batch);
  bind(handle_, "retro_set_input_poll", api_->set_input_poll);
  bind(handle_, "retro_set_input_state", api_->set_input_state);
  bind(handle_, "retro_init", api_->init);
  bind(handle_, "retro_deinit", api_->deinit);
  bind(handle_, "retro_get_system_av_info", api_->get_system_av_info);
  bind(handle_, "retro_load_game", api_->load_game);
  bind(handle_, "retro_unload_game", api_->unload_game);
  bind(handle_, "retro_run", api_->run);
  bind(handle_, "retro_reset", api_->reset);
  bind(handle_, "retro_serialize_size", api_->serialize_size);
  bind(handle_, "retro_serialize", api_->serialize);
  bind(handle_, "retro_unserialize", api_->unserialize);
  api_->set_environment(environment);
  api_->set_video_refresh(video);
  api_->set_audio_sample(sample);
  api_->set_audio_sample_batch(batch);
  api_->set_input_poll(poll);
  api_->set_input_state(input);
  api_->init();
}

// The core may still log or ask the environment while it unloads, so host stays set until it is
// done, and the library is closed only after the last call into it.
RetroHost::~RetroHost() {
  api_->unload_game();
  api_->deinit();
  dlclose(handle_);
  delete api_;
  host = nullptr;
  keyboard = nullptr;
}

bool RetroHost::load(const std::string& content) {
  retro_game_info info{};
  info.path = content.c_str();
  if (!api_->load_game(content.empty() ? nullptr : &info)) return false;
  // Asked only after a successful load, as libretro requires; after a failed one the timing and
  // size fields keep their old values.
  retro_system_av_info av{};
  api_->get_system_av_info(&av);
  fps = av.timing.fps;
  sample_rate = av.timing.sample_rate;
  aspect = av.geometry.aspect_ratio;
  width = av.geometry.base_width;
  height = av.geometry.base_height;
  return true;
}

void RetroHost::run(std::uint64_t n) {
  for (std::uint64_t i = 0; i < n; ++i, ++frames) api_->run();
}

void RetroHost::reset() { api_->reset(); }

std::vector<std::uint8_t> RetroHost::serialize() {
  std::vector<std::uint8_t> state(api_->serialize_size());
  // An empty vector means that the core refused.
  if (!api_->serialize(state.data(), state.size())) state.clear();
  return state;
}

bool RetroHost::serialize(std::vector<std::uint8_t>& into) {
  into.resize(api_->serialize_size());
  return api_->serialize(into.data(), into.size());
}

std::string RetroHost::state_text() {
  const std::vector<std::uint8_t> state = serialize();
  // The text ends at the first zero byte, or at the end of the state if there is none; a failed
  // serialize gives an empty string.
  return std::string(state.begin(), std::find(state.begin(), state.end(), 0));
}

bool RetroHost::unserialize(const std::vector<std::uint8_t>& state) {
  return api_->unserialize(state.data(), state.size());
}

// Press and release both reach the core at once, before the next run. Nothing happens if the core
// registered no keyboard callback.
void RetroHost::type(unsigned keycode, std::uint32_t character) {
  if (keyboard) keyboard(true, keycode, character, 0);
  if (keyboard) keyboard(false, keycode, character, 0);
}
