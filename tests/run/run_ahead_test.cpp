// SPDX-License-Identifier: MIT
// --run-ahead: what the window shows is its run's screen the given number of frames ahead of
// its clock, with the keys it has had; the run itself goes on as without it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pc/frames.h"
#include "frontends/headless/headless_machine.h"
#include "frontends/sdl/sdl_test_support.h"
#include "frontends/sdl/window_machine.h"
#include "run/bodies.h"
#include "run/font_file.h"
#include "run/run_ahead.h"
#include "support/test_support.h"

namespace {

const std::string PLAYED = std::string(COIL_TEST_DATA) + "/golden/played.keys";

KeyScript played_script() { return key_script_file(PLAYED); }

Font console_font() {
  std::string error;
  auto font = load_font(find_console_font(), error);
  if (!font) throw std::runtime_error(error);
  return *font;
}

Options headless_options(std::uint64_t stop_ns) {
  Options o;
  o.headless = true;
  o.scores = "none";
  o.stop_after_ns = stop_ns;
  return o;
}

// The game's screen where a headless run of the golden game's keys stops at `stop_ns`.
ScreenMemory headless_screen(const KeyScript& script, const Font& font, std::uint64_t stop_ns) {
  HeadlessMachine m(script.keys, stop_ns, false);
  m.set_font(font);
  m.set_tick_base(*script.seed);
  const Options o = headless_options(stop_ns);
  std::vector<std::string> comments = script.comments;
  RunContext ctx{m, o, nullptr, "game", &comments};
  try {
    game_body(ctx);
  } catch (const RunEnded&) {
  }
  return m.screen();
}

// The run ahead starts as the golden game's run does, without its stop time.
std::function<AheadStart()> golden_start(const KeyScript& script, const Options& o) {
  return [&script, &o] {
    AheadStart st;
    st.seed = *script.seed;
    st.body = game_body;
    st.options = o;
    st.options.stop_after_ns.reset();
    return st;
  };
}

// The frames a run has passed at `at_ns`.
std::uint64_t frames_passed(std::uint64_t at_ns) {
  std::uint64_t passed = 0;
  while (frame_time_ns(passed + 1) <= at_ns) ++passed;
  return passed;
}

}  // namespace

TEST(RunAhead, ShowsTheRunFramesAheadOfItsClock) {
  const KeyScript script = played_script();
  const Font font = console_font();
  constexpr std::uint64_t STOP = 40'000'000'000;
  for (int frames : {1, 2}) {
    // The window's run: here headless, asking for the picture now and then as a window does.
    HeadlessMachine m(script.keys, STOP, false);
    m.set_font(font);
    m.set_tick_base(*script.seed);
    const Options o = headless_options(STOP);
    std::vector<std::string> comments = script.comments;
    std::vector<std::string> table;
    RunContext ctx{m, o, nullptr, "game", &comments};
    ctx.start_comments = &table;
    RunAhead ahead(frames, font, golden_start(script, o), table);
    ASSERT_TRUE(ahead.usable());
    struct Shown {
      std::uint64_t at;
      ScreenMemory screen;
    };
    std::vector<Shown> shown;
    // At odd moments, as a window's pictures fall between frames.
    m.add_clock_hook(300'000'000, [&](std::uint64_t now) {
      int palette = 0;
      if (const ScreenMemory* s = ahead.ahead_of(m, palette)) shown.push_back({now, *s});
      return now + 1'234'567'891;
    });
    try {
      game_body(ctx);
    } catch (const RunEnded&) {
    }
    EXPECT_TRUE(m.screen() == headless_screen(script, font, STOP)) << "the run itself";
    ASSERT_GE(shown.size(), 25u);
    for (const Shown& s : shown)
      EXPECT_TRUE(s.screen ==
                  headless_screen(script, font, frame_time_ns(frames_passed(s.at) + frames)))
          << frames << " frames ahead at " << s.at << " ns";
  }
}

// The run going back, as the window's does: at 30 s it is put back to 25 s (here another run,
// of its keys up to there). The run ahead goes back to a copy of itself, never to its start,
// and shows the run that has gone back.
TEST(RunAhead, GoesBackToACopyOfItselfWhenTheRunGoesBack) {
  const KeyScript script = played_script();
  const Font font = console_font();
  constexpr std::uint64_t STOP = 40'000'000'000, BACK = 25'000'000'000;
  KeyScript cut = script;
  std::erase_if(cut.keys, [](const ScriptedKey& k) { return k.t_ns > BACK; });
  const Options o = headless_options(STOP);
  std::vector<std::string> table;
  RunAhead ahead(1, font, golden_start(script, o), table);
  std::vector<std::pair<std::uint64_t, ScreenMemory>> shown;
  // The run until 30 s, then the run gone back, looked at from 25 s on.
  const KeyScript* const runs[] = {&script, &cut};
  for (const KeyScript* keys : runs) {
    const std::uint64_t from = keys == &cut ? BACK + 300'000'000 : 300'000'000;
    HeadlessMachine m(keys->keys, keys == &cut ? STOP : 30'000'000'000, false);
    m.set_font(font);
    m.set_tick_base(*script.seed);
    std::vector<std::string> comments = script.comments;
    RunContext ctx{m, o, nullptr, "game", &comments};
    ctx.start_comments = &table;
    m.add_clock_hook(from, [&](std::uint64_t now) {
      int palette = 0;
      const ScreenMemory* s = ahead.ahead_of(m, palette);
      if (s && keys == &cut) shown.push_back({now, *s});
      return now + 345'678'901;
    });
    table.clear();
    try {
      game_body(ctx);
    } catch (const RunEnded&) {
    }
  }
  EXPECT_EQ(ahead.begun(), 1u);
  ASSERT_GE(shown.size(), 10u);
  for (const auto& [at, screen] : shown)
    EXPECT_TRUE(screen == headless_screen(cut, font, frame_time_ns(frames_passed(at) + 1)))
        << at << " ns";
}

namespace {

constexpr ProgramInfo GAME_INFO = {"game", "", true, false, nullptr};
constexpr std::uint64_t S = 1'000'000'000;

// The golden game's keys in the window, at fifty times the pace, going back with F8 at 20 s;
// `more` are further options. The trace it writes.
std::string window_trace(const std::vector<std::string>& more) {
  const std::string trace = temp_path("run-ahead.jsonl");
  std::vector<std::string> args = {"game",   "--speed", "50",           "--scale", "1",
                                   "--keys", PLAYED,    "--stop-after", "25",      "--scores",
                                   "none",   "--trace", trace};
  args.insert(args.end(), more.begin(), more.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int status = run_program(int(args.size()), argv.data(), GAME_INFO, [](RunContext& ctx) {
    // Only the window's own run presses the key: the run ahead only plays.
    if (dynamic_cast<WindowMachine*>(&ctx.machine) && !ctx.resumed)
      ctx.machine.add_clock_hook(20 * S, [&ctx](std::uint64_t) {
        // A copy of the run put back keeps its hooks: the key is pressed once all the same.
        if (!ctx.resumed) push_events({key_down(SDLK_F8, SDL_GetScancodeFromKey(SDLK_F8))});
        return Machine::NEVER;
      });
    game_body(ctx);
  });
  EXPECT_EQ(status, 0);
  return read_text_file(trace);
}

}  // namespace

// The window's run, what it traces, is the same with the run shown ahead, also across going
// back (the run ahead then begins again).
TEST_F(WindowTest, RunAheadLeavesTheWindowsRunAsItWas) {
  const std::string plain = window_trace({});
  EXPECT_FALSE(plain.empty());
  EXPECT_EQ(window_trace({"--run-ahead", "2"}), plain);
}
