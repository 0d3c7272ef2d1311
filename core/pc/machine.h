// SPDX-License-Identifier: MIT
// The emulated PC under both programs: screen memory, palette, keyboard type-ahead buffer,
// tick counter, emulated clock, speaker and character set. The services/ layer implements the
// programs' machine operations on top of this; the backends (headless, window) decide how
// emulated time meets real time, where keys come from and where picture and sound go.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pc/font.h"
#include "core/pc/heap_route.h"
#include "core/pc/key_script.h"
#include "core/pc/speaker.h"

// Thrown to unwind out of a program when its run ends: the window was closed, the emulated
// clock passed --stop-after, or a blocking key read found the key script used up. The program
// entry catches it, writes the requested outputs and exits with `status`.
struct RunEnded {
  int status = 0;
};

// Thrown by a program that starts another one in its place (title starting game): the run
// ends, and `path` replaces this program with `args`.
struct StartProgram {
  std::string path;
  std::vector<std::string> args;
};

// Emulated cost of the original machine's work, in nanoseconds. See docs/timing.md.
namespace cost {
inline constexpr std::uint64_t DELAY_ITERATION = 18'000;
inline constexpr std::uint64_t TONE_UNIT = 450'000;   // 25 delay iterations
inline constexpr std::uint64_t BLIT_CALL = 60'000;    // set-up of one sprite copy
inline constexpr std::uint64_t BLIT_BYTE = 24'000;    // one sprite byte, copied or merged
inline constexpr std::uint64_t COLUMN_BYTE = 4'000;   // one byte of a one-pixel column plot
inline constexpr std::uint64_t FILL_BYTE = 2'000;     // one byte of a rectangle or line fill
inline constexpr std::uint64_t CHAR = 400'000;        // one character drawn by the firmware
inline constexpr std::uint64_t KEY_CALL = 5'000;      // one keyboard firmware call
inline constexpr std::uint64_t MODE_SET = 2'000'000;  // setting the video mode
}  // namespace cost

inline constexpr int SCREEN_BYTES = 0x4000;
inline constexpr int SCREEN_W = 320;
inline constexpr int SCREEN_H = 200;
inline constexpr int KEY_BUFFER_SIZE = 15;

// One tone as the program asked for it (for tests that listen to the game's sounds).
struct ToneEvent {
  std::uint64_t start_ns;
  std::uint16_t divisor;
  std::uint32_t units;
};

class Machine {
 public:
  Machine();
  virtual ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Screen memory: every access wraps at 0x4000, as the adapter's memory does.
  std::uint8_t& vram(unsigned offset) { return screen_[offset & (SCREEN_BYTES - 1)]; }
  const std::array<std::uint8_t, SCREEN_BYTES>& screen() const { return screen_; }
  void clear_screen() { screen_.fill(0); }
  // Screen memory as the program before left it (the hand-over from title to game).
  void load_screen(const std::array<std::uint8_t, SCREEN_BYTES>& screen, int palette) {
    screen_ = screen;
    set_palette(palette);
    screen_loaded();
  }
  int palette() const { return palette_; }
  void set_palette(int p) { palette_ = p ? 1 : 0; }
  // Whether anything can ever show the screen (a window, a screenshot, a video, the hand-over
  // to the next program). When nothing can, the drawing services leave screen memory alone
  // and only charge their time: the run is otherwise the same, byte for byte.
  bool screen_seen() const { return screen_seen_; }
  void set_screen_seen(bool seen) { screen_seen_ = seen; }

  // Emulated clock, nanoseconds since the program started.
  std::uint64_t now_ns() const { return now_; }
  void charge(std::uint64_t ns) {
    now_ += ns;
    if (now_ >= next_hook_) run_clock_hooks();
    if (now_ >= next_event_) event_reached();
  }

  // Keyboard type-ahead buffer.
  bool key_waiting();
  std::uint8_t read_key();  // blocks until a key is there
  // Puts a key into the buffer; a key that arrives when it is full is dropped (false).
  bool push_key(std::uint8_t code);
  // How many keys have reached the buffer so far.
  std::uint64_t keys_pushed() const { return pushed_; }
  // Scripted keys (--keys) not yet delivered.
  std::size_t keys_left() const { return script_.size() - next_key_; }

  // The firmware's tick counter, about 18.2 Hz, starting at the seed.
  std::uint16_t clock_ticks() const;
  void set_tick_base(std::uint16_t base) { tick_base_ = base; }

  // The speaker: a square wave of 1 193 182 / divisor Hz for `units` tone units; blocks
  // (advances the emulated clock) for the whole tone.
  void tone(std::uint16_t divisor, std::uint32_t units);
  Speaker& speaker() { return speaker_; }
  // A backend that plays in real time at --speed X hears each sample from X / RATE s of
  // emulated time (Speaker::set_pace): the samples come at the device's rate, unresampled.
  // --wav and the video keep the sound at the emulated pace, as headless.
  void set_sound_pace(double speed);
  // Every tone is also appended here when set.
  void set_tone_log(std::vector<ToneEvent>* log) { tone_log_ = log; }

  // Firmware text cursor and character set.
  std::uint8_t cursor_row = 0;
  std::uint8_t cursor_col = 0;
  void set_font(const Font& font);
  const Font& font() const { return font_; }

  // Where every key that reaches the buffer is written (--record); may be null.
  void set_recorder(KeySink* recorder) { recorder_ = recorder; }

  // Renders the speaker's samples up to the emulated clock and hands them to the sinks.
  void flush_sound() { flush_sound_until(now_); }
  // The same, but only up to `until_ns` (never past the clock): a backend that plays sound in
  // real time keeps its queue short while the clock runs ahead through a long tone.
  void flush_sound_until(std::uint64_t until_ns);
  // --wav: every sample the speaker plays is also written here; may be null.
  void set_sound_sink(SoundSink* sink) { wav_ = sink; }
  // The backend plays sound itself (an audio device); without it or --wav the speaker's
  // timeline is not kept at all.
  void set_plays_sound(bool on) { plays_sound_ = on; }
  bool sound_kept() const { return plays_sound_ || wav_ != nullptr || sound_hook_ != nullptr; }

  // --- Hooks for what watches a run from outside (video export, save states) ---
  // A clock hook is called from charge() once the clock has reached the time it asked for, with
  // the clock's time; it returns the next time it wants to be called, or NEVER. It only looks
  // at the machine, so the run stays the same with or without it.
  static constexpr std::uint64_t NEVER = ~std::uint64_t(0);
  using ClockHook = std::function<std::uint64_t(std::uint64_t now_ns)>;
  void add_clock_hook(std::uint64_t at_ns, const ClockHook& hook);
  // Every sample the speaker plays is also handed here, as to --wav.
  void set_sound_hook(const std::function<void(const std::vector<float>&)>& hook);
  // Every key that reached the type-ahead buffer so far, with its time: the run's recording.
  const std::vector<ScriptedKey>& key_log() const { return key_log_; }

  // --- Going back: a load, a rewind, a recording played on (docs/replays.md) ---
  // The run starts afresh from the program's start: the clock at 0, blank screen memory, an
  // empty buffer, no sound and no hooks; `keys` are delivered as scripted keys, and up to
  // `live_ns` the run is a replay.
  void restart(const std::vector<ScriptedKey>& keys, std::uint64_t live_ns);
  // Up to `live_ns` the run replays its keys as fast as the host goes; play goes on from there.
  void replay_until(std::uint64_t live_ns);
  // The run was put back to an earlier moment of its own (a copy of its memory): `keys`, the
  // keys it had after that moment, are delivered again as scripted keys, and up to `live_ns`
  // it is a replay.
  void replay_again(const std::vector<ScriptedKey>& keys, std::uint64_t live_ns);
  bool replaying() const { return now_ < live_ns_; }
  std::uint64_t live_ns() const { return live_ns_; }

 protected:
  // Called when the clock reaches next_event_; the backend delivers keys, paces, presents,
  // checks the stop time, and sets the next event time.
  virtual void on_event() = 0;
  // Called by read_key while the buffer is empty; returns once a key is there or throws.
  virtual void wait_for_key() = 0;
  // The whole screen memory was replaced: a window shows it at once.
  virtual void screen_loaded() {}
  // Called with freshly rendered samples (mono, 48 kHz, -1..1).
  virtual void play_samples(const std::vector<float>&) {}
  // A replay up to live_ns() has begun: a backend in real time goes as fast as it can.
  virtual void replay_started() {}
  // Play goes on at the clock's time: what is heard starts here, with the tone sounding now,
  // and --wav and the video hear again what they were not given while the replay ran ahead.
  void hear_from_now();
  // A replay runs ahead unseen: --wav and the video keep what the player heard, not it.
  void pause_sinks() { sinks_paused_ = true; }

  // Key delivery, the same in every backend: scripted keys enter the buffer when the clock
  // reaches their times, and the run ends at the stop time (--stop-after).
  void set_script(const std::vector<ScriptedKey>& keys, bool strict_keys);
  void set_stop(std::optional<std::uint64_t> stop_ns) { stop_ = stop_ns; }
  std::optional<std::uint64_t> stop() const { return stop_; }
  void deliver_due();
  // The time of the next scripted key, if any is left.
  std::optional<std::uint64_t> next_key_ns() const;
  // The next event is the backend's own next moment, or an earlier key or the stop time.
  void schedule(std::uint64_t own_next);
  // Throws RunEnded once the clock has reached the stop time.
  void check_stop() const {
    if (stop_ && now_ >= *stop_) throw RunEnded{0};
  }

  // A long charge (a tone) stops at every event it passes instead of only after its end: a
  // backend in real time then keeps sound and keys going through it.
  void set_split_charges(bool on) { split_charges_ = on; }
  // Inside such a charge: the stop time waits for its end, as in a backend that does not split.
  bool mid_charge() const { return mid_charge_; }

  std::uint64_t now_ = 0;
  std::uint64_t next_event_ = 0;

 private:
  // The heap the machine was made in: everything it holds is allocated there, whoever calls
  // it, so that a run copied back finds its machine whole.
  void* const own_heap_ = heap_route::holding(this);
  void run_clock_hooks();
  struct PendingHook {
    std::uint64_t at_ns;
    ClockHook hook;
  };
  std::vector<PendingHook> hooks_;
  std::uint64_t next_hook_ = NEVER;
  std::function<void(const std::vector<float>&)> sound_hook_;
  std::vector<ScriptedKey> key_log_;

 private:
  std::array<std::uint8_t, SCREEN_BYTES> screen_{};
  int palette_ = 0;
  bool screen_seen_ = true;
  void event_reached();
  void poll_keys() {
    if (next_key_ < script_.size() && script_[next_key_].t_ns <= now_) deliver_due();
  }

  std::array<std::uint8_t, KEY_BUFFER_SIZE> keys_{};
  int key_head_ = 0;
  int key_count_ = 0;
  std::uint64_t pushed_ = 0;
  std::vector<ScriptedKey> script_;
  std::size_t next_key_ = 0;
  bool strict_keys_ = false;
  std::optional<std::uint64_t> stop_;
  bool split_charges_ = false;
  bool mid_charge_ = false;
  std::uint16_t tick_base_ = 0;
  Speaker speaker_;
  std::vector<float> samples_;
  Speaker heard_;  // the same tones at the real pace, when it is not 1, or since a replay
  std::vector<float> heard_samples_;
  double pace_ = 1.0;
  bool separate_heard_ = false;
  // The emulated pace's speaker is needed: for --wav and the video, or for what is heard.
  bool sinks_paused_ = false;
  bool speaker_kept() const {
    return (plays_sound_ && !separate_heard_) ||
           (!sinks_paused_ && (wav_ != nullptr || sound_hook_ != nullptr));
  }
  ToneEvent last_tone_{0, 0, 0};
  std::uint64_t live_ns_ = 0;
  Font font_;
  KeySink* recorder_ = nullptr;
  SoundSink* wav_ = nullptr;
  bool plays_sound_ = false;
  std::vector<ToneEvent>* tone_log_ = nullptr;
};

// The host's time of day as the firmware's tick counter would read it: the seed when none is
// given; the game itself never reads the host's clock.
std::uint16_t real_clock_ticks();
