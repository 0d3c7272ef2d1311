// SPDX-License-Identifier: MIT
#include "server/replay.h"

#include <charconv>
#include <memory>

#include "core/game/game.h"
#include "core/pc/key_script.h"
#include "core/pc/trace_digest.h"
#include "core/pc/trace_writer.h"
#include "frontends/headless/headless_machine.h"
#include "run/nettle_sha256.h"
#include "run/score_submission.h"

namespace {

// Why a replay stopped before its game's end.
enum class Cut { none, emulated, host, keys_used_up, game_not_reached };

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool valid_utf8(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  for (std::size_t i = 0; i < s.size();) {
    const unsigned c = byte(i);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int more = 0;
    unsigned low = 0x80, high = 0xBF;  // the range of the byte after the first
    if (c >= 0xC2 && c <= 0xDF)
      more = 1;
    else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else
      return false;
    if (i + std::size_t(more) >= s.size()) return false;
    if (byte(i + 1) < low || byte(i + 1) > high) return false;
    for (int k = 2; k <= more; ++k)
      if ((byte(i + std::size_t(k)) & 0xC0) != 0x80) return false;
    i += std::size_t(more) + 1;
  }
  return true;
}

std::string seconds_text(std::uint64_t ns) { return format_seconds(ns) + " s"; }

// How a sentence names the game verified: a first game as it always was.
std::string the_game(int game) { return game == 1 ? "the game" : "game " + std::to_string(game); }

// The largest game number read: beyond it no run of the emulated-time bound could go.
constexpr int MAX_GAME = 1'000'000;

}  // namespace

std::string verified_version() { return COIL_VERSION; }

int recorded_game(const std::vector<std::string>& comments, std::string& why) {
  int game = 1;
  for (const std::string& c : comments) {
    if (c.rfind(GAME_COMMENT, 0) != 0) continue;
    const std::string_view n = std::string_view(c).substr(GAME_COMMENT.size());
    // Only "game DIGITS" names a game; another form is a comment like any other.
    if (n.empty() || n.find_first_not_of("0123456789") != std::string_view::npos) continue;
    int number = 0;
    const auto [end, error] = std::from_chars(n.data(), n.data() + n.size(), number);
    if (error != std::errc{} || end != n.data() + n.size() || number < 1 || number > MAX_GAME) {
      why = "the recording names game " + std::string(n) + "; a run's games count from 1 to " +
            std::to_string(MAX_GAME);
      return 0;
    }
    game = number;
  }
  return game;
}

std::optional<KeyScript> read_recording(std::string_view text, const ReplayLimits& limits,
                                        std::string& why) {
  if (text.size() > limits.max_bytes) {
    why = "the recording is larger than " + std::to_string(limits.max_bytes) + " bytes";
    return std::nullopt;
  }
  if (text.find('\0') != std::string_view::npos || !valid_utf8(text)) {
    why = "the recording is not UTF-8 text";
    return std::nullopt;
  }
  std::string error;
  auto script = parse_key_script(text, error);
  if (!script) {
    why = "the recording is no key script: " + error;
    return std::nullopt;
  }
  if (script->version.empty()) {
    why = "the recording names no program version; this server verifies version " +
          verified_version();
    return std::nullopt;
  }
  if (script->version != verified_version()) {
    why = "the recording was made by version " + script->version +
          "; this server verifies version " + verified_version();
    return std::nullopt;
  }
  if (!script->seed) {
    why = "the recording names no seed";
    return std::nullopt;
  }
  if (recorded_game(script->comments, why) == 0) return std::nullopt;
  return script;
}

std::optional<FinishedGame> verify_recording(std::string_view text, const Font& font,
                                             const ReplayLimits& limits, std::string& why) {
  auto script = read_recording(text, limits, why);
  if (!script) return std::nullopt;
  // The recording's own end: the game must be over by then.
  const std::uint64_t recorded_end =
      script->end_ns.value_or(script->keys.empty() ? 0 : script->keys.back().t_ns);

  HeadlessMachine m(std::move(script->keys), limits.max_emulated_ns, false);
  m.set_font(font);
  m.set_tick_base(*script->seed);
  TraceDigest digest{nettle_sha256()};  // on the CPU's SHA instructions: most of the time
  TraceWriter trace;
  trace.set_digest(&digest);
  Game g(m);
  g.trace = &trace;
  StartingTable keeper(recorded_high_scores(script->comments, "game"));
  g.score_keeper = &keeper;

  // The host's clock is looked at every emulated second.
  const auto host_deadline = std::chrono::steady_clock::now() + limits.max_host;
  Cut cut = Cut::none;
  constexpr std::uint64_t LOOK_NS = 1'000'000'000;
  m.add_clock_hook(LOOK_NS, [&](std::uint64_t now) -> std::uint64_t {
    if (std::chrono::steady_clock::now() > host_deadline) {
      cut = Cut::host;
      throw RunEnded{1};
    }
    return now + LOOK_NS;
  });

  // The game's entry and mode loop (game_main) up to the end of the game named: the program's
  // start, the games before it and their initials and tables as they were played, with any
  // demonstrations between them, then that game, its initials and the table after it.
  GameState& s = g.state;
  FinishedGame done;
  done.seed = *script->seed;
  done.game = recorded_game(script->comments, why);
  // A later game must have begun by the recording's end; demonstrations that follow a game
  // played without a key would otherwise run on to the emulated-time bound.
  if (done.game > 1)
    m.add_clock_hook(recorded_end, [&](std::uint64_t) -> std::uint64_t {
      if (g.player_games < std::uint32_t(done.game)) {
        cut = Cut::game_not_reached;
        throw RunEnded{1};
      }
      return Machine::NEVER;
    });
  bool left_with_n = false, over = false;
  try {
    while (key_waiting(g.m)) read_key(g.m);
    s.sound_on = 1;
    s.first_start = 1;
    s.attract_interrupted = 0;
    s.attract_mode = 0;
    while (!over && !left_with_n) {
      start_game(g);
      // "n" leaves the player's game for a new one; in a demonstration it is a key like any.
      while (g.serpents.serpent_want_dir[0] != 'n') {
        game_tick(g);
        if (s.game_ended != 1) continue;
        if (s.attract_mode == 0 && g.player_games == std::uint32_t(done.game)) {
          over = true;
          break;
        }
        if (s.attract_mode == 0) enter_high_score(g);
        if (s.attract_interrupted == 1 || s.player_pressed_key == 1) {
          s.attract_interrupted = 0;
          s.attract_mode = 0;
        } else {
          s.attract_mode = 1;
        }
        start_game(g);
      }
      if (!over && g.player_games == std::uint32_t(done.game)) left_with_n = true;
    }
    if (over) {
      done.over_ns = m.now_ns();
      done.score = std::int64_t(s.score_ten_thousands) * 10000 + s.score_units;
      done.level = s.level() + 1;
      const int place = high_score_place(g.scores, s.score_ten_thousands, s.score_units);
      enter_high_score(g);
      if (place >= 0) {
        done.entered_table = true;
        for (std::uint8_t c : g.scores.high_scores[place].hs_initials)
          if (c != 0)
            done.initials.push_back(char(c));
          else
            break;
      }
    }
  } catch (const RunEnded&) {
    if (cut == Cut::none)
      cut = m.now_ns() >= limits.max_emulated_ns ? Cut::emulated : Cut::keys_used_up;
  }
  done.length_ns = m.now_ns();
  trace.flush();
  switch (cut) {
    case Cut::host:
      why = "the replay took longer than " + std::to_string(limits.max_host.count()) +
            " ms of the server's time";
      return std::nullopt;
    case Cut::emulated:
      why = "the game does not end within " + seconds_text(limits.max_emulated_ns) + " of play";
      return std::nullopt;
    case Cut::keys_used_up:
      why = "the game waits for a key after the recording's last one, at " +
            seconds_text(m.now_ns()) + " (paused?), and never ends";
      return std::nullopt;
    case Cut::game_not_reached:
      why = "the recording names game " + std::to_string(done.game) + ", but its run starts " +
            std::to_string(g.player_games) + " game" + (g.player_games == 1 ? "" : "s") +
            " by the recording's end at " + seconds_text(recorded_end);
      return std::nullopt;
    case Cut::none: break;
  }
  if (left_with_n) {
    why = the_game(done.game) + " was left with 'n' at " + seconds_text(m.now_ns()) +
          ", before its end";
    return std::nullopt;
  }
  if (done.length_ns > recorded_end) {
    why = "the recording ends at " + seconds_text(recorded_end) + ", before its game does (at " +
          seconds_text(done.length_ns) + ", after the initials and the table)";
    return std::nullopt;
  }
  for (char c : done.initials)
    if (c < 0x20 || c > 0x7E) {
      why = "the initials hold a byte that is no printable character";
      return std::nullopt;
    }
  done.trace_sha256 = digest.hex();
  return done;
}
