// SPDX-License-Identifier: MIT
// The score server: how fast it verifies the golden played game on one core, and how fast it
// answers the table while two server processes on one database take submissions from 64
// clients, with the servers' memory. The PostgreSQL case needs a database in the environment
// (run it under tests/server/with_postgresql).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "server/replay.h"
#include "tests/server/server_process.h"
#include "tests/server/server_support.h"
#include "tests/support/test_support.h"

namespace {

// One verification of the golden played game a time, on the benchmark's one thread; the
// counter is the host time it would take for five minutes of emulated play.
void BM_VerifyPlayedGame(benchmark::State& state) {
  const std::string keys = with_initials(finished_played_game(), "ABC");
  std::string why;
  std::uint64_t length_ns = 0;
  for (auto _ : state) {
    auto game = verify_recording(keys, test_font(), ReplayLimits{}, why);
    if (!game) return state.SkipWithError(why.c_str());
    length_ns = game->length_ns;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["game_s"] = double(length_ns) / 1e9;
  // The CPU time of a verification (all its threads: the trace is made and hashed on one of
  // its own), scaled to five minutes of play: the counter's rate, inverted, in seconds.
  state.counters["cpu_s_per_5_min"] =
      benchmark::Counter(double(state.iterations()) * double(length_ns) / 300e9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VerifyPlayedGame)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->MeasureProcessCPUTime();

// Table reads, one at a time from one client, while 64 others submit games to two servers on
// one database: reads a second, their p50 and p99 latency, the submissions answered a second
// meanwhile and each server's resident memory at its highest. 0: SQLite, 1: PostgreSQL.
void BM_TableUnderLoad(benchmark::State& state) {
  const std::string engine = state.range(0) ? "PostgreSQL" : "SQLite";
  const std::string database = fresh_database(engine, "bench-load");
  if (database.empty()) return state.SkipWithError("no PostgreSQL: run under with_postgresql");
  ServerProcess one(COIL_SCORES_EXE, database, temp_path("bench-one.log")),
      two(COIL_SCORES_EXE, database, temp_path("bench-two.log"));
  if (!one.port() || !two.port()) return state.SkipWithError("a server did not start");

  std::atomic<bool> loading{true};
  std::atomic<int> seed{0}, submitted{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 64; ++c)
    clients.emplace_back([&, c] {
      httplib::Client to("127.0.0.1", c % 2 ? two.port() : one.port());
      to.set_read_timeout(60, 0);
      while (loading) {
        if (to.Post("/api/v1/runs", unplayed_game(1 + seed++ % 65535), "text/plain")) ++submitted;
      }
    });
  // A full table first (it shows 100 entries).
  while (loading && std::atoi(query(database, "SELECT COUNT(*) FROM runs").c_str()) < 100)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

  httplib::Client reader("127.0.0.1", one.port());
  std::vector<double> ms;
  const int submitted_before = submitted;
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    auto r = reader.Get("/api/v1/scores");
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    if (!r || r->status != 200) {
      state.SkipWithError("a table read failed");
      break;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const int submissions = submitted - submitted_before;
  const long peak = std::max(one.peak_resident_kib(), two.peak_resident_kib());
  loading = false;
  for (std::thread& t : clients) t.join();

  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms.empty() ? 0 : ms[std::size_t(q * double(ms.size() - 1))]; };
  state.counters["p50_ms"] = at(0.50);
  state.counters["p99_ms"] = at(0.99);
  state.counters["reads_per_s"] = double(ms.size()) / seconds;
  state.counters["submissions_per_s"] = double(submissions) / seconds;
  state.counters["server_peak_MiB"] = double(peak) / 1024;
}
BENCHMARK(BM_TableUnderLoad)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
