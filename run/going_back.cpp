// SPDX-License-Identifier: MIT
#include "run/going_back.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "core/pc/heap_route.h"
#include "run/files.h"
#include "run/nettle_sha256.h"

namespace {

// How often the trace's place is noted: going back replays at most this much trace.
constexpr std::uint64_t MARK_EVERY_NS = 30'000'000'000;

// The folder: a file for each save.
class SavesFolder final : public SaveShelf {
 public:
  explicit SavesFolder(std::string dir) : dir_(std::move(dir)) {}
  bool keep(const std::tm& local, const std::string& text, std::string& name,
            std::string& error) override {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (!ec) return write_save_into(dir_, local, text, name, error);
    error = dir_ + ": " + ec.message();
    return false;
  }
  // An empty name with no error means there is no save, and that counts as success. A false result
  // with a name means a save was found but could not be read. load_newest() relies on this
  // difference to choose its message.
  bool newest(std::string& name, std::string& text, std::string& error) override {
    name = newest_save(dir_, &error);
    if (name.empty()) return error.empty();
    InputRules rules;
    rules.what = "save state";
    rules.limit = MAX_KEY_SCRIPT_BYTES;
    rules.text = true;
    if (read_input(name, rules, text, error) == ReadResult::ok) return true;
    if (error.empty()) error = name + ": " + std::strerror(ENOENT);
    return false;
  }

 private:
  std::string dir_;
};

}  // namespace

std::unique_ptr<SaveShelf> saves_folder(std::string dir) {
  return std::make_unique<SavesFolder>(std::move(dir));
}

// Describes a moment by how to reach it again, not by a copy of the machine: the seed, and the
// logged keys up to and including at_ns, to be replayed.
GoBack run_point(const Machine& m, std::uint16_t seed, const std::vector<std::string>& comments,
                 std::uint64_t at_ns) {
  GoBack p;
  p.seed = seed;
  p.comments = comments;
  p.live_ns = at_ns;
  for (const ScriptedKey& k : m.key_log())
    if (k.t_ns <= at_ns) p.keys.push_back(k);
  return p;
}

bool GoingBack::read_load(Options& o, KeyScript& script, int& status, std::string& error) {
  if (o.load.empty()) return true;
  load_ = read_save_state(o.load, error);
  if (!load_) {
    status = 2;
    return false;
  }
  // The run has to reach the save's end for the load to be complete: with a save ending at 60 s, a
  // stop at 50 s is refused and one at 60 s is accepted.
  if (o.stop_after_ns && *o.stop_after_ns < load_->end_ns) {
    status = 2;
    error = "--stop-after " + format_seconds(*o.stop_after_ns) + " is before the end of " + o.load +
            " at " + format_seconds(load_->end_ns);
    return false;
  }
  script.keys = load_->keys;
  script.seed = load_->seed;
  script.comments = load_->comments;
  // A seed given in the options stays there; script.seed takes the save's in either case.
  if (!o.seed) o.seed = load_->seed;
  if (o.headless && !o.stop_after_ns) o.stop_after_ns = load_->end_ns;
  return true;
}

bool GoingBack::needs_digest(const Options& o, bool player_saves) {
  return !o.save.empty() || !o.load.empty() || player_saves;
}

// Has to come before start(), which opens the save file and sets up the load check only when
// digest_ exists. Elsewhere too a null digest_ means that no trace is kept. The writer is held by
// plain pointer and must outlive its use here.
void GoingBack::attach_digest(TraceWriter& trace, bool player_saves) {
  digest_ = std::make_unique<TraceDigest>(nettle_sha256());
  trace.set_digest(digest_.get());
  trace_ = &trace;
  marking_ = player_saves;
}

bool GoingBack::start(Machine& m, const Options& o, std::string& error) {
  if (!o.save.empty() && digest_) {
    // Opened before play begins, so a path that cannot be written ends the run now rather than
    // after the game.
    if (!save_file_.open(o.save, error)) return false;
  }
  if (load_ && digest_) {
    check_ = std::make_unique<SaveCheck>(o.load, *load_, *digest_);
    check_->watch(m);
  }
  mark_from(m, 0);
  return true;
}

void GoingBack::mark_from(Machine& m, std::uint64_t at_ns) {
  if (!marking_) return;
  // The hook returns the time of its next call, so it keeps itself going. Marks are thus added in
  // rising time order, which the loops that trim marks_ depend on. Each mark holds its own copy of
  // the digest, because a running hash cannot be wound back.
  m.add_clock_hook(at_ns + MARK_EVERY_NS, [this](std::uint64_t now) {
    AllocateBeside here(this);
    marks_.push_back({now, trace_->lines(), trace_->bytes(), digest_->copy()});
    return now + MARK_EVERY_NS;
  });
}

bool GoingBack::check_load(Machine& m, const Report& report) {
  std::string error;
  if (!check_ || check_->passed(m.now_ns(), error)) return true;
  report(error);
  return false;
}

void GoingBack::finish(Machine& m, const Options& o, const Report& report) {
  if (o.save.empty() || !digest_) return;
  // Written through the file claimed at the start, never opened again by its name.
  const std::string text = save_state_text(save_of(m));
  std::string error;
  save_file_.write(text.data(), text.size());
  if (!save_file_.finish(error)) report(error);
}

void GoingBack::discard() { save_file_.discard(); }

// Needs digest_ to be set; finish() and save_now() both test it before calling.
SaveState GoingBack::save_of(const Machine& m) const {
  SaveState s;
  s.seed = seed;
  s.end_ns = m.now_ns();
  s.version = COIL_VERSION;
  s.trace_sha256 = digest_->hex();
  s.keys = m.key_log();
  s.comments = start_comments;
  return s;
}

void GoingBack::set_player(std::string saves_dir, Tell tell, std::function<bool()> can_rewrite) {
  set_player(saves_folder(std::move(saves_dir)), std::move(tell), std::move(can_rewrite));
}

void GoingBack::set_player(std::unique_ptr<SaveShelf> saves, Tell tell,
                           std::function<bool()> can_rewrite) {
  saves_ = std::move(saves);
  tell_ = std::move(tell);
  can_rewrite_ = std::move(can_rewrite);
}

void GoingBack::tell(const std::string& line, const std::string& message) const {
  if (tell_) tell_(line, message);
}

void GoingBack::save_now(const Machine& m) {
  // Only the game keeps a trace to check a save against.
  if (!digest_) return tell("", "Saves are the game's: start one first");
  std::string error, path;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  if (saves_ && saves_->keep(local, save_state_text(save_of(m)), path, error))
    return tell("saved the game as " + path,
                "Saved " + std::filesystem::path(path).filename().string());
  tell("cannot save the game: " + error, "Not saved: see the terminal");
}

bool GoingBack::can_go_back() {
  if (!can_rewrite_ || can_rewrite_()) return true;
  tell(
      "cannot go back: an output goes to standard output, a pipe or a device, where it "
      "cannot be written again",
      "Cannot go back while writing a stream");
  return false;
}

void GoingBack::rewind(const Machine& m) {
  if (!can_go_back()) return;
  const std::uint64_t now = m.now_ns();
  // The times are unsigned, so they are compared before subtracting; a rewind early in the run
  // goes to 0 instead of wrapping round.
  GoBack back = run_point(m, seed, start_comments, now > REWIND_NS ? now - REWIND_NS : 0);
  back.message = "Back to " + std::to_string(back.live_ns / 1'000'000'000) + " s";
  back.same_run = true;
  // When at_once_ is set and returns true, the move is done and play goes on from here. Otherwise
  // the point is thrown, and this call does not return.
  if (at_once_ && at_once_(back)) return;
  throw back;
}

void GoingBack::load_newest(const Machine& m) {
  if (!digest_) return tell("", "Saves are the game's: start one first");
  if (!can_go_back()) return;
  std::string path, text, reason;
  const bool read = saves_ && saves_->newest(path, text, reason);
  // A folder that cannot be read may well hold saves: the player is told why none is seen.
  if (!read && path.empty() && !reason.empty())
    return tell("cannot look for saves in " + reason,
                "No save to load: " + reason.substr(reason.rfind(": ") + 2));
  // By now an empty path means an empty folder or no shelf at all. With a path, a failed read or
  // parse falls through to the message below, with `reason` saying which save and why.
  if (path.empty()) return tell("", "No save to load");
  std::optional<SaveState> save;
  if (read) {
    save = parse_save_state(text, reason);
    if (!save) reason = path + ": " + reason;
  }
  if (!save) return tell("cannot load the newest save: " + reason, "Not loaded: see the terminal");
  const std::uint64_t now = m.now_ns();
  GoBack back;
  back.seed = save->seed;
  back.keys = save->keys;
  back.live_ns = save->end_ns;
  back.comments = save->comments;
  back.save = std::move(save);
  back.save_path = path;
  // Taken while the key log is still this run's. If the loaded save turns out not to match, the
  // hook set in watch_load() throws this point to bring the player back.
  back.before = std::make_shared<GoBack>(run_point(m, seed, start_comments, now));
  // A save made of this very run, not gone back since.
  back.same_run = back.seed == seed && back.comments == start_comments && back.live_ns <= now &&
                  back.keys == run_point(m, seed, start_comments, back.live_ns).keys;
  back.message = "Loaded " + std::filesystem::path(path).filename().string();
  if (back.same_run && at_once_ && at_once_(back)) return;
  throw back;
}

std::optional<GoingBack::TraceMark> GoingBack::trace_mark(const Machine& m) const {
  if (!trace_ || !digest_) return std::nullopt;
  return TraceMark{m.now_ns(), trace_->lines(), trace_->bytes(), digest_->copy()};
}

// The trace and its digest move together, since a digest of other lines than those kept would make
// every later save wrong. A mark from trace_mark() exists only when both are set, so neither is
// tested here. Unlike restart(), this leaves the machine alone.
void GoingBack::went_back_to(const std::optional<TraceMark>& mark) {
  if (!mark) return;
  trace_->go_on_at(mark->lines, mark->bytes);
  digest_->restore(*mark->digest);
  // The notes taken after it are of a run that is no more.
  std::size_t kept = 0;
  while (kept < marks_.size() && marks_[kept].at_ns <= mark->at_ns) ++kept;
  marks_.resize(kept);
}

void GoingBack::restart(Machine& m, const GoBack& back, TraceWriter* trace) {
  seed = back.seed;
  start_comments.clear();
  m.restart(back.keys, back.live_ns);
  m.set_tick_base(seed);
  if (!back.message.empty()) tell("", back.message);
  // Within the run, the trace is kept up to the last mark before the moment it goes back to.
  std::size_t kept = 0;
  // With marks at 30, 60 and 90 s, going back to 75 s keeps two, and the trace goes on from the
  // one at 60 s. Another run shares no trace with this one, so none are kept and the trace and
  // digest start over.
  if (back.same_run)
    while (kept < marks_.size() && marks_[kept].at_ns <= back.live_ns) ++kept;
  marks_.resize(kept);
  if (kept > 0) {
    const TraceMark& from = marks_.back();
    trace->restart_at(from.lines, from.bytes);
    digest_->restore(*from.digest);
    // Counting from the mark, not from the moment gone back to, keeps the spacing: after the mark
    // at 60 s the next is due at 90 s.
    mark_from(m, from.at_ns);
  } else {
    if (trace) trace->restart();
    if (digest_) digest_->reset();
    mark_from(m, 0);
  }
  watch_load(m, back);
}

void GoingBack::watch_load(Machine& m, const GoBack& back) {
  // The earlier load's check goes first, so that a plain rewind, which carries no save, leaves
  // none behind.
  check_.reset();
  if (back.save && digest_) {
    check_ = std::make_unique<SaveCheck>(back.save_path, *back.save, *digest_);
    // A save that does not match is not loaded: the run goes back to where it was. The hook
    // is the run's, and holds nothing of the host's but this.
    before_load_ = back.before;
    check_->watch(m, [this](const std::string& why) {
      if (!before_load_) return;
      // A copy, so the message can be changed without touching the shared point. That point comes
      // from run_point(), which attaches no save, so going back to it sets up no further check.
      GoBack again = *before_load_;
      again.message = "Not loaded: see the terminal";
      // The save's own text (its version) is in `why`: it goes out escaped, as every line.
      tell(why, "");
      throw again;
    });
  }
}
