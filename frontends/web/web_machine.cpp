// SPDX-License-Identifier: MIT
#include "frontends/web/web_machine.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/pc/display.h"
#include "core/pc/font.h"
#include "core/pc/key_script.h"

namespace {

// How far the game may run ahead of the browser's clock before it sleeps: about one frame, so
// the page wakes about 60 times a second while the game plays.
constexpr std::uint64_t AHEAD_NS = 16'000'000;
// Emulated time between looks at the clock.
constexpr std::uint64_t SYNC_NS = 4'000'000;
// Further behind than this (the tab was busy) the pace starts afresh instead of racing.
constexpr std::uint64_t MAX_LAG_NS = 250'000'000;
// Sound is handed to the page this far ahead of the clock.
constexpr std::uint64_t SOUND_LEAD_NS = 60'000'000;
constexpr double FRAME_MS = 16;
// A replay lets the page have control this often (in the browser's time), so that the tab
// stays alive; it draws nothing meanwhile.
constexpr double REPLAY_YIELD_MS = 250;

// The page's side lives in web/page.js.
EM_JS(int, page_take_key, (), { return CoilPage.takeKey(); });
EM_JS(int, page_hidden, (), { return CoilPage.hidden() ? 1 : 0; });
EM_JS(void, page_draw, (const void* rgba, int y0, int y1), { CoilPage.draw(rgba, y0, y1); });
EM_JS(void, page_sound, (const float* samples, int n), { CoilPage.sound(samples, n); });
EM_JS(void, page_message, (const char* text), { CoilPage.message(UTF8ToString(text)); });

// A key from the page: a Unicode code point, or a SpecialKey for the arrows.
std::uint8_t page_key_code(int key, bool strict_keys) {
  if (key >= int(SpecialKey::up)) return key_code(key, strict_keys);
  if (key < 0x80) return std::uint8_t(key);
  auto it = std::find(CP437_UNICODE.begin() + 0x80, CP437_UNICODE.end(), char32_t(key));
  return it == CP437_UNICODE.end() ? 0 : std::uint8_t(it - CP437_UNICODE.begin());
}

std::uint32_t rgba(std::uint32_t rgb) {
  return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

// A palette's colours as the canvas takes them.
Colours page_colours(int palette) {
  const Colours& colours = PALETTE_RGB[palette ? 1 : 0];
  return {rgba(colours[0]), rgba(colours[1]), rgba(colours[2]), rgba(colours[3])};
}

}  // namespace

WebMachine::WebMachine(double speed, bool strict_keys, std::vector<ScriptedKey> keys)
    : speed_(speed > 0 ? speed : 1.0), strict_keys_(strict_keys), rgba_(SCREEN_W * SCREEN_H) {
  set_script(std::move(keys), strict_keys);
  set_plays_sound(true);
  restart_pace();
  schedule(SYNC_NS);
}

std::uint64_t WebMachine::allowed_ns() const {
  double ms = std::max(0.0, emscripten_get_now() - real_anchor_ms_);
  return emu_anchor_ + std::uint64_t(ms * 1e6 * speed_);
}

void WebMachine::restart_pace() {
  real_anchor_ms_ = emscripten_get_now();
  emu_anchor_ = now_;
}

bool WebMachine::take_keys() {
  bool any = false;
  for (int key; (key = page_take_key()) >= 0;) {
    // A recording watched is the recording's alone.
    if (replaying()) continue;
    if (key >= int(GoingBackKey::save)) {
      if (on_going_back && key <= int(GoingBackKey::load)) on_going_back(GoingBackKey(key));
      continue;
    }
    push_key(page_key_code(key, strict_keys_));
    any = true;
  }
  return any;
}

void WebMachine::show_message(const std::string& text) { page_message(text.c_str()); }

void WebMachine::replay_started() {
  const bool watching = std::exchange(watch_, false);
  if (replaying() && !watching) {
    fast_ = true;
    yielded_ms_ = emscripten_get_now();
    set_plays_sound(false);
    pause_sinks();
  } else {
    go_live();  // at the start, or at the pace: the clock has gone back all the same
  }
}

void WebMachine::run_fast() {
  if (now_ >= live_ns()) return go_live();
  deliver_due();
  if (emscripten_get_now() - yielded_ms_ > REPLAY_YIELD_MS) {
    emscripten_sleep(0);
    yielded_ms_ = emscripten_get_now();
  }
  schedule(std::min(now_ + SYNC_NS, live_ns()));
}

void WebMachine::wait_fast() {
  // The clock jumps to the next scripted key, or to where play goes on.
  std::uint64_t target = live_ns();
  if (auto key = next_key_ns()) target = std::min(target, *key);
  if (target > now_) charge(target - now_);
  if (fast_) run_fast();
  deliver_due();
}

void WebMachine::go_live() {
  fast_ = false;
  flush_sound();
  hear_from_now();
  set_plays_sound(true);
  // What was typed while the replay ran belongs to no moment of the run.
  while (page_take_key() >= 0) {
  }
  restart_pace();
  shown_palette_ = -1;  // the whole picture again
  present();
  schedule(now_ + SYNC_NS);
}

void WebMachine::on_event() {
  if (fast_) return run_fast();
  deliver_due();
  take_keys();
  std::uint64_t allowed = allowed_ns();
  if (now_ + MAX_LAG_NS < allowed) restart_pace();
  if (now_ > allowed + AHEAD_NS) {
    while (now_ > allowed) {
      rest(std::min(2 * FRAME_MS, double(now_ - allowed) / 1e6 / speed_));
      allowed = allowed_ns();
    }
  }
  schedule(now_ + SYNC_NS);
}

void WebMachine::wait_for_key() {
  if (fast_) {
    const std::uint64_t before = keys_pushed();
    while (fast_ && keys_pushed() == before) wait_fast();
    if (keys_pushed() != before) return;
  }
  // Emulated time goes on with real time while the game waits.
  std::uint64_t allowed = allowed_ns();
  if (allowed > now_) charge(allowed - now_);
  if (take_keys()) return;
  rest(FRAME_MS);
}

void WebMachine::rest(double ms) {
  present();
  flush_sound_until(allowed_ns() + SOUND_LEAD_NS);
  if (on_rest) on_rest();
  emscripten_sleep(unsigned(std::max(1.0, ms)));
  if (!page_hidden()) return;
  // A hidden tab: nothing of the program runs, and the time away does not count.
  while (page_hidden()) emscripten_sleep(200);
  restart_pace();
}

void WebMachine::present() {
  const auto& screen = this->screen();
  const bool all = palette() != shown_palette_;
  shown_palette_ = palette();
  const Colours px = page_colours(shown_palette_);
  if (all) {
    shown_ = screen;
    decode_screen(screen, px, rgba_.data());
    page_draw(rgba_.data(), 0, SCREEN_H);
    return;
  }
  // The page is handed whole rows: each run of changed rows at once.
  int run_start = -1, run_end = -1;
  find_changed_runs(screen, shown_, ROW_BYTES, [&](int y, int b0, int b1) {
    const int at = screen_offset(4 * b0, y);
    decode_row(&screen[std::size_t(at)], b1 - b0, px, &rgba_[std::size_t(y * SCREEN_W + 4 * b0)]);
    std::memcpy(&shown_[std::size_t(at)], &screen[std::size_t(at)], std::size_t(b1 - b0));
    if (y != run_end) {
      if (run_start >= 0) page_draw(rgba_.data(), run_start, run_end);
      run_start = y;
    }
    run_end = y + 1;
  });
  if (run_start >= 0) page_draw(rgba_.data(), run_start, run_end);
}

void WebMachine::play_samples(const std::vector<float>& samples) {
  page_sound(samples.data(), int(samples.size()));
}

void show_screen(const ScreenMemory& screen, int palette) {
  static std::vector<std::uint32_t> pixels(SCREEN_W * SCREEN_H);
  decode_screen(screen, page_colours(palette), pixels.data());
  page_draw(pixels.data(), 0, SCREEN_H);
}
