// SPDX-License-Identifier: MIT
#include "frontends/sdl/window_machine.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/pc/heap_route.h"
#include "core/pc/scaling.h"
#include "core/pc/stop.h"
#include "core/pc/text.h"
#include "frontends/sdl/audio_out.h"
#include "frontends/sdl/display_watch.h"
#include "frontends/sdl/events.h"
#include "frontends/sdl/fullscreen.h"
#include "frontends/sdl/gamepad.h"
#include "frontends/sdl/identity.h"
#include "frontends/sdl/overlay.h"
#include "frontends/sdl/presenter.h"
#include "frontends/sdl/screenshot.h"
#include "frontends/sdl/window_memory.h"

namespace {

using std::chrono::milliseconds;

// Longest wait for events while nothing else is due: a stop signal is seen this late.
constexpr HostDuration IDLE_WAKE = milliseconds(100);
// While the device plays, the audio queue is topped up this often.
constexpr HostDuration AUDIO_WAKE = milliseconds(16);
// However far behind, a frame is shown at least this often.
constexpr HostDuration MAX_DROP = milliseconds(100);
// While a replay runs ahead, sound for --wav and the video is handed on this often (emulated).
constexpr std::uint64_t REPLAY_FLUSH_NS = 20'000'000;
// ... the window's events are looked at this often (host time), so that it can be closed ...
constexpr HostDuration REPLAY_LOOK = milliseconds(50);
// ... and how far it has got is shown this often, from this long after its start on (a short
// replay shows nothing).
constexpr HostDuration REPLAY_SHOW = milliseconds(250);

std::string sdl_error(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

const char* env(const char* name) {
  const char* v = SDL_getenv(name);
  return v && *v ? v : nullptr;
}

// Before SDL looks for a display itself (and its libraries print their own noise), say plainly
// what is missing.
void check_display() {
  if (env("SDL_VIDEODRIVER")) return;  // the user chose
  const char* x11 = env("DISPLAY");
  const char* wayland = env("WAYLAND_DISPLAY");
  if (!x11 && !wayland)
    throw std::runtime_error(
        "no display: DISPLAY and WAYLAND_DISPLAY are unset (--headless runs without one)");
  // Only the one that is named: SDL would otherwise go on to try the other.
  if (!wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (!x11) {
    // A display named by a relative name lies in the runtime directory.
    if (wayland[0] != '/' && !env("XDG_RUNTIME_DIR"))
      throw std::runtime_error(std::string("cannot reach display ") + wayland +
                               ": XDG_RUNTIME_DIR is unset");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
  }
}

std::string display_name() {
  if (const char* x11 = env("DISPLAY")) return x11;
  if (const char* wayland = env("WAYLAND_DISPLAY")) return wayland;
  return "?";
}

}  // namespace

#ifdef __SANITIZE_ADDRESS__
// SDL opens D-Bus (for input methods) on a real display and never shuts it down, so D-Bus's
// own buffers are still there at exit: not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

struct WindowMachine::Impl {
  Impl(WindowMachine& machine, const WindowConfig& c, HostClock& clock)
      : m(machine),
        program(c.program),
        aspect(c.aspect),
        strict_keys(c.strict_keys),
        pause_inactive(c.pause_when_inactive),
        screenshot_folder(c.screenshot_folder.empty() ? "." : c.screenshot_folder),
        write_picture(c.write_picture),
        shown_ahead(c.shown_ahead),
        host_turn(c.host_turn),
        pacer(c.speed > 0 ? c.speed : 1.0, clock),
        volume_percent(std::clamp(c.volume, 0, 100)),
        audio(program, float(volume_percent) / 100.0f),
        muted(c.mute) {}
  ~Impl();

  void open(const WindowConfig& c);

  void sync();
  void wait_for_key();
  void service(HostTime t);
  void check_stop_signal() {
    if (stop_requested()) throw RunEnded{stop_status()};
  }
  bool wait(HostTime until) { return pacer.clock().wait_until(until); }
  // The next sync point lies a frame of real time on; the machine's next event is that, or an
  // earlier key or stop time.
  void schedule_sync() {
    next_sync = m.now_ + pacer.emulated_span(frame);
    m.schedule(next_sync);
  }

  void handle_events();
  void handle_events_in_replay();
  void command(WindowKey key);
  void toggle_fullscreen();
  void take_screenshot();
  void toggle_mute();
  void change_volume(int percent);
  void show_message(std::string text) { overlay.show(std::move(text), pacer.clock().now()); }
  // The window's size, place and fullscreen state, written down for the next start.
  void remember_window() {
    if (!window) return;
    save_window_memory(memory, window, program);
  }

  // --pause-when-inactive: without focus, or minimised, nothing of the program runs.
  bool active() const { return !pause_inactive || (activity.focused && !activity.minimized); }
  void hold_while_inactive();

  // What the window shows: the run's screen, or with --run-ahead the run ahead's.
  std::pair<const ScreenMemory*, int> shown() {
    int palette = 0;
    if (shown_ahead)
      if (const ScreenMemory* ahead = shown_ahead(m, palette)) return {ahead, palette};
    return {&m.screen(), m.palette()};
  }
  bool screen_changed() {
    if (activity.redraw || overlay.wants_frame(pacer.clock().now())) return true;
    const auto [screen, palette] = shown();
    return presenter->changed(*screen, palette);
  }
  void present_if_due(HostTime t);
  void draw();

  void feed_audio(HostTime t);
  // The device plays while the sound is on and the program runs.
  void update_audio() { audio.set_running(!muted && active() && !fast); }

  // A replay running ahead to the moment play goes on from (a load, a rewind, --continue).
  void start_fast();
  void run_fast();
  void wait_fast();
  void look_in_replay(HostTime t);
  void show_progress(HostTime t);
  void go_live();

  // Declared first, so that it goes last: SDL ends once no part of it is in use.
  struct EndSdl {
    ~EndSdl() {
      if (SDL_WasInit(0) == 0) SDL_Quit();
    }
  } end_sdl;
  WindowMachine& m;
  const std::string program;
  const bool aspect;
  const bool strict_keys;
  const bool pause_inactive;
  const std::string screenshot_folder;
  const PictureWriter write_picture;
  const std::function<const ScreenMemory*(const Machine&, int&)> shown_ahead;
  const std::function<void(bool)> host_turn;
  RememberedWindow memory;
  Gamepads gamepads;
  Overlay overlay;
  std::vector<std::uint8_t> pad_codes;
  Pacer pacer;
  HostDuration frame = DEFAULT_FRAME;
  std::uint64_t next_sync = 0;
  WindowActivity activity;
  EventHandlers handlers;

  bool video_up = false;
  SDL_Window* window = nullptr;
  std::optional<Presenter> presenter;
  HostTime next_frame{};
  HostTime last_frame{};
  std::optional<Fullscreen> fullscreen;

  int volume_percent;
  AudioOut audio;
  bool muted;

  std::function<void(WindowKey)> replay_keys;
  bool watch = false;
  bool fast = false;
  std::uint64_t next_flush = 0;
  // The replay's start, and when the host next looks at the window and shows the progress.
  std::uint64_t replay_from = 0;
  HostTime next_look{}, next_progress{};
  int progress_shown = -1;  // the percentage on the screen, -1 before any
  // The picture the window showed as the replay began: it stays while the replay runs.
  ScreenMemory held_screen{};
  int held_palette = 0;
  std::string after_replay;  // a message given during the replay, shown again at its end
};

WindowMachine::Impl::~Impl() {
  pacer.clock().wait_on(nullptr);
  presenter.reset();
  fullscreen.reset();
  remember_window();  // however the run ends: a close, a stop signal, the next program
  gamepads.close();
  if (window) {
    unwatch_display();
    SDL_DestroyWindow(window);
  }
  if (video_up) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowMachine::Impl::open(const WindowConfig& c) {
  // The programs install their own stop signals; SDL's would turn them into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The picture is scaled on the CPU and copied into the window: never through OpenGL, which
  // without a GPU is a software rasteriser costing a whole core.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  check_display();
  set_window_class();
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error("cannot reach display " + display_name());
  video_up = true;
  // Without a display SDL settles for an invisible window; nobody could play in it.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = env("SDL_VIDEODRIVER");
  if (driver && SDL_strcmp(driver, "offscreen") == 0 &&
      !(asked && SDL_strcasecmp(asked, driver) == 0))
    throw std::runtime_error("cannot reach display " + display_name());

  memory.save = c.remember;
  WindowGeometry p = window_to_open(c, memory);
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  // Fullscreen is switched on below, once the window knows its size out of it.
  const bool full = p.fullscreen;
  p.fullscreen = false;
  window = create_window("Coilrunner", p, flags);
  if (!window) throw std::runtime_error(sdl_error("cannot open a window"));
  watch_display(window);
  follow_window(memory, window);
  set_window_icon(window, c.emblem);
  SDL_SetWindowMinimumSize(window, 64, 40);
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0)
    frame = std::chrono::duration_cast<HostDuration>(
        std::chrono::nanoseconds(1'000'000'000 / std::clamp(mode.refresh_rate, 24, 240)));
  presenter.emplace(window, aspect);
  pacer.clock().wait_on(window);
  fullscreen.emplace(window);
  if (full) {
    fullscreen->set(true);
    follow_window(memory, window);
  }
  if (c.gamepad) gamepads.open();
  SDL_StartTextInput();

  // While a recording plays towards the point where the player takes over, the player waits.
  handlers.key = [this](std::uint8_t code) {
    if (!m.replaying()) m.push_key(code);
  };
  handlers.command = [this](WindowKey key) { command(key); };

  // The speaker's timeline is kept even while no sound is heard, so that Ctrl+M can bring the
  // sound in at any moment.
  m.set_plays_sound(true);
  if (!muted) audio.open();
  update_audio();

  const HostTime now = pacer.clock().now();
  pacer.anchor(now, m.now_);
  next_frame = now;
  draw();
  schedule_sync();
}

void WindowMachine::Impl::toggle_mute() {
  muted = !muted;
  if (!muted) audio.open();  // started muted, or the device failed before
  update_audio();
  show_message(sound_message(audio.is_open() && !muted));
}

void WindowMachine::Impl::change_volume(int percent) {
  volume_percent = percent;
  audio.set_volume(float(percent) / 100.0f);
  show_message(volume_message(percent));
}

void WindowMachine::Impl::hold_while_inactive() {
  if (active()) return;
  const HostTime start = pacer.clock().now();
  update_audio();
  while (!active()) {
    check_stop_signal();
    if (activity.redraw) draw();
    wait(pacer.clock().now() + IDLE_WAKE);
    handle_events();
  }
  pacer.skip(pacer.clock().now() - start);
  update_audio();
}

void WindowMachine::Impl::take_screenshot() {
  const HostTime start = pacer.clock().now();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string path, error;
  if (make_screenshot_folder(screenshot_folder, error) &&
      save_screenshot(screenshot_folder, local, m.screen(), m.palette(), aspect, write_picture,
                      path, error)) {
    say(program, "screenshot saved as " + path);
    show_message(screenshot_message(path));
  } else {
    say(program, "cannot save a screenshot: " + error);
    show_message(screenshot_failed_message());
  }
  pacer.skip(pacer.clock().now() - start);
}

// The emulated clock has reached a sync point: let real time catch up with it by sleeping,
// handling the window and keeping picture and sound going meanwhile.
void WindowMachine::Impl::sync() {
  check_stop_signal();
  HostTime t = pacer.clock().now();
  pacer.catch_up_check(t, m.now_);
  bool waited = false;
  while (true) {
    service(t);
    const HostTime due = pacer.real_at(m.now_);
    if (t >= due) break;
    // Long work stops at every sync point, so the clock is never much more than a frame
    // ahead: one wait, and the audio queue is topped up on the way back. Events that came
    // meanwhile end the wait at once.
    const bool events = wait(due);
    waited = true;
    check_stop_signal();
    if (events) {
      handle_events();
      hold_while_inactive();
    }
    t = pacer.clock().now();
  }
  // Behind real time no wait came to end on the events: they are looked at all the same.
  if (!waited) {
    handle_events();
    hold_while_inactive();
  }
}

// The program waits for a key: the emulated clock follows real time (never past a scripted key
// or the stop time) until a key reaches the buffer.
void WindowMachine::Impl::wait_for_key() {
  const std::uint64_t before = m.keys_pushed();
  while (true) {
    check_stop_signal();
    HostTime t = pacer.clock().now();
    pacer.catch_up_check(t, m.now_);
    std::uint64_t target = pacer.emulated_at(t);
    if (auto key = m.next_key_ns()) target = std::min(target, *key);
    if (m.stop()) target = std::min(target, *m.stop());
    m.now_ = std::max(m.now_, target);
    m.deliver_due();
    m.check_stop();
    // A key typed now enters the buffer at the clock value just set: a recording replays it
    // with the blocking read ending at that very time.
    handle_events();
    hold_while_inactive();
    if (host_turn) host_turn(false);
    if (m.keys_pushed() != before) break;
    service(t);

    HostTime wake = t + (audio.running() ? AUDIO_WAKE : IDLE_WAKE);
    if (screen_changed()) wake = std::min(wake, next_frame);
    if (auto key = m.next_key_ns()) wake = std::min(wake, pacer.real_at(*key));
    if (m.stop()) wake = std::min(wake, pacer.real_at(*m.stop()));
    wait(wake);
  }
  schedule_sync();
}

void WindowMachine::Impl::service(HostTime t) {
  present_if_due(t);
  feed_audio(t);
}

void WindowMachine::Impl::handle_events() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // A controller's buttons and stick are typed keys, as the keyboard's are.
    pad_codes.clear();
    if (gamepads.handle(e, strict_keys, pad_codes)) {
      for (std::uint8_t c : pad_codes) handlers.key(c);
      continue;
    }
    if (e.type == SDL_KEYDOWN) {
      int percent = volume_percent;
      if (volume_key(e.key.keysym, percent)) {
        change_volume(percent);
        continue;
      }
    }
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
      follow_window(memory, window);
    handle_event(e, strict_keys, activity, handlers);
  }
}

void WindowMachine::Impl::command(WindowKey key) {
  switch (key) {
    case WindowKey::fullscreen: toggle_fullscreen(); break;
    case WindowKey::screenshot: take_screenshot(); break;
    case WindowKey::mute: toggle_mute(); break;
    case WindowKey::save:
    case WindowKey::load:
    case WindowKey::rewind:
      if (replay_keys) replay_keys(key);
      break;
    case WindowKey::none: break;
  }
}

void WindowMachine::Impl::toggle_fullscreen() {
  fullscreen->set(!fullscreen->on());
  follow_window(memory, window);
  activity.redraw = true;
}

void WindowMachine::Impl::present_if_due(HostTime t) {
  // Sync points come a frame apart, give or take the host's timer: half a frame early is in
  // time, or every other frame would be missed.
  if (t + frame / 2 < next_frame || !screen_changed()) return;
  // Behind real time the program runs on undrawn until it has caught up: frames are dropped,
  // never emulated time.
  if (pacer.behind(t, m.now_) && t - last_frame < MAX_DROP) return;
  draw();
  next_frame = std::max(next_frame + frame, t + frame / 2);
}

void WindowMachine::Impl::draw() {
  if (activity.redraw) presenter->invalidate();
  activity.redraw = false;
  const auto [screen, palette] = shown();
  presenter->present(*screen, palette, &overlay, &m.font(), pacer.clock().now());
  last_frame = pacer.clock().now();
}

void WindowMachine::Impl::start_fast() {
  fast = true;
  m.set_plays_sound(false);
  m.pause_sinks();
  update_audio();
  next_flush = m.now_ + REPLAY_FLUSH_NS;
  replay_from = m.now_;
  const HostTime now = pacer.clock().now();
  next_look = now + REPLAY_LOOK;
  next_progress = now + REPLAY_SHOW;
  progress_shown = -1;
  held_screen = presenter->shown_screen();
  held_palette = presenter->shown_palette();
  after_replay.clear();
}

// An event inside the replay: the sound of --wav and the video goes on, and where the replay
// reaches the moment play goes on from, the window takes over.
void WindowMachine::Impl::run_fast() {
  if (m.now_ >= m.live_ns()) {
    go_live();
    return;
  }
  if (m.now_ >= next_flush) {
    m.flush_sound();
    check_stop_signal();
    next_flush = m.now_ + REPLAY_FLUSH_NS;
    // Only when the window is looked at depends on the host's time, never what the run sees.
    const HostTime t = pacer.clock().now();
    if (t >= next_look) look_in_replay(t);
  }
  m.schedule(std::min(next_flush, m.live_ns()));
}

// The program waits for a key inside the replay: the clock jumps to the next scripted key, or
// to where play goes on, as headless.
void WindowMachine::Impl::wait_fast() {
  std::uint64_t target = m.live_ns();
  if (auto key = m.next_key_ns()) target = std::min(target, *key);
  if (m.stop()) target = std::min(target, *m.stop());
  if (target > m.now_) m.charge(target - m.now_);
  if (fast) run_fast();
  m.deliver_due();
  m.check_stop();
}

// A few times a second in a replay: the window's events (a close ends the run as in play),
// and how far the replay has got, over the picture it began with.
void WindowMachine::Impl::look_in_replay(HostTime t) {
  next_look = t + REPLAY_LOOK;
  handle_events_in_replay();
  if (t >= next_progress) show_progress(t);
}

void WindowMachine::Impl::show_progress(HostTime t) {
  next_progress = t + REPLAY_SHOW;
  const std::uint64_t span = m.live_ns() - replay_from;
  const int percent = std::clamp(int(double(m.now_ - replay_from) / double(span) * 100.0), 0, 99);
  // Shown afresh even when the figure stays, so that it never fades while the replay runs.
  progress_shown = percent;
  overlay.show("Replaying: " + std::to_string(percent) + " %", t);
  if (activity.redraw) presenter->invalidate();
  activity.redraw = false;
  // The surface is handed over as it is, without waiting for the display.
  presenter->present(held_screen, held_palette, &overlay, &m.font(), t);
}

void WindowMachine::Impl::handle_events_in_replay() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      // Typed while the replay ran, they belong to no moment of the run: the window's keys too,
      // whose saves and loads would fall at a moment the host's speed chose.
      case SDL_KEYDOWN:
      case SDL_KEYUP:
      case SDL_TEXTINPUT:
      case SDL_TEXTEDITING: continue;
      default: break;
    }
    // The controllers keep track of their sticks and of being plugged in; their presses go.
    if (gamepads.handle(e, strict_keys, pad_codes)) {
      pad_codes.clear();
      continue;
    }
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
      follow_window(memory, window);
    handle_event(e, strict_keys, activity, handlers);
  }
}

void WindowMachine::Impl::go_live() {
  fast = false;
  m.flush_sound();
  m.hear_from_now();
  m.set_plays_sound(true);
  update_audio();
  // What was typed while the replay ran belongs to no moment of the run.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  SDL_FlushEvents(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONUP);
  const HostTime now = pacer.clock().now();
  pacer.anchor(now, m.now_);
  if (progress_shown >= 0 && !after_replay.empty()) overlay.show(after_replay, now);
  progress_shown = -1;
  after_replay.clear();
  activity.redraw = true;
  draw();
  next_frame = now + frame;
  schedule_sync();
}

void WindowMachine::Impl::feed_audio(HostTime t) {
  std::uint64_t until = m.now_;
  if (audio.running()) until = std::min(until, pacer.emulated_at(t + AUDIO_WAKE));
  m.flush_sound_until(until);
}

// The window is the host's, wherever the machine lives and whoever calls it: everything it
// allocates is on the host's heap.
WindowMachine::WindowMachine(const WindowConfig& config, std::vector<ScriptedKey> keys,
                             HostClock& clock) {
  set_script(keys, config.strict_keys);
  set_stop(config.stop_after_ns);
  set_split_charges(true);
  // At another pace each sample covers that much more emulated time: no resampling.
  set_sound_pace(config.speed > 0 ? config.speed : 1.0);
  HeapRoute host(nullptr);
  impl_ = std::make_unique<Impl>(*this, config, clock);
  impl_->open(config);
}

WindowMachine::~WindowMachine() {
  HeapRoute host(nullptr);
  impl_.reset();
}

bool WindowMachine::is_fullscreen() const { return impl_->fullscreen->on(); }

bool WindowMachine::sound_audible() const { return impl_->audio.is_open() && !impl_->muted; }

WindowGeometry WindowMachine::place() const {
  const SDL_Rect r = impl_->fullscreen->windowed();
  WindowGeometry p;
  p.x = r.x;
  p.y = r.y;
  p.w = r.w;
  p.h = r.h;
  p.fullscreen = is_fullscreen();
  return p;
}

std::string WindowMachine::message() const {
  Impl& w = *impl_;
  return w.overlay.wants_frame(w.pacer.clock().now()) ? w.overlay.text() : std::string();
}

std::vector<std::uint32_t> WindowMachine::shown_pixels(int& w, int& h) const {
  return impl_->presenter->shown_pixels(w, h);
}

void WindowMachine::on_event() {
  HeapRoute host(nullptr);
  Impl& w = *impl_;
  deliver_due();
  if (!w.fast && now_ >= w.next_sync) {
    w.sync();
    w.schedule_sync();
    // The run may go back here, and go on as a replay towards the moment it goes back to.
    if (w.host_turn) w.host_turn(true);
  }
  if (w.fast) {
    w.run_fast();
    if (w.fast) {
      if (!mid_charge()) check_stop();
      return;
    }
  }
  if (!mid_charge()) check_stop();
  schedule(w.next_sync);
}

void WindowMachine::wait_for_key() {
  HeapRoute host(nullptr);
  const std::uint64_t before = keys_pushed();
  while (impl_->fast && keys_pushed() == before) impl_->wait_fast();
  if (keys_pushed() == before) impl_->wait_for_key();
}

void WindowMachine::screen_loaded() {
  HeapRoute host(nullptr);
  if (!impl_->fast) impl_->draw();
}

void WindowMachine::replay_started() {
  HeapRoute host(nullptr);
  if (!impl_->watch && replaying())
    impl_->start_fast();
  else
    impl_->go_live();  // at the start, or at the pace: the clock has gone back all the same
}

void WindowMachine::show_message(const std::string& text) {
  HeapRoute host(nullptr);
  if (impl_->fast) impl_->after_replay = text;  // the progress takes its place for a while
  impl_->show_message(text);
}

void WindowMachine::set_replay_keys(std::function<void(WindowKey)> handler) {
  HeapRoute host(nullptr);
  impl_->replay_keys = std::move(handler);
}

void WindowMachine::set_watch(bool watch) { impl_->watch = watch; }

void WindowMachine::play_samples(const std::vector<float>& samples) {
  HeapRoute host(nullptr);
  impl_->audio.queue(samples);
}
