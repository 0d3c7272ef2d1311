// SPDX-License-Identifier: MIT
// The web page's program, put together from the run's own pieces as the native mains are: the
// options, the key script and the seed as natively, the two programs' bodies, going back (F5,
// F8, F9) with its saves in the browser's storage, and the page's machine. It plays the title,
// then the game in the same canvas; or, in the page's headless mode, it runs one program as the
// native --headless does and reports the screen memory and the trace's digest to the page.
// Served by the score server, it plays a run's recording (--keys --continue --watch) and sends
// the recording of a finished game to its own site, as --scores-server does natively.
// Built only by frontends/web/CMakeLists.txt.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/pc/font.h"
#include "core/pc/key_script.h"
#include "core/pc/text.h"
#include "core/pc/trace_digest.h"
#include "core/pc/trace_writer.h"
#include "frontends/headless/headless_machine.h"
#include "frontends/web/high_score_store.h"
#include "frontends/web/page_storage.h"
#include "frontends/web/web_machine.h"
#include "run/bodies.h"
#include "run/files.h"
#include "run/going_back.h"
#include "run/nettle_sha256.h"
#include "run/options.h"
#include "run/run_start.h"
#include "run/save_state.h"
#include "run/score_submission.h"

// The page has no Nettle: going back's digest runs on the core's own SHA-256, as the report's.
std::unique_ptr<Sha256Stream> nettle_sha256() { return own_sha256(); }

// The page is no folder: the game the title starts is the same page.
std::string own_directory(const char*, const char*) { return {}; }

namespace {

// Packed into the page by scripts/web.
constexpr const char* FONT_PATH = "/font.psf";

constexpr ProgramInfo GAME_INFO = {"game", "Coilrunner in a web page.", true, false, nullptr};
constexpr ProgramInfo TITLE_INFO = {"title", "Coilrunner title in a web page.", false, true,
                                    nullptr};

EM_JS(void, page_report, (const std::uint8_t* screen, const char* digest, int status),
      { CoilPage.report(screen, UTF8ToString(digest), status); });
EM_JS(void, page_fail, (const char* message), { CoilPage.fail(UTF8ToString(message)); });
EM_JS(void, page_status, (const char* text), { CoilPage.message(UTF8ToString(text)); });
EM_JS(void, page_submit, (const char* recording), { CoilPage.submit(UTF8ToString(recording)); });
EM_JS(int, page_take_answer, (char* body, int size), { return CoilPage.takeAnswer(body, size); });
EM_JS(int, page_submissions_going, (), { return CoilPage.submissionsGoing(); });

// A run that cannot start, with why.
struct Refusal {
  std::string message;
};

// The font packed into the page, unpacked already: its bytes go straight to the parser.
Font packed_font() {
  std::string bytes, error;
  if (read_small_file(FONT_PATH, bytes, error) != ReadResult::ok)
    throw Refusal{error.empty() ? std::string(FONT_PATH) + ": missing from the page" : error};
  auto font =
      parse_font(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                 FONT_PATH, error);
  if (!font) throw Refusal{error};
  return std::move(*font);
}

Options page_options(const std::vector<const char*>& argv, const ProgramInfo& info) {
  Options o;
  std::string error;
  if (!parse_options(int(argv.size()), argv.data(), info, o, error)) throw Refusal{error};
  return o;
}

// The saves in the browser's storage, one key each, named as the saves folder names its files:
// the newest is found by its name's time.
class StoredSaves final : public SaveShelf {
 public:
  bool keep(const std::tm& local, const std::string& text, std::string& name,
            std::string& error) override {
    const std::vector<std::string> taken = stored_keys(PREFIX);
    for (int attempt = 1; attempt <= MAX_SAVE_ATTEMPTS; ++attempt) {
      name = save_name(local, attempt);
      if (std::find(taken.begin(), taken.end(), name) != taken.end()) continue;
      if (store_text(PREFIX + name, text)) return true;
      error = "the browser's storage refused it (off, or full)";
      return false;
    }
    error = "no free name for " + save_name(local, 1) + " in the browser's storage";
    return false;
  }

  bool newest(std::string& name, std::string& text, std::string& error) override {
    long long best = -1;
    name.clear();
    for (const std::string& key : stored_keys(PREFIX))
      if (long long order = save_order(key); order > best) {
        best = order;
        name = key;
      }
    if (name.empty()) return true;
    auto stored = stored_text(PREFIX + name);
    if (!stored) error = "gone from the browser's storage";
    // The same limit as for a save file.
    else if (stored->size() > MAX_KEY_SCRIPT_BYTES)
      error = "too large";
    else
      text = std::move(*stored);
    return error.empty();
  }

 private:
  static constexpr const char* PREFIX = "coilrunner-save/";
};

// --- The score server ---
// The page posts a recording to its own site only when that site is a score server (it
// answers ../api/v1/config); the program never waits for it. The answers are said on the
// status line, as the window says them over the picture; a failure also in the console.

// What came back since the last look: an answer's status and body (status 0: no answer, the
// body says why).
void say_answers() {
  std::array<char, 4096> body{};
  for (int status; (status = page_take_answer(body.data(), int(body.size()))) >= 0;) {
    std::string why = printable(body.data());
    auto rank = status == 0 ? std::nullopt : rank_of_answer(status, body.data(), why);
    if (rank) {
      page_status(rank->c_str());
      continue;
    }
    const std::string line = "score server: " + why;
    say("coilrunner", line);
    page_status(line.c_str());
  }
}

// A headless run waits up to `seconds` at its end for its submissions, as natively.
void finish_submissions(int seconds) {
  for (int waited_ms = 0; page_submissions_going() > 0 && waited_ms < seconds * 1000;
       waited_ms += 100)
    emscripten_sleep(100);
  say_answers();
  if (page_submissions_going() == 0) return;
  const std::string line = "score server: no answer within " + std::to_string(seconds) + " s";
  say("coilrunner", line);
  page_status(line.c_str());
}

// Every game of the run that entered the table goes to the page's own site, naming which game
// it is, by the native game's rules (sends_finished_game).
void submit_finished_games(RunContext& ctx, const GoingBack& back, WebMachine* web) {
  ctx.game_finished = [&ctx, &back](bool entered, int game) {
    const Machine& m = ctx.machine;
    if (!sends_finished_game(ctx.options, m, ctx.resumed, entered)) return;
    page_submit(finished_recording(GAME_INFO.name, back.seed, back.start_comments, m.key_log(),
                                   m.now_ns(), game)
                    .c_str());
  };
  if (web) web->on_rest = say_answers;
}

// How a program's run in the page ended, and what it leaves in screen memory for the report
// or for the game the title starts.
struct Ended {
  int status = 0;
  std::optional<StartProgram> next;
  std::array<std::uint8_t, SCREEN_BYTES> screen{};
  int palette = 0;
  std::string digest;  // of the trace, headless
};

// F5 saves, F9 loads the newest save, F8 takes back five seconds, as in the window.
void let_the_player_go_back(WebMachine& web, GoingBack& back) {
  auto tell = [&web](const std::string& line, const std::string& message) {
    if (!line.empty()) say("coilrunner", line);
    web.show_message(message);
  };
  back.set_player(std::make_unique<StoredSaves>(), tell, {});
  web.on_going_back = [&web, &back](GoingBackKey key) {
    if (key == GoingBackKey::save)
      back.save_now(web);
    else if (key == GoingBackKey::rewind)
      back.rewind(web);
    else
      back.load_newest(web);
  };
}

// One program, from its options to the end of its run; again from its start each time the
// player goes back. `handed` is what it finds in screen memory at start (the title's last
// picture, for the game the title started).
Ended run_in_page(const ProgramInfo& info, Options& o, const Ended* handed, const Font& font) {
  std::string error;
  KeyScript script;
  if (!read_script(o, script, error)) throw Refusal{error};
  const std::uint64_t play_on_ns = recording_end_ns(script);
  std::unique_ptr<Machine> machine;
  WebMachine* web = nullptr;
  if (o.headless) {
    machine =
        std::make_unique<HeadlessMachine>(std::move(script.keys), o.stop_after_ns, o.strict_keys);
  } else {
    auto w = std::make_unique<WebMachine>(o.speed, o.strict_keys, std::move(script.keys));
    web = w.get();
    machine = std::move(w);
  }
  Machine& m = *machine;
  // Going back outlives the trace that feeds its digest.
  GoingBack back;
  back.seed = choose_seed(o, script);
  // The trace goes only into its digest, never kept, as a save state's does: headless for the
  // report, in play for F5.
  TraceDigest digest;
  TraceWriter trace;
  if (info.has_trace && web) back.attach_digest(trace, true);
  if (info.has_trace && !web) trace.set_digest(&digest);
  m.set_font(font);
  m.set_tick_base(back.seed);
  if (handed) m.load_screen(handed->screen, handed->palette);
  if (!back.start(m, o, error)) throw Refusal{error};

  RunContext ctx{m, o, info.has_trace ? &trace : nullptr, info.name, &script.comments};
  ctx.start_comments = &back.start_comments;
  HighScoreStore store;
  if (info.has_trace) submit_finished_games(ctx, back, web);
  if (web) {
    ctx.score_keeper = &store;
    let_the_player_go_back(*web, back);
  }
  // A recording watched at its pace (?run=ID), then the player plays on.
  if (web && o.play_on) {
    ctx.resumed = true;
    if (o.watch) web->watch_next_replay();
    m.replay_until(play_on_ns);
  }
  const auto body = info.has_trace ? game_body : title_body;
  std::vector<std::string> resumed_comments;
  Ended out;
  for (bool again = true; again;) {
    again = false;
    try {
      body(ctx);
    } catch (const RunEnded& end) {
      out.status = end.status;
    } catch (const StartProgram& start) {
      out.next = start;
    } catch (const GoBack& to) {
      // The program starts again and replays its keys up to the moment it goes back to.
      back.restart(m, to, ctx.trace);
      if (handed) m.load_screen(handed->screen, handed->palette);
      resumed_comments = to.comments;
      ctx.script_comments = &resumed_comments;
      ctx.resumed = true;
      again = true;
    }
  }
  trace.close();
  out.digest = digest.hex();
  out.screen = m.screen();
  out.palette = m.palette();
  return out;
}

int fail(const std::string& message) {
  say("coilrunner", message);
  page_fail(message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool game = argc > 0 && std::string(argv[0]) == "game";
  try {
    Options o =
        page_options(std::vector<const char*>(argv, argv + argc), game ? GAME_INFO : TITLE_INFO);
    const Font font = packed_font();
    Ended run = run_in_page(game ? GAME_INFO : TITLE_INFO, o, nullptr, font);
    // The title started the game: it runs on with what the title passed on, in the same page.
    while (run.next) {
      std::vector<const char*> args = {"game"};
      for (const std::string& a : run.next->args) args.push_back(a.c_str());
      Options go = page_options(args, GAME_INFO);
      const Ended handed = std::move(run);
      run = run_in_page(GAME_INFO, go, &handed, font);
    }
    if (o.headless) {
      finish_submissions(5);
      show_screen(run.screen, run.palette);
      page_report(run.screen.data(), run.digest.c_str(), run.status);
    }
    return run.status;
  } catch (const Refusal& refused) {
    return fail(refused.message);
  }
}
