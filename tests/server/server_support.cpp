// SPDX-License-Identifier: MIT
#include "tests/server/server_support.h"

#include <stdexcept>

#include "core/pc/key_script.h"
#include "run/score_submission.h"
#include "server/replay.h"
#include "tests/support/test_support.h"

// Makes recordings of finished games out of the golden keys, and serves the score service on a
// thread of the test's process. Recordings are edited as text: the old end is cut off, keys are
// added, and a later end is put back. Where added keys depend on when a game is over, the
// recording so far is replayed to find out, and a replay that fails throws with its reason. The
// font those replays and the service share is parsed on first use and kept.
const Font& test_font() {
  static const Font font = [] {
    std::string error;
    auto f = parse_font(console_font_bytes(), "the console font", error);
    if (!f) throw std::runtime_error(error);
    return *f;
  }();
  return font;
}

std::string with_version(const std::string& recording) {
  const auto seed = recording.find("# seed ");
  const auto eol = recording.find('\n', seed);
  std::string out(recording, 0, eol + 1);
  out.append("# version ").append(verified_version()).append("\n");
  out.append(recording, eol + 1);
  return out;
}

std::string finished_played_game() {
  std::string keys = read_text_file(COIL_TEST_DATA "/golden/played.keys");
  // The golden recording's own end is dropped so that the later one leaves time for the initials.
  keys.resize(keys.find("# end"));
  std::string out = with_version(keys);
  out.append("# end 2000.000000000\n");
  return out;
}

std::string with_initials(const std::string& recording, const std::string& initials) {
  std::string error;
  auto game = verify_recording(recording, test_font(), ReplayLimits{}, error);
  if (!game) throw std::runtime_error(error);
  // The prompt comes a little after the game over and waits some seconds for them.
  std::string keys = recording.substr(0, recording.find("# end"));
  // "ABC" is typed 5.0, 5.2 and 5.4 seconds after the game is over.
  std::uint64_t t = game->over_ns + 5'000'000'000ULL;
  for (char c : initials) {
    keys += format_seconds(t) + " " + key_name(std::uint8_t(c)) + "\n";
    t += 200'000'000;
  }
  return keys + "# end 2000.000000000\n";
}

std::string naming_game(const std::string& recording, int game) {
  // Needs a recording that already has its version line, as with_version() gives it.
  const auto version = recording.find("# version ");
  const auto eol = recording.find('\n', version);
  return recording.substr(0, eol + 1) + "# " + std::string(GAME_COMMENT) + std::to_string(game) +
         "\n" + recording.substr(eol + 1);
}

namespace {

// The end of the game `recording` names.
FinishedGame verified(const std::string& recording) {
  std::string error;
  auto game = verify_recording(recording, test_font(), ReplayLimits{}, error);
  if (!game) throw std::runtime_error(error);
  return *game;
}

// `recording` without its end and its game comment.
std::string keys_of(const std::string& recording) {
  std::string keys = recording.substr(0, recording.find("# end"));
  // An old game comment has to go before naming_game() adds another; the + 1 takes its newline
  // along.
  if (auto at = keys.find("# " + std::string(GAME_COMMENT)); at != std::string::npos)
    keys.erase(at, keys.find('\n', at) + 1 - at);
  return keys;
}

}  // namespace

std::string three_games() {
  // Built once and kept, since every step below replays the run from its start.
  static const std::string run = [] {
    constexpr std::uint64_t S = 1'000'000'000;
    const std::string end = "# end 2000.000000000\n";
    // The second game is played without a key: it scores a little, and demonstrations follow.
    const std::string two = with_initials(finished_played_game(), "ABC");
    // Naming game 2 makes the replay report that game's end, so "XY" is timed from there and not
    // from the first game.
    const std::string second = with_initials(naming_game(keys_of(two) + end, 2), "XY");
    // A key ends the first demonstration; the third game is played with the first ten
    // seconds of the golden game's keys.
    std::string keys = keys_of(second);
    const std::uint64_t interrupt = verified(naming_game(second, 2)).length_ns + 8 * S;
    keys += format_seconds(interrupt) + " l\n";
    std::string error;
    auto golden = parse_key_script(read_text_file(COIL_TEST_DATA "/golden/played.keys"), error);
    if (!golden) throw std::runtime_error(error);
    // The golden keys are shifted as a block: the first lands 10 seconds after the interrupting
    // key, and one 3 seconds later lands at 13.
    const std::uint64_t from = golden->keys.front().t_ns;
    for (const ScriptedKey& k : golden->keys) {
      if (k.t_ns > from + 10 * S) break;
      keys += format_seconds(k.t_ns - from + interrupt + 10 * S) + " " +
              key_name(std::uint8_t(k.key)) + "\n";
    }
    return keys_of(with_initials(naming_game(keys + end, 3), "Z")) + end;
  }();
  return run;
}

ServiceOnThread::ServiceOnThread(ScoreDb& db, const ServiceConfig& config)
    : service_(std::make_unique<ScoreService>(db, test_font(), config)) {
  port_ = service_->bind("127.0.0.1", 0);
  if (port_ <= 0) {
    port_ = 0;
    return;
  }
  thread_ = std::thread([this] { service_->serve(); });
  // Waits until the service answers, for at most 200 tries, so that a test's first request finds
  // it serving.
  for (int i = 0; i < 200 && !client().Get("/healthz"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

ServiceOnThread::~ServiceOnThread() {
  // There is no thread when bind() failed. Otherwise stop() must come before join(), which waits
  // for serve() to return.
  if (!thread_.joinable()) return;
  service_->stop();
  thread_.join();
}

httplib::Client ServiceOnThread::client() const {
  httplib::Client c("127.0.0.1", port_);
  c.set_read_timeout(30, 0);
  return c;
}
