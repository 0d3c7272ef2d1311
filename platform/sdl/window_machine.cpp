// SPDX-License-Identifier: MIT
#include "platform/sdl/window_machine.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/display.h"
#include "platform/sdl/identity.h"
#include "platform/sdl/keyboard.h"
#include "platform/sdl/scaling.h"
#include "platform/sdl/screenshot.h"
#include "platform/signals.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Emulated time between sync points at --speed 1; faster paces stretch it so that the host
// still syncs about 500 times a second, not more.
constexpr double SYNC_NS = 2'000'000;
constexpr Clock::duration FRAME = nanoseconds(1'000'000'000 / 60);
constexpr Clock::duration MAX_SLEEP = milliseconds(5);
// Further behind real time than this (the window was dragged, the host was busy) the pace
// starts afresh rather than racing to catch up.
constexpr Clock::duration MAX_LAG = milliseconds(250);
// Longest wait for events while the program waits for a key: a stop signal is seen this late.
constexpr Clock::duration IDLE_WAKE = milliseconds(100);
// While a key is awaited the audio queue is topped up this often.
constexpr Clock::duration AUDIO_WAKE = milliseconds(20);

// The audio queue: start with this much silence, render at most this far ahead of real time,
// and never hold more than the maximum.
constexpr double PREBUFFER_S = 0.040;
constexpr double AHEAD_S = 0.020;
constexpr double MAX_QUEUE_S = 0.250;

std::string sdl_error(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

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

}  // namespace

struct WindowMachine::Impl {
  Impl(WindowMachine& machine, const Options& o, std::vector<ScriptedKey> scripted,
       std::string name)
      : m(machine),
        program(std::move(name)),
        speed(o.speed > 0 ? o.speed : 1.0),
        aspect(!o.no_aspect),
        strict_keys(o.strict_keys),
        pause_inactive(o.pause_when_inactive),
        volume(float(std::clamp(o.volume, 0, 100)) / 100.0f),
        keys(std::move(scripted)),
        stop(o.stop_after_ns),
        muted(o.mute) {}
  ~Impl();

  void open(const Options& o);
  void open_audio();
  void make_renderer();
  bool make_picture();

  // Pacing: the emulated time that matches a real instant, and the other way round.
  std::uint64_t emulated_at(Clock::time_point t) const;
  Clock::time_point real_at(std::uint64_t emulated_ns) const;
  void reanchor(Clock::time_point t) {
    real_anchor = t;
    emu_anchor = m.now_;
  }
  // Real time that passed outside the game (paused, saving a screenshot) does not count.
  void skip_real_time(Clock::duration d) { real_anchor += d; }
  void catch_up_check(Clock::time_point t) {
    if (t - real_at(m.now_) > MAX_LAG) reanchor(t);
  }

  void sync();
  void wait_for_key();
  void service(Clock::time_point t);
  void schedule();
  void check_stop_signal() {
    if (stop_requested()) throw RunEnded{stop_status()};
  }

  void deliver_due();
  void push(std::uint8_t code) {
    if (m.push_key(code)) ++pushed;
  }
  void handle_events();
  void handle(const SDL_Event& e);
  void handle_window_key(WindowKey key);
  void toggle_fullscreen();
  void take_screenshot();
  void toggle_mute();

  // --pause-when-inactive: without focus, or minimised, nothing of the program runs.
  bool active() const { return !pause_inactive || (focused && !minimized); }
  void hold_while_inactive();

  bool screen_changed() const;
  void present_if_due(Clock::time_point t);
  void draw();

  void feed_audio(Clock::time_point t);
  void queue_samples(const std::vector<float>& samples);
  const std::vector<float>& paced(const std::vector<float>& samples);
  void queue_silence(std::size_t n);
  // The device plays while the sound is on and the program runs.
  void update_audio();

  WindowMachine& m;
  const std::string program;
  const double speed;
  const bool aspect;
  const bool strict_keys;
  const bool pause_inactive;
  const float volume;

  std::vector<ScriptedKey> keys;
  std::size_t next_key = 0;
  std::optional<std::uint64_t> stop;
  std::uint64_t next_sync = 0;
  std::uint64_t pushed = 0;  // keys that reached the buffer
  // A new window is taken to be in front until the window system says otherwise.
  bool focused = true;
  bool minimized = false;

  Clock::time_point real_anchor;
  std::uint64_t emu_anchor = 0;

  bool video_up = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_RendererInfo info{};
  SDL_Texture* picture = nullptr;  // 320 x 200, decoded from screen memory
  SDL_Texture* scaled = nullptr;   // the whole-factor enlargement of it
  int scaled_fx = 0, scaled_fy = 0;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(SCREEN_W * SCREEN_H);
  std::array<std::uint8_t, SCREEN_BYTES> shown{};
  int shown_palette = -1;
  bool redraw = true;
  Clock::time_point next_frame;

  bool muted;
  void* alsa = nullptr;
  SDL_AudioDeviceID audio = 0;
  bool audio_running = false;
  std::size_t prebuffer = 0, low_water = 0, max_queue = 0;  // samples
  std::vector<float> scaled_samples;
  std::vector<float> paced_samples;
  double pace_phase = -1;  // where the next resampled sample lies, in input samples
  float pace_last = 0;     // the input sample before the chunk
};

WindowMachine::Impl::~Impl() {
  if (audio) {
    SDL_CloseAudioDevice(audio);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (alsa) dlclose(alsa);
  if (scaled) SDL_DestroyTexture(scaled);
  if (picture) SDL_DestroyTexture(picture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  if (video_up) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

void WindowMachine::Impl::open(const Options& o) {
  // The programs install their own stop signals; SDL's would turn them into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  set_window_class();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(sdl_error("cannot open a window"));
  video_up = true;
  // Without a display SDL settles for an invisible window; nobody could play in it.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && SDL_strcmp(driver, "offscreen") == 0 &&
      !(asked && SDL_strcasecmp(asked, driver) == 0))
    throw std::runtime_error(
        "cannot open a window: no display found (is DISPLAY set?); --headless runs without one");

  int scale = o.scale;
  if (scale <= 0) {
    SDL_Rect usable;
    scale =
        SDL_GetDisplayUsableBounds(0, &usable) == 0 ? fitting_scale(usable.w, usable.h, aspect) : 2;
  }
  WindowSize size = window_size(scale, aspect);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window = SDL_CreateWindow("Coilrunner", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                            size.h, flags);
  if (!window) throw std::runtime_error(sdl_error("cannot open a window"));
  set_window_icon(window);
  make_renderer();
  if (!make_picture()) throw std::runtime_error(sdl_error("cannot make the screen texture"));
  SDL_StartTextInput();

  // The speaker's timeline is kept even while no sound is heard, so that Ctrl+M can bring the
  // sound in at any moment.
  m.set_plays_sound(true);
  if (!muted) open_audio();

  real_anchor = Clock::now();
  next_frame = real_anchor;
  draw();
}

void WindowMachine::Impl::make_renderer() {
  // Under the dummy driver or without a GPU there is neither vsync nor acceleration: settle
  // for what there is.
  const Uint32 tries[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC,
                          SDL_RENDERER_ACCELERATED, SDL_RENDERER_SOFTWARE, 0};
  for (Uint32 flags : tries) {
    renderer = SDL_CreateRenderer(window, -1, flags);
    if (renderer) break;
  }
  if (!renderer) throw std::runtime_error(sdl_error("cannot draw into the window"));
  if (SDL_GetRendererInfo(renderer, &info) != 0) info = SDL_RendererInfo{};
}

bool WindowMachine::Impl::make_picture() {
  if (picture) SDL_DestroyTexture(picture);
  picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              SCREEN_W, SCREEN_H);
  if (!picture) return false;
  SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
  return true;
}

void WindowMachine::Impl::open_audio() {
  if (!alsa) alsa = quiet_alsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "%s: no sound: %s\n", program.c_str(), SDL_GetError());
    return;
  }
  SDL_AudioSpec want{};
  want.freq = Speaker::RATE;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device wants.
  audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!audio) {
    std::fprintf(stderr, "%s: no sound: %s\n", program.c_str(), SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  const std::size_t chunk = have.samples ? have.samples : want.samples;
  // The device takes a chunk at a time; the prebuffer must outlast two of them.
  prebuffer = std::max<std::size_t>(std::size_t(PREBUFFER_S * Speaker::RATE), 2 * chunk);
  low_water = chunk;
  max_queue = std::max<std::size_t>(std::size_t(MAX_QUEUE_S * Speaker::RATE), 2 * prebuffer);
  audio_running = false;
  update_audio();
}

void WindowMachine::Impl::update_audio() {
  const bool run = audio && !muted && active();
  if (run == audio_running) return;
  audio_running = run;
  if (run) {
    queue_silence(prebuffer);
    SDL_PauseAudioDevice(audio, 0);
  } else {
    // What is still queued belongs to the moment the sound went off.
    SDL_PauseAudioDevice(audio, 1);
    SDL_ClearQueuedAudio(audio);
  }
}

void WindowMachine::Impl::toggle_mute() {
  muted = !muted;
  if (!muted && !audio) open_audio();  // started muted, or the device failed before
  update_audio();
}

void WindowMachine::Impl::hold_while_inactive() {
  if (active()) return;
  const Clock::time_point start = Clock::now();
  update_audio();
  while (!active()) {
    check_stop_signal();
    if (redraw) draw();
    SDL_WaitEventTimeout(nullptr, int(std::chrono::duration_cast<milliseconds>(IDLE_WAKE).count()));
    handle_events();
  }
  skip_real_time(Clock::now() - start);
  update_audio();
}

void WindowMachine::Impl::take_screenshot() {
  const Clock::time_point start = Clock::now();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string path, error;
  if (save_screenshot(".", local, m.screen(), m.palette(), aspect, path, error))
    std::fprintf(stderr, "%s: screenshot saved as %s\n", program.c_str(), path.c_str());
  else
    std::fprintf(stderr, "%s: cannot save a screenshot: %s\n", program.c_str(), error.c_str());
  skip_real_time(Clock::now() - start);
}

std::uint64_t WindowMachine::Impl::emulated_at(Clock::time_point t) const {
  double real_ns = std::chrono::duration<double, std::nano>(t - real_anchor).count();
  return emu_anchor + std::uint64_t(std::max(0.0, real_ns * speed));
}

Clock::time_point WindowMachine::Impl::real_at(std::uint64_t emulated_ns) const {
  double emu = double(std::int64_t(emulated_ns - emu_anchor));
  return real_anchor + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double, std::nano>(emu / speed));
}

void WindowMachine::Impl::deliver_due() {
  while (next_key < keys.size() && keys[next_key].t_ns <= m.now_) {
    push(key_code(keys[next_key].key, strict_keys));
    ++next_key;
  }
}

void WindowMachine::Impl::schedule() {
  std::uint64_t next = next_sync;
  if (next_key < keys.size()) next = std::min(next, keys[next_key].t_ns);
  if (stop) next = std::min(next, *stop);
  m.next_event_ = next;
}

// The emulated clock has reached a sync point: let real time catch up with it by sleeping,
// handling the window and keeping picture and sound going meanwhile.
void WindowMachine::Impl::sync() {
  check_stop_signal();
  handle_events();
  hold_while_inactive();
  Clock::time_point t = Clock::now();
  catch_up_check(t);
  while (true) {
    service(t);
    Clock::time_point due = real_at(m.now_);
    if (t >= due) break;
    std::this_thread::sleep_for(std::min<Clock::duration>(due - t, MAX_SLEEP));
    check_stop_signal();
    handle_events();
    hold_while_inactive();
    t = Clock::now();
  }
}

// The program waits for a key: the emulated clock follows real time (never past a scripted key
// or the stop time) until a key reaches the buffer.
void WindowMachine::Impl::wait_for_key() {
  const std::uint64_t before = pushed;
  while (true) {
    check_stop_signal();
    Clock::time_point t = Clock::now();
    catch_up_check(t);
    std::uint64_t target = emulated_at(t);
    if (next_key < keys.size()) target = std::min(target, keys[next_key].t_ns);
    if (stop) target = std::min(target, *stop);
    m.now_ = std::max(m.now_, target);
    deliver_due();
    if (stop && m.now_ >= *stop) throw RunEnded{0};
    // A key typed now enters the buffer at the clock value just set: a recording replays it
    // with the blocking read ending at that very time.
    handle_events();
    hold_while_inactive();
    if (pushed != before) break;
    service(t);

    Clock::time_point wake = t + (audio_running ? AUDIO_WAKE : IDLE_WAKE);
    if (screen_changed()) wake = std::min(wake, next_frame);
    if (next_key < keys.size()) wake = std::min(wake, real_at(keys[next_key].t_ns));
    if (stop) wake = std::min(wake, real_at(*stop));
    auto ms = std::chrono::ceil<milliseconds>(wake - t).count();
    SDL_WaitEventTimeout(nullptr, int(std::max<decltype(ms)>(ms, 0)));
  }
  next_sync = m.now_ + std::uint64_t(SYNC_NS * std::max(1.0, speed));
  schedule();
}

void WindowMachine::Impl::service(Clock::time_point t) {
  present_if_due(t);
  feed_audio(t);
}

void WindowMachine::Impl::handle_events() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

void WindowMachine::Impl::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: throw RunEnded{0};
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focused = false; break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: minimized = true; break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          minimized = false;
          redraw = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: redraw = true; break;
        default: break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // The textures' contents (or the textures themselves) are gone.
      if (scaled) SDL_DestroyTexture(scaled);
      scaled = nullptr;
      if (e.type == SDL_RENDER_DEVICE_RESET) make_picture();
      redraw = true;
      break;
    case SDL_KEYDOWN: {
      if (WindowKey key = window_key(e.key.keysym); key != WindowKey::none) {
        // Held down, these would flicker, pile up files or chatter: once a press.
        if (!e.key.repeat) handle_window_key(key);
        break;
      }
      int code = key_press_code(e.key.keysym, strict_keys);
      if (code >= 0) push(std::uint8_t(code));
      break;
    }
    case SDL_TEXTINPUT: {
      // Ctrl combinations are the key press's business (Ctrl+letter gives a control code).
      SDL_Keymod mod = SDL_GetModState();
      if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT)) break;
      std::vector<std::uint8_t> codes;
      text_codes(e.text.text, codes);
      for (std::uint8_t c : codes) push(c);
      break;
    }
    default: break;
  }
}

void WindowMachine::Impl::handle_window_key(WindowKey key) {
  switch (key) {
    case WindowKey::fullscreen: toggle_fullscreen(); break;
    case WindowKey::screenshot: take_screenshot(); break;
    case WindowKey::mute: toggle_mute(); break;
    case WindowKey::none: break;
  }
}

void WindowMachine::Impl::toggle_fullscreen() {
  bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  redraw = true;
}

bool WindowMachine::Impl::screen_changed() const {
  return redraw || m.palette() != shown_palette ||
         std::memcmp(shown.data(), m.screen().data(), SCREEN_BYTES) != 0;
}

void WindowMachine::Impl::present_if_due(Clock::time_point t) {
  if (t < next_frame || !screen_changed()) return;
  draw();
  next_frame += FRAME;
  if (next_frame <= t) next_frame = t + FRAME;
}

void WindowMachine::Impl::draw() {
  shown = m.screen();
  shown_palette = m.palette();
  redraw = false;
  decode_screen(shown, shown_palette, pixels.data());
  if (picture) SDL_UpdateTexture(picture, nullptr, pixels.data(), SCREEN_W * 4);

  int out_w = 0, out_h = 0;
  // Pixels, not window units: on a high-DPI display the two differ.
  if (SDL_GetRendererOutputSize(renderer, &out_w, &out_h) != 0)
    SDL_GetWindowSize(window, &out_w, &out_h);
  ScreenLayout layout =
      screen_layout(out_w, out_h, aspect, info.max_texture_width, info.max_texture_height);

  SDL_Texture* source = picture;
  if (picture && layout.linear && SDL_RenderTargetSupported(renderer)) {
    if (!scaled || scaled_fx != layout.factor_x || scaled_fy != layout.factor_y) {
      if (scaled) SDL_DestroyTexture(scaled);
      scaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                 SCREEN_W * layout.factor_x, SCREEN_H * layout.factor_y);
      scaled_fx = layout.factor_x;
      scaled_fy = layout.factor_y;
      if (scaled) {
        SDL_SetTextureScaleMode(scaled, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(scaled, SDL_BLENDMODE_NONE);
      }
    }
    // Without the intermediate picture the screen is shown by nearest neighbour alone.
    if (scaled && SDL_SetRenderTarget(renderer, scaled) == 0) {
      SDL_RenderCopy(renderer, picture, nullptr, nullptr);
      SDL_SetRenderTarget(renderer, nullptr);
      source = scaled;
    }
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  if (source && layout.dest.w > 0) {
    SDL_Rect dest{layout.dest.x, layout.dest.y, layout.dest.w, layout.dest.h};
    SDL_RenderCopy(renderer, source, nullptr, &dest);
  }
  SDL_RenderPresent(renderer);
}

void WindowMachine::Impl::feed_audio(Clock::time_point t) {
  std::uint64_t until = m.now_;
  if (audio_running) until = std::min(until, emulated_at(t) + std::uint64_t(AHEAD_S * 1e9 * speed));
  m.flush_sound_until(until);
}

void WindowMachine::Impl::queue_silence(std::size_t n) {
  scaled_samples.assign(n, 0.0f);
  SDL_QueueAudio(audio, scaled_samples.data(), Uint32(n * sizeof(float)));
}

// At another pace than the original's the emulated speaker's samples come faster or slower than
// the device plays them; they are resampled, as a tape run fast or slow would sound.
const std::vector<float>& WindowMachine::Impl::paced(const std::vector<float>& samples) {
  if (speed == 1.0) return samples;
  paced_samples.clear();
  const double n = double(samples.size());
  double p = pace_phase;
  for (; p < n - 1; p += speed) {
    double i = std::floor(p), f = p - i;
    float a = i < 0 ? pace_last : samples[std::size_t(i)];
    float b = samples[std::size_t(i + 1)];
    paced_samples.push_back(float(a * (1 - f) + b * f));
  }
  pace_phase = p - n;
  pace_last = samples.back();
  return paced_samples;
}

void WindowMachine::Impl::queue_samples(const std::vector<float>& input) {
  if (!audio_running || input.empty()) return;
  const std::vector<float>& samples = paced(input);
  if (samples.empty()) return;
  std::size_t queued = SDL_GetQueuedAudioSize(audio) / sizeof(float);
  std::size_t n = samples.size(), skip = 0;
  if (queued + n > max_queue) {
    // After a stall: drop what is queued and keep only the newest sound.
    SDL_ClearQueuedAudio(audio);
    queued = 0;
    if (n > max_queue - prebuffer) skip = n - (max_queue - prebuffer);
  }
  // Ran dry (or nearly): start again from a prebuffer so it does not crackle on.
  if (queued < low_water) queue_silence(prebuffer - queued);
  scaled_samples.resize(n - skip);
  for (std::size_t i = skip; i < n; ++i) scaled_samples[i - skip] = samples[i] * volume;
  SDL_QueueAudio(audio, scaled_samples.data(), Uint32(scaled_samples.size() * sizeof(float)));
}

WindowMachine::WindowMachine(const Options& options, std::vector<ScriptedKey> keys,
                             std::string program)
    : impl_(std::make_unique<Impl>(*this, options, std::move(keys), std::move(program))) {
  impl_->open(options);
  impl_->schedule();
}

WindowMachine::~WindowMachine() = default;

bool WindowMachine::is_fullscreen() const {
  return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool WindowMachine::sound_audible() const { return impl_->audio && !impl_->muted; }

void WindowMachine::on_event() {
  Impl& w = *impl_;
  w.deliver_due();
  if (now_ >= w.next_sync) {
    w.sync();
    w.next_sync = now_ + std::uint64_t(SYNC_NS * std::max(1.0, w.speed));
  }
  if (w.stop && now_ >= *w.stop) throw RunEnded{0};
  w.schedule();
}

void WindowMachine::wait_for_key() { impl_->wait_for_key(); }

void WindowMachine::play_samples(const std::vector<float>& samples) {
  impl_->queue_samples(samples);
}

void WindowMachine::poll_keys() {
  Impl& w = *impl_;
  if (w.next_key < w.keys.size() && w.keys[w.next_key].t_ns <= now_) w.deliver_due();
}
