// SPDX-License-Identifier: MIT
// Going back in the window at 30 minutes (F8): the replay from the start, with the trace passed
// over up to the last note of its place and made again only after it, as a window without
// copies of its run does; and a copy of the run put back, as the window does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "core/game/game.h"
#include "core/pc/frames.h"
#include "core/pc/trace_writer.h"
#include "frontends/headless/headless_machine.h"
#include "run/kept_run.h"
#include "run/save_state.h"
#include "support/test_support.h"

namespace {

constexpr std::uint64_t S = 1'000'000'000;

void run_game(Machine& m, TraceWriter& trace) {
  m.set_tick_base(1);
  Game g(m);
  g.trace = &trace;
  try {
    game_main(g);
  } catch (const RunEnded&) {
  }
}

void BM_Rewind30Minutes(benchmark::State& state) {
  // Where the window's last note before 29:55 lies: 29:30.
  std::uint64_t lines = 0, bytes = 0;
  {
    TestMachine m({}, 1770 * S);
    TraceWriter trace;
    run_game(m, trace);
    lines = trace.lines();
    bytes = trace.bytes();
  }
  for (auto _ : state) {
    TestMachine m({}, 1795 * S);
    TraceWriter trace;
    TraceDigest digest;
    trace.set_digest(&digest);
    trace.restart_at(lines, bytes);
    run_game(m, trace);
    benchmark::DoNotOptimize(digest.hex());
  }
}
BENCHMARK(BM_Rewind30Minutes)->Unit(benchmark::kMillisecond);

// The headless machine with the window's host turn at every frame.
class TurningMachine : public HeadlessMachine {
 public:
  TurningMachine(std::uint64_t stop_ns, KeptRun& kept)
      : HeadlessMachine({}, stop_ns, false), kept_(kept) {}

 protected:
  void on_event() override {
    HeadlessMachine::on_event();
    if (now_ < next_turn_) return;
    next_turn_ = frame_time_ns(first_frame_from(now_ + 1));
    kept_.host_turn(true);
  }

 private:
  KeptRun& kept_;
  std::uint64_t next_turn_ = 0;
};

// F8 at 30 minutes with the run kept: from the key to play going on five seconds back, with
// the trace and its digest cut back to the copy.
void BM_RewindAtOnce30Minutes(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    GoingBack back;
    Outputs outputs;
    KeptRun kept(back, outputs);
    if (!kept.usable()) return state.SkipWithError("no arena operator new");
    std::unique_ptr<Machine> m =
        kept.make_machine([&] { return std::make_unique<TurningMachine>(1900 * S, kept); });
    TraceWriter trace;
    back.attach_digest(trace, false);
    Clock::time_point asked, arrived;
    bool went = false;
    m->add_clock_hook(1800 * S, [&](std::uint64_t now) {
      if (went) return Machine::NEVER;
      went = true;
      kept.go_back(run_point(*m, 1, {}, now - REWIND_NS));
      asked = Clock::now();
      return Machine::NEVER;
    });
    m->add_clock_hook(1795 * S + 1, [&](std::uint64_t) {
      if (!went) return Machine::NEVER;
      arrived = Clock::now();
      throw RunEnded{0};
    });
    try {
      kept.run([&] { run_game(*m, trace); });
    } catch (const RunEnded&) {
    }
    state.SetIterationTime(std::chrono::duration<double>(arrived - asked).count());
    state.counters["copies"] = double(kept.copies());
    state.counters["copy_kB"] = double(kept.copy_bytes()) / 1024.0 / double(kept.copies());
    m.reset();
  }
}
BENCHMARK(BM_RewindAtOnce30Minutes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
