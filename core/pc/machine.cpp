// SPDX-License-Identifier: MIT
#include "core/pc/machine.h"

#include <algorithm>
#include <ctime>

#include "core/pc/key_script.h"

// Runs an emulated clock and ties keyboard, sound and hooks to it. Each charge moves the clock,
// and once that reaches the next event time the backend is called, which may deliver scripted keys
// and schedule the next event. Keys pass from the script through a small ring buffer to the
// program, and tones go to speaker timelines that are rendered later, up to the clock. What the
// machine stores is allocated under a route to its own heap.
Machine::Machine() = default;
Machine::~Machine() = default;

void Machine::event_reached() {
  if (split_charges_) {
    // The charge has already moved the clock to its end, so it is set back to each event on the
    // way. A charge from 100 to 150 with events at 120 and 140 shows the backend 120, then 140,
    // and then returns to 150.
    const std::uint64_t end = now_;
    while (next_event_ < end) {
      now_ = next_event_;
      mid_charge_ = true;
      on_event();
      mid_charge_ = false;
      if (next_event_ <= now_) break;  // the stop time: it is looked at once the work is done
    }
    now_ = end;
    if (now_ < next_event_) return;
  }
  on_event();
}

bool Machine::key_waiting() {
  // Time is charged before looking, so a program that only polls still moves the clock on to its
  // next scripted key.
  charge(cost::KEY_CALL);
  poll_keys();
  return key_count_ > 0;
}

std::uint8_t Machine::read_key() {
  charge(cost::KEY_CALL);
  poll_keys();
  while (key_count_ == 0) wait_for_key();
  std::uint8_t code = keys_[key_head_];
  key_head_ = (key_head_ + 1) % KEY_BUFFER_SIZE;
  --key_count_;
  return code;
}

bool Machine::push_key(std::uint8_t code) {
  // A dropped key is not counted, recorded or logged.
  if (key_count_ == KEY_BUFFER_SIZE) return false;
  // With the head at 13 and 4 keys held, the new one goes into slot 17 % 15 = 2.
  keys_[(key_head_ + key_count_) % KEY_BUFFER_SIZE] = code;
  ++key_count_;
  ++pushed_;
  if (recorder_) recorder_->record(now_, code);
  HeapRoute own(own_heap_);
  key_log_.push_back({now_, code});
  return true;
}

void Machine::set_script(const std::vector<ScriptedKey>& keys, bool strict_keys) {
  HeapRoute own(own_heap_);
  if (&keys != &script_) script_.assign(keys.begin(), keys.end());
  next_key_ = 0;
  strict_keys_ = strict_keys;
}

void Machine::deliver_due() {
  while (next_key_ < script_.size() && script_[next_key_].t_ns <= now_) {
    // The position moves on even when the buffer is full, so a dropped key is not tried again.
    push_key(key_code(script_[next_key_].key, strict_keys_));
    ++next_key_;
  }
}

std::optional<std::uint64_t> Machine::next_key_ns() const {
  if (next_key_ < script_.size()) return script_[next_key_].t_ns;
  return std::nullopt;
}

void Machine::schedule(std::uint64_t own_next) {
  if (auto key = next_key_ns()) own_next = std::min(own_next, *key);
  if (stop_) own_next = std::min(own_next, *stop_);
  next_event_ = own_next;
}

std::uint16_t Machine::clock_ticks() const {
  // 1 193 182 / 65 536 ticks a second.
  std::uint64_t ticks = (now_ / 1000) * 1'193'182ULL / 65'536'000'000ULL;
  // One second gives 18 ticks; on a base of 65,530 the 16-bit sum wraps to 12.
  return std::uint16_t(tick_base_ + ticks);
}

void Machine::tone(std::uint16_t divisor, std::uint32_t units) {
  std::uint64_t length = std::uint64_t(units) * cost::TONE_UNIT;
  if (tone_log_) tone_log_->push_back({now_, divisor, units});
  last_tone_ = {now_, divisor, units};
  HeapRoute own(own_heap_);
  if (speaker_kept()) speaker_.tone(now_, divisor, length);
  if (separate_heard_ && plays_sound_) heard_.tone(now_, divisor, length);
  // Charged last: events met during the charge may flush sound, and the tone must already be on
  // the timeline, starting at the time before it.
  charge(length);
}

void Machine::flush_sound_until(std::uint64_t until_ns) {
  const std::uint64_t until = std::min(until_ns, now_);
  HeapRoute own(own_heap_);
  if (speaker_kept()) {
    samples_.clear();
    speaker_.render(until, samples_);
    if (wav_ && !sinks_paused_ && !samples_.empty()) wav_->write(samples_);
    if (sound_hook_ && !sinks_paused_ && !samples_.empty()) sound_hook_(samples_);
    if (!separate_heard_ && plays_sound_ && !samples_.empty()) play_samples(samples_);
  }
  if (!separate_heard_ || !plays_sound_) return;
  heard_samples_.clear();
  heard_.render(until, heard_samples_);
  if (!heard_samples_.empty()) play_samples(heard_samples_);
}

void Machine::set_sound_pace(double speed) {
  // The recorded sound stays the emulated machine's; only what is heard is paced.
  pace_ = speed;
  separate_heard_ = speed != 1.0;
  if (separate_heard_) heard_.set_pace(speed);
}

void Machine::hear_from_now() {
  HeapRoute own(own_heap_);
  // The speaker's sound up to here was never heard, so it need not have been made.
  separate_heard_ = true;
  const std::uint64_t length = std::uint64_t(last_tone_.units) * cost::TONE_UNIT;
  const bool sounding = last_tone_.start_ns + length > now_;
  heard_.start_at(now_, pace_);
  if (sounding) heard_.tone(last_tone_.start_ns, last_tone_.divisor, length);
  // Sinks that were not paused have a continuous speaker timeline, which must not be restarted.
  if (!sinks_paused_) return;
  sinks_paused_ = false;
  speaker_.start_at(now_, 1.0);
  if (sounding) speaker_.tone(last_tone_.start_ns, last_tone_.divisor, length);
}

void Machine::restart(const std::vector<ScriptedKey>& keys, std::uint64_t live_ns) {
  HeapRoute own(own_heap_);
  now_ = 0;
  // Zero makes the first charge call the backend, which then sets a real event time.
  next_event_ = 0;
  hooks_.clear();
  next_hook_ = NEVER;
  key_log_.clear();
  screen_.fill(0);
  palette_ = 0;
  key_head_ = key_count_ = 0;
  pushed_ = 0;
  set_script(keys, strict_keys_);
  mid_charge_ = false;
  speaker_ = Speaker();
  last_tone_ = {0, 0, 0};
  cursor_row = cursor_col = 0;
  replay_until(live_ns);
}

void Machine::replay_again(const std::vector<ScriptedKey>& keys, std::uint64_t live_ns) {
  set_script(keys, strict_keys_);
  replay_until(live_ns);
}

void Machine::replay_until(std::uint64_t live_ns) {
  live_ns_ = live_ns;
  replay_started();
}

void Machine::set_font(const Font& font) {
  HeapRoute own(own_heap_);
  font_ = font;
}

void Machine::set_sound_hook(const std::function<void(const std::vector<float>&)>& hook) {
  HeapRoute own(own_heap_);
  sound_hook_ = hook;
}

void Machine::add_clock_hook(std::uint64_t at_ns, const ClockHook& hook) {
  HeapRoute own(own_heap_);
  hooks_.push_back({at_ns, hook});
  next_hook_ = std::min(next_hook_, at_ns);
}

void Machine::run_clock_hooks() {
  next_hook_ = NEVER;
  for (PendingHook& h : hooks_) {
    // A hook that returns NEVER stays in the list but is not called again; the others give the
    // next minimum.
    if (h.at_ns != NEVER && now_ >= h.at_ns) h.at_ns = h.hook(now_);
    next_hook_ = std::min(next_hook_, h.at_ns);
  }
}

// The firmware's tick counter: ticks since midnight, 1 193 182 / 65 536 a second.
std::uint16_t real_clock_ticks() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
  return std::uint16_t(double(seconds) * 1193182.0 / 65536.0);
}
