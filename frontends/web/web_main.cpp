// SPDX-License-Identifier: MIT
// The web page's program: the title, then on a key the game in the same canvas; or, in the
// page's headless mode, one program run as the native --headless runs it, with the screen
// memory and the trace's digest reported to the page.
#include <emscripten.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/game/game.h"
#include "core/pc/font.h"
#include "core/pc/key_script.h"
#include "core/pc/trace_digest.h"
#include "core/pc/trace_writer.h"
#include "core/title/title.h"
#include "frontends/headless/headless_machine.h"
#include "frontends/web/high_score_store.h"
#include "frontends/web/web_machine.h"
#include "run/files.h"
#include "run/options.h"
#include "run/recording.h"

namespace {

// Packed into the page by scripts/web.
constexpr const char* FONT_PATH = "/font.psf";

constexpr ProgramInfo GAME_INFO = {"game", "Coilrunner in a web page.", true, false, nullptr};
constexpr ProgramInfo TITLE_INFO = {"title", "Coilrunner title in a web page.", false, true,
                                    nullptr};

EM_JS(void, page_report, (const std::uint8_t* screen, const char* digest, int status),
      { CoilPage.report(screen, UTF8ToString(digest), status); });
EM_JS(void, page_fail, (const char* message), { CoilPage.fail(UTF8ToString(message)); });

// The font packed into the page, unpacked already: its bytes go straight to the parser.
std::optional<Font> packed_font(std::string& error) {
  std::string bytes;
  if (read_small_file(FONT_PATH, bytes, error) != ReadResult::ok) {
    if (error.empty()) error = std::string(FONT_PATH) + ": missing from the page";
    return std::nullopt;
  }
  return parse_font(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                    FONT_PATH, error);
}

int fail(const std::string& message) {
  std::fprintf(stderr, "coilrunner: %s\n", message.c_str());
  page_fail(message.c_str());
  return 2;
}

// What the title hands the game; in the page the game is the same page.
void pass_on(Title& t, const Options& o) {
  t.game_args = passed_on_options(o);
  t.headless = o.headless;
  t.stop_after_ns = o.stop_after_ns;
}

struct HeadlessRun {
  std::array<std::uint8_t, SCREEN_BYTES> screen{};
  int palette = 0;
  std::string digest;
  int status = 0;
};

// One program headless, as the native --headless runs it. `handed` is what the program finds
// in screen memory at start (the title's last picture for a game it started).
HeadlessRun run_headless(const std::string& program, Options o, const HeadlessRun& handed,
                         const Font& font) {
  HeadlessRun out;
  KeyScript script;
  if (!o.keys.empty()) {
    std::string error;
    auto text = read_key_script(o.keys, error);
    if (!text) throw std::runtime_error(error);
    auto parsed = parse_key_script(*text, error);
    if (!parsed) throw std::runtime_error("key script: " + error);
    script = std::move(*parsed);
    // A recording ends where the recorded run ended, as the native headless replay does.
    if (!o.stop_after_ns) o.stop_after_ns = script.end_ns;
  }
  HeadlessMachine m(std::move(script.keys), o.stop_after_ns, o.strict_keys);
  m.set_font(font);
  m.set_tick_base(o.seed ? *o.seed : script.seed ? *script.seed : real_clock_ticks());
  m.load_screen(handed.screen, handed.palette);

  // The trace goes only into its digest, never kept, as a save state's does.
  TraceDigest digest;
  TraceWriter trace;
  trace.set_digest(&digest);
  std::optional<StartProgram> next;
  try {
    if (program == "game") {
      auto g = std::make_unique<Game>(m);
      g->trace = &trace;
      // A replay starts from the table its recording started from; nothing is kept.
      StartingTable scores(recorded_high_scores(script.comments, "game"));
      g->score_keeper = &scores;
      game_main(*g);
    } else {
      auto t = std::make_unique<Title>(m);
      pass_on(*t, o);
      title_main(*t);
    }
  } catch (const RunEnded& end) {
    out.status = end.status;
  } catch (const StartProgram& start) {
    next = start;
  }
  trace.close();
  out.digest = digest.hex();
  out.screen = m.screen();
  out.palette = m.palette();
  if (!next) return out;

  // The title started the game: it runs on with what the title passed on.
  std::vector<const char*> argv = {"game"};
  for (const std::string& a : next->args) argv.push_back(a.c_str());
  Options go;
  std::string error;
  if (!parse_options(int(argv.size()), argv.data(), GAME_INFO, go, error))
    throw std::runtime_error(error);
  return run_headless("game", go, out, font);
}

// Playing: the title, then the game on the same machine, so the game finds the title's
// picture in screen memory until it sets up the display.
[[noreturn]] void play(const std::string& program, const Options& o, const Font& font) {
  WebMachine m(o.speed, o.strict_keys);
  m.set_font(font);
  m.set_tick_base(o.seed ? *o.seed : real_clock_ticks());
  if (program == "title") {
    auto t = std::make_unique<Title>(m);
    pass_on(*t, o);
    try {
      title_main(*t);
    } catch (const StartProgram&) {
    }
  }
  auto g = std::make_unique<Game>(m);
  HighScoreStore store;
  g->score_keeper = &store;
  game_main(*g);
  for (;;) emscripten_sleep(1000);  // the game never returns
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = argc > 0 && std::string(argv[0]) == "game" ? "game" : "title";
  const ProgramInfo& info = program == "game" ? GAME_INFO : TITLE_INFO;
  Options o;
  std::string error;
  if (!parse_options(argc, argv, info, o, error)) return fail(error);
  auto font = packed_font(error);
  if (!font) return fail(error);
  if (!o.headless) play(program, o, *font);
  try {
    HeadlessRun run = run_headless(program, o, HeadlessRun{}, *font);
    page_report(run.screen.data(), run.digest.c_str(), run.status);
    return run.status;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}
