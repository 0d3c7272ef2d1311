// SPDX-License-Identifier: MIT
// The web page's program: the title, then on a key the game in the same canvas; or, in the
// page's headless mode, one program run as the native --headless runs it, with the screen
// memory and the trace's digest reported to the page.
#include <emscripten.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/font.h"
#include "platform/headless/headless_machine.h"
#include "platform/key_script.h"
#include "platform/options.h"
#include "platform/run.h"
#include "platform/trace_writer.h"
#include "platform/web/high_score_store.h"
#include "platform/web/sha256.h"
#include "platform/web/web_machine.h"
#include "title/title.h"

namespace {

// Packed into the page by scripts/web.
constexpr const char* FONT_PATH = "/font.psf";

constexpr ProgramInfo GAME_INFO = {"game", "Coilrunner in a web page.", true, false, nullptr};
constexpr ProgramInfo TITLE_INFO = {"title", "Coilrunner title in a web page.", false, true,
                                    nullptr};

EM_JS(void, page_report, (const std::uint8_t* screen, const char* digest, int status),
      { CoilPage.report(screen, UTF8ToString(digest), status); });
EM_JS(void, page_fail, (const char* message), { CoilPage.fail(UTF8ToString(message)); });

// The firmware's tick counter: ticks since midnight, 1 193 182 / 65 536 a second.
std::uint16_t real_clock_ticks() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
  return std::uint16_t(double(seconds) * 1193182.0 / 65536.0);
}

int fail(const std::string& message) {
  std::fprintf(stderr, "coilrunner: %s\n", message.c_str());
  page_fail(message.c_str());
  return 2;
}

// The trace goes through SHA-256 as it is written, never kept.
std::FILE* digest_stream(Sha256& digest) {
  cookie_io_functions_t io{};
  io.write = [](void* cookie, const char* buf, std::size_t size) -> ssize_t {
    static_cast<Sha256*>(cookie)->add(std::string_view(buf, size));
    return ssize_t(size);
  };
  return fopencookie(&digest, "w", io);
}

struct HeadlessRun {
  std::array<std::uint8_t, SCREEN_BYTES> screen{};
  std::string digest;
  int status = 0;
};

// One program headless, as the native --headless runs it. `screen` is what the program finds
// in screen memory at start (the title's last picture for a game it started).
HeadlessRun run_headless(const std::string& program, Options o,
                         const std::array<std::uint8_t, SCREEN_BYTES>& screen, const Font& font) {
  HeadlessRun out;
  KeyScript script;
  if (!o.keys.empty()) {
    std::ifstream in(o.keys, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto parsed = parse_key_script(text, error);
    if (!parsed) throw std::runtime_error("key script: " + error);
    script = std::move(*parsed);
  }
  HeadlessMachine m(std::move(script.keys), o.stop_after_ns, o.strict_keys);
  m.set_font(font);
  m.set_tick_base(o.seed ? *o.seed : script.seed ? *script.seed : real_clock_ticks());
  for (int i = 0; i < SCREEN_BYTES; ++i) m.vram(unsigned(i)) = screen[std::size_t(i)];

  Sha256 digest;
  std::optional<TraceWriter> trace;
  if (program == "game") trace.emplace(digest_stream(digest));
  std::optional<StartProgram> next;
  try {
    if (program == "game") {
      auto g = std::make_unique<Game>(m);
      g->trace = &*trace;
      game_main(*g);
    } else {
      auto t = std::make_unique<Title>(m);
      t->options = &o;
      title_main(*t);
    }
  } catch (const RunEnded& end) {
    out.status = end.status;
  } catch (const StartProgram& start) {
    next = start;
  }
  if (trace) trace->close();
  out.digest = digest.hex();
  out.screen = m.screen();
  if (!next) return out;

  // The title started the game: it runs on with what the title passed on.
  std::vector<const char*> argv = {"game"};
  for (const std::string& a : next->args) argv.push_back(a.c_str());
  Options go;
  std::string error;
  if (!parse_options(int(argv.size()), argv.data(), GAME_INFO, go, error))
    throw std::runtime_error(error);
  return run_headless("game", go, out.screen, font);
}

// Playing: the title, then the game on the same machine, so the game finds the title's
// picture in screen memory until it sets up the display.
[[noreturn]] void play(const std::string& program, const Options& o, const Font& font) {
  WebMachine m(o.speed, o.strict_keys);
  m.set_font(font);
  m.set_tick_base(o.seed ? *o.seed : real_clock_ticks());
  if (program == "title") {
    auto t = std::make_unique<Title>(m);
    t->options = &o;
    try {
      title_main(*t);
    } catch (const StartProgram&) {
    }
  }
  auto g = std::make_unique<Game>(m);
  HighScoreStore store(*g);
  m.on_rest = [&] { store.keep(); };
  game_main(*g);
  for (;;) emscripten_sleep(1000);  // the game never returns
}

}  // namespace

// Title starts the game beside it; in the page that is the same page.
std::string own_directory(const char*) { return "."; }

int main(int argc, char** argv) {
  std::string program = argc > 0 && std::string(argv[0]) == "game" ? "game" : "title";
  const ProgramInfo& info = program == "game" ? GAME_INFO : TITLE_INFO;
  Options o;
  std::string error;
  if (!parse_options(argc, argv, info, o, error)) return fail(error);
  auto font = load_font(FONT_PATH, error);
  if (!font) return fail(error);
  if (!o.headless) play(program, o, *font);
  try {
    std::array<std::uint8_t, SCREEN_BYTES> blank{};
    HeadlessRun run = run_headless(program, o, blank, *font);
    page_report(run.screen.data(), run.digest.c_str(), run.status);
    return run.status;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}
