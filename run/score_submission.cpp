// SPDX-License-Identifier: MIT
#include "run/score_submission.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

#include "core/pc/machine.h"
#include "core/pc/text.h"
#include "run/options.h"
#include "run/recording.h"
#include "run/server_address.h"

#if COIL_HTTP_CLIENT
#include <httplib.h>
#endif

namespace {

// The whole number after "NAME": in a JSON object, if there is one.
std::optional<long> json_number(std::string_view body, std::string_view name) {
  // A plain search, not a parser: the first match anywhere in the body counts, and the colon must
  // follow the quote directly. `"rank": 12` gives 12.
  const std::string key = "\"" + std::string(name) + "\":";
  auto at = body.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  at += key.size();
  while (at < body.size() && body[at] == ' ') ++at;
  long n = 0;
  std::size_t digits = 0;
  for (; at < body.size() && body[at] >= '0' && body[at] <= '9' && digits < 12; ++at, ++digits)
    n = n * 10 + (body[at] - '0');
  // No digits means no number, as with a minus sign or a quote. The loop stops at 12 digits, and
  // such a number is refused rather than cut short, so 11 digits is the longest accepted.
  if (digits == 0 || digits == 12) return std::nullopt;
  return n;
}

// The string after "NAME": in a JSON object; escapes other than the plain ones become '?'.
std::optional<std::string> json_text(std::string_view body, std::string_view name) {
  const std::string key = "\"" + std::string(name) + "\":";
  auto at = body.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  at += key.size();
  while (at < body.size() && body[at] == ' ') ++at;
  if (at >= body.size() || body[at] != '"') return std::nullopt;
  std::string out;
  for (++at; at < body.size(); ++at) {
    char c = body[at];
    if (c == '"') return out;
    if (c == '\\' && at + 1 < body.size()) {
      c = body[++at];
      if (c == 'u') {
        at += 4;
        c = '?';
      } else if (c == 'n' || c == 't' || c == 'r') {
        c = ' ';
      }
    }
    out.push_back(c);
  }
  // The closing quote was never found, so a body cut off inside the string gives nothing rather
  // than a part.
  return std::nullopt;
}

}  // namespace

// The macro is used as a value here, so a build without the client must define it as 0, not leave
// it undefined.
bool can_submit_scores() { return COIL_HTTP_CLIENT != 0; }

// A run with --keys sends only when headless, and then only once the machine is no longer
// replaying. Resumed and loaded runs send nothing in either mode, nor does a game without a table
// entry.
bool sends_finished_game(const Options& o, const Machine& m, bool resumed, bool entered) {
  return entered && !resumed && !m.replaying() && o.load.empty() && (o.headless || o.keys.empty());
}

std::string finished_recording(const std::string& program, std::uint16_t seed,
                               const std::vector<std::string>& start_comments,
                               const std::vector<ScriptedKey>& keys, std::uint64_t end_ns,
                               int game) {
  // The result is itself a key script: comment lines first, then one line for each key, then the
  // end time, which lets a replay stop where the game did.
  std::string text;
  for (const std::string& line : recording_header(program, seed)) text += "# " + line + "\n";
  // A first game's recording stays what `--record` writes.
  if (game > 1) text += "# " + std::string(GAME_COMMENT) + std::to_string(game) + "\n";
  for (const std::string& line : start_comments) text += "# " + line + "\n";
  for (const ScriptedKey& k : keys)
    text += format_seconds(k.t_ns) + " " + key_name(std::uint8_t(k.key)) + "\n";
  return text + "# end " + format_seconds(end_ns) + "\n";
}

std::optional<std::string> rank_of_answer(int status, std::string_view body, std::string& why) {
  if (status == 200 || status == 201) {
    if (auto rank = json_number(body, "rank")) {
      std::string said = "Rank " + std::to_string(*rank);
      // The total is optional: "Rank 3 of 40" with it, "Rank 3" without.
      if (auto of = json_number(body, "total")) said += " of " + std::to_string(*of);
      return said;
    }
    why = "the server's answer holds no rank";
    return std::nullopt;
  }
  if (status == 202) {
    why = "the server has queued the game and not verified it yet";
    return std::nullopt;
  }
  why = "the server answered " + std::to_string(status);
  if (auto error = json_text(body, "error")) why += ": " + *error;
  // The message may hold the server's own text and is shown to the player, so it goes through
  // printable() as a whole.
  why = printable(why);
  return std::nullopt;
}

// Held by shared_ptr from the owner and from each thread, so it lives until the last of them is
// done. The mutex guards both the count and the answers.
struct ScoreSubmissions::Shared {
  std::mutex mutex;
  std::condition_variable done;
  int going = 0;
  std::vector<std::string> answers;
};

ScoreSubmissions::ScoreSubmissions(std::string url, std::string program)
    : url_(std::move(url)), program_(std::move(program)), shared_(std::make_shared<Shared>()) {}

// A submission still going when the run ends is left to its thread, which owns what it uses:
// the run never waits for the network unless it asked to (finish).
ScoreSubmissions::~ScoreSubmissions() = default;

namespace {

// One POST, on its own thread: the rank, or nothing with why.
std::optional<std::string> post_recording(const std::string& url, const std::string& recording,
                                          std::string& why) {
#if COIL_HTTP_CLIENT
  auto address = split_address(url, why);
  if (!address) return std::nullopt;
  httplib::Client client(address->scheme_host_port);
  // Post() blocks its thread, and these limits on connecting, reading and writing keep a silent
  // server from holding it forever.
  client.set_connection_timeout(3, 0);
  // The server waits up to 20 s for its check of the game.
  client.set_read_timeout(25, 0);
  client.set_write_timeout(10, 0);
  client.set_follow_location(false);  // an answer elsewhere is not followed
  client.set_keep_alive(false);
  auto res = client.Post(address->path, recording, "text/plain; charset=utf-8");
  // Empty only when no HTTP answer came; an error status is still an answer and goes to
  // rank_of_answer().
  if (!res) {
    why = "cannot reach the score server: " + httplib::to_string(res.error());
    return std::nullopt;
  }
  return rank_of_answer(res->status, res->body, why);
#else
  (void)url;
  (void)recording;
  why = "this build has no HTTP client";
  return std::nullopt;
#endif
}

}  // namespace

void ScoreSubmissions::submit(std::string recording) {
  {
    std::lock_guard lock(shared_->mutex);
    // Counted before the thread starts, so a finish() called right after submit() cannot see zero
    // and return early.
    ++shared_->going;
  }
  // Captures copies and no `this`, because the detached thread may outlive the object.
  std::thread([shared = shared_, url = url_, program = program_, recording = std::move(recording)] {
    std::string why;
    auto rank = post_recording(url, recording, why);
    if (!rank) say(program, "score server " + url + ": " + why);
    // Taken only now, so neither the request nor the message holds up answers(). The rank is
    // stored and the count lowered under one lock: when finish() sees zero, every rank is already
    // in.
    std::lock_guard lock(shared->mutex);
    if (rank) shared->answers.push_back(*rank);
    --shared->going;
    shared->done.notify_all();
  }).detach();
}

std::vector<std::string> ScoreSubmissions::answers() {
  std::lock_guard lock(shared_->mutex);
  // Empties the list, so each rank is handed out once.
  return std::exchange(shared_->answers, {});
}

void ScoreSubmissions::finish(int seconds) {
  std::unique_lock lock(shared_->mutex);
  // The wait gives up the mutex, which the threads need to report, and returns at once when
  // nothing is going. Running out of time cancels nothing; the threads carry on.
  const bool all_done = shared_->done.wait_for(lock, std::chrono::seconds(seconds),
                                               [this] { return shared_->going == 0; });
  if (!all_done)
    say(program_, "score server " + url_ + ": no answer within " + std::to_string(seconds) + " s");
}
