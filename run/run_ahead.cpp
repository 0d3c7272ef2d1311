// SPDX-License-Identifier: MIT
#include "run/run_ahead.h"

#include <exception>
#include <utility>

#include "core/pc/frames.h"
#include "frontends/stepped/arena.h"
#include "frontends/stepped/run_copy.h"
#include "frontends/stepped/stepped_machine.h"

namespace {

// Room for the run ahead: its heap (hours of keys) and its program's stack.
constexpr std::size_t HEAP_BYTES = std::size_t(64) << 20;
constexpr std::size_t STACK_BYTES = std::size_t(1) << 20;

// The run ahead is copied every ten seconds, as the window's own run is: after the window's
// run goes back, the run ahead goes back to its newest copy from before, not to its start.
constexpr std::uint64_t COPY_EVERY_FRAMES = 600;
constexpr std::size_t MOST_COPIES = 48;

}  // namespace

struct RunAhead::Memory {
  Arena arena{HEAP_BYTES, STACK_BYTES};
};

// The run ahead, all of it in the arena.
struct RunAhead::Shadow {
  Options options;
  std::vector<std::string> comments;
  std::function<void(RunContext&)> body;
  std::unique_ptr<SteppedMachine> machine;
  std::optional<RunContext> ctx;
  ~Shadow() { machine.reset(); }  // the program unwinds first: it uses the rest
};

RunAhead::RunAhead(int frames, Font font, std::function<AheadStart()> start,
                   const std::vector<std::string>& table)
    : frames_(frames),
      font_(std::move(font)),
      start_(std::move(start)),
      table_(table),
      memory_(std::make_unique<Memory>()) {
  // Without the program's own operator new the run's allocations would not be in the arena,
  // and a copy of it would not be the run.
  ArenaScope in(memory_->arena);
  auto probe = std::make_unique<int>(0);
  usable_ = memory_->arena.owns(probe.get());
}

RunAhead::~RunAhead() { end(); }

void RunAhead::begin() {
  ++begun_;
  AheadStart st = start_();
  started_with_ = table_.size();
  Arena& arena = memory_->arena;
  ArenaScope in(arena);
  shadow_ = new Shadow;
  Shadow& s = *shadow_;
  s.options = st.options;
  s.options.scores = "none";  // the window's run keeps the table; this one only shows it
  s.comments = table_;
  s.body = st.body;
  s.machine = std::make_unique<SteppedMachine>(
      std::vector<ScriptedKey>{}, false,
      SteppedMachine::Stack{arena.stack_base(), arena.stack_bytes()});
  SteppedMachine& m = *s.machine;
  m.set_plays_sound(false);
  m.set_font(font_);
  m.set_tick_base(st.seed);
  if (st.handed_screen) m.load_screen(*st.handed_screen, st.handed_palette);
  s.ctx.emplace(RunContext{m, s.options, nullptr, "coilrunner", &s.comments});
  m.start([&s](Machine&) { s.body(*s.ctx); });
  fed_ = 0;
}

// The newest copy whose keys are the first keys of `log` and whose clock is not past `t`.
bool RunAhead::back_to_copy(const std::vector<ScriptedKey>& log, std::uint64_t t) {
  std::size_t i = kept_.size();
  auto fits = [&](const Kept& k) {
    return k.fed <= log.size() && (k.fed == 0 || log[k.fed - 1] == k.last_fed) &&
           frame_time_ns(k.frames) <= t;
  };
  while (i > 0 && !fits(kept_[i - 1])) --i;
  if (i == 0) return false;
  kept_.resize(i);  // the later ones followed a run that is no more
  const Kept& k = kept_.back();
  if (!put_run_back(memory_->arena, k.memory.data(), k.memory.size())) return false;
  fed_ = k.fed;
  last_fed_ = k.last_fed;
  return true;
}

void RunAhead::keep_copy_now_and_then(const SteppedMachine& sm) {
  if (sm.frames() == 0) return;
  if (!kept_.empty() && sm.frames() < kept_.back().frames + COPY_EVERY_FRAMES) return;
  Kept k{sm.frames(), fed_, last_fed_, {}};
  const RunCopyHeader h = run_copy_header(memory_->arena, sm);
  k.memory.resize(run_copy_size(h));
  copy_run(memory_->arena, h, k.memory.data());
  kept_.push_back(std::move(k));
  thin_out(kept_, MOST_COPIES);
}

void RunAhead::end() {
  kept_.clear();
  if (!shadow_) return;
  {
    ArenaScope in(memory_->arena);
    delete shadow_;
  }
  shadow_ = nullptr;
  memory_->arena.clear();
}

// Brings the run ahead to the last frame that `m`'s clock has passed, with `m`'s keys; begins
// it again when `m`'s run is not the one it followed (it went back, or its table came).
bool RunAhead::follow(const Machine& m) {
  const std::vector<ScriptedKey>& log = m.key_log();
  const std::uint64_t t = m.now_ns();
  const bool went_back =
      shadow_ && (fed_ > log.size() || (fed_ > 0 && !(log[fed_ - 1] == last_fed_)) ||
                  frame_time_ns(shadow_->machine->frames()) > t);
  if (table_.size() != started_with_) kept_.clear();
  if (went_back && table_.size() == started_with_ && back_to_copy(log, t)) {
  } else if (!shadow_ || went_back || table_.size() != started_with_) {
    end();
    begin();
  }
  SteppedMachine& sm = *shadow_->machine;
  keep_copy_now_and_then(sm);
  ArenaScope in(memory_->arena);
  if (fed_ < log.size()) {
    sm.add_timed_keys({log.begin() + std::ptrdiff_t(fed_), log.end()});
    fed_ = log.size();
    last_fed_ = log.back();
  }
  while (frame_time_ns(sm.frames() + 1) <= t && sm.step()) {
  }
  return !sm.ended();
}

const ScreenMemory* RunAhead::ahead_of(const Machine& m, int& palette) {
  if (!usable_) return nullptr;
  if (made_at_ != m.now_ns()) {
    made_at_ = m.now_ns();
    try {
      if (follow(m)) {
        Arena& arena = memory_->arena;
        SteppedMachine& sm = *shadow_->machine;
        const RunCopyHeader h = run_copy_header(arena, sm);
        copy_.resize(run_copy_size(h));
        copy_run(arena, h, copy_.data());
        {
          ArenaScope in(arena);
          for (int i = 0; i < frames_ && sm.step(); ++i) {
          }
        }
        shown_ = sm.screen();
        shown_palette_ = sm.palette();
        have_shown_ = true;
        put_run_back(arena, copy_.data(), copy_.size());
      }
    } catch (const std::exception&) {
      // The program ahead failed where the window's did not: the window shows its own run.
      end();
      usable_ = false;
      return nullptr;
    }
  }
  if (!have_shown_) return nullptr;
  palette = shown_palette_;
  return &shown_;
}
