// SPDX-License-Identifier: MIT
#include "run/kept_run.h"

#include <exception>
#include <utility>

#include "core/pc/heap_route.h"
#include "frontends/stepped/arena.h"
#include "frontends/stepped/program_stack.h"
#include "frontends/stepped/run_copy.h"

namespace {

// Room for the run: its heap (hours of keys, the game, the window's machine) and its stack,
// on which the window's own code runs too (SDL, the display's libraries, the PNG writer).
constexpr std::size_t HEAP_BYTES = std::size_t(256) << 20;
constexpr std::size_t STACK_BYTES = std::size_t(8) << 20;

// A copy every ten seconds of play: going back replays at most that much, a few milliseconds.
constexpr std::uint64_t COPY_EVERY_NS = 10'000'000'000;
// At most this many copies (frontends/stepped/run_copy.h, thin_out).
constexpr std::size_t MOST_COPIES = 48;

}  // namespace

KeptRun::KeptRun(GoingBack& back, Outputs& outputs)
    : back_(back), outputs_(outputs), arena_(std::make_unique<Arena>(HEAP_BYTES, STACK_BYTES)) {
  // Without the program's own operator new the run's allocations would not be in the arena,
  // and a copy of it would not be the run.
  ArenaScope in(*arena_);
  auto probe = std::make_unique<int>(0);
  usable_ = arena_->owns(probe.get());
}

KeptRun::~KeptRun() {
  ArenaScope in(*arena_);
  delete stack_;
}

std::unique_ptr<Machine> KeptRun::make_machine(
    const std::function<std::unique_ptr<Machine>()>& make) {
  ArenaScope in(*arena_);
  std::unique_ptr<Machine> m = make();
  machine_ = m.get();
  return m;
}

void KeptRun::run(const std::function<void()>& program) {
  copies_.clear();
  pending_.reset();
  put_back_ = false;
  next_copy_ns_ = 0;
  {
    ArenaScope in(*arena_);
    if (!stack_) stack_ = new ProgramStack(arena_->stack_base(), arena_->stack_bytes());
    stack_->start([&program] { program(); });
  }
  while (true) {
    {
      ArenaScope in(*arena_);
      stack_->to_program();
    }
    if (!stack_->running()) {
      if (std::exception_ptr ended = stack_->take_ended_by()) std::rethrow_exception(ended);
      return;
    }
    if (request_ == Request::copy) {
      keep_copy();
    } else {
      const Copy& c = copies_[pending_->copy];
      put_back_ = put_run_back(*arena_, c.memory.data(), c.memory.size());
    }
  }
}

// On the program's stack. The route the program had goes with it: the window's own, here.
void KeptRun::ask(Request r) {
  request_ = r;
  void* route = heap_route::current();
  stack_->to_host();
  heap_route::set(route);
}

void KeptRun::host_turn(bool may_copy) {
  if (!machine_ || !stack_) return;
  AllocateBeside here(this);
  if (pending_) {
    outputs_.pause(*machine_);  // the sound and the video so far are the player's
    ask(Request::put_back);
    // Back here only if the copy could not be put back: the program starts again instead.
    GoBack to = std::move(pending_->to);
    pending_.reset();
    throw to;
  }
  if (!may_copy || machine_->replaying() || machine_->now_ns() < next_copy_ns_) return;
  ask(Request::copy);
  // Back here either once the copy is made, or when a later going back put this very copy
  // back.
  if (put_back_) return went_back_now();
  next_copy_ns_ = machine_->now_ns() + COPY_EVERY_NS;
}

void KeptRun::keep_copy() {
  Copy c;
  c.at_ns = machine_->now_ns();
  c.keys = machine_->key_log().size();
  c.trace = back_.trace_mark(*machine_);
  const RunCopyHeader h = run_copy_header(*arena_, stack_->in_use());
  c.memory.resize(run_copy_size(h));
  copy_run(*arena_, h, c.memory.data());
  copies_.push_back(std::move(c));
  thin_out(copies_, MOST_COPIES);
}

bool KeptRun::go_back(const GoBack& to) {
  if (!usable_ || !machine_) return false;
  AllocateBeside here(this);
  std::size_t i = copies_.size();
  while (i > 0 && copies_[i - 1].at_ns > to.live_ns) --i;
  if (i == 0) return false;
  Pending p{i - 1, {}, to};
  const std::vector<ScriptedKey>& log = machine_->key_log();
  for (std::size_t k = copies_[p.copy].keys; k < log.size(); ++k)
    if (log[k].t_ns <= to.live_ns) p.keys.push_back(log[k]);
  pending_ = std::move(p);
  return true;
}

// The run is where the copy was made; the outputs follow it there, and it replays its keys
// from there up to the moment it goes back to.
void KeptRun::went_back_now() {
  put_back_ = false;
  Pending p = std::move(*pending_);
  pending_.reset();
  const Copy& c = copies_[p.copy];
  back_.went_back_to(c.trace);
  outputs_.rewrite_recording(back_.seed, back_.start_comments, machine_->key_log());
  next_copy_ns_ = c.at_ns + COPY_EVERY_NS;
  copies_.resize(p.copy + 1);  // the later ones are of a run that is no more
  machine_->replay_again(p.keys, p.to.live_ns);
  outputs_.resume(*machine_);  // the video goes on where play goes on
  back_.watch_load(*machine_, p.to);
  if (went_back) went_back(p.to);
}

std::size_t KeptRun::copy_bytes() const {
  std::size_t n = 0;
  for (const Copy& c : copies_) n += c.memory.size();
  return n;
}
