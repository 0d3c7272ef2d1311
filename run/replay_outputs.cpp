// SPDX-License-Identifier: MIT
#include "run/replay_outputs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frontends/video/video_module.h"
#include "run/nettle_sha256.h"
#include "run/run.h"
#include "run/temp_output.h"

namespace {

// How often the window notes the trace's place: going back replays at most this much trace.
constexpr std::uint64_t MARK_EVERY_NS = 30'000'000'000;

// The encoder goes back over what it wrote, so a video goes into a temporary file beside its
// target, never into a device or a pipe.
bool open_video_file(const std::string& path, OutputFile& file, std::string& error) {
  // A path that stat cannot find passes, as the file may not exist yet. stat follows links, so a
  // link to a regular file passes too and one to a device does not.
  if (struct stat st; ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = "cannot write " + path + ": not a regular file";
    return false;
  }
  return file.open(path, error);
}

}  // namespace

// Parses the save into `load_`, where start() finds it for its check, then copies keys, seed and
// comments into the script. Options and script are changed only after the last refusal, so a
// failure leaves both as they came.
bool ReplayOutputs::read_load(Options& o, KeyScript& script, int& status, std::string& error) {
  if (o.load.empty()) return true;
  std::ifstream in(o.load, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    status = 2;
    error = "cannot read save state " + o.load + ": " + std::strerror(errno ? errno : EIO);
    return false;
  }
  load_ = parse_save_state(text.str(), error);
  if (!load_) {
    status = 2;
    error = o.load + ": " + error;
    return false;
  }
  // Stopping exactly at the save's end is allowed: with an end at 40 s, 39 s is refused and 40 s
  // passes.
  if (o.stop_after_ns && *o.stop_after_ns < load_->end_ns) {
    status = 2;
    error = "--stop-after " + format_seconds(*o.stop_after_ns) + " is before the end of " + o.load +
            " at " + format_seconds(load_->end_ns);
    return false;
  }
  script.keys = load_->keys;
  script.seed = load_->seed;
  script.comments = load_->comments;
  // A seed given in the options wins over the save's.
  if (!o.seed) o.seed = load_->seed;
  if (o.headless && !o.stop_after_ns) o.stop_after_ns = load_->end_ns;
  return true;
}

// Decides whether the run has a digest at all; the other methods test `digest_` and skip their
// save and check work without one. A writer made here belongs to the caller through `trace`, while
// `trace_` only points at it, so the writer must outlive the marking hook.
void ReplayOutputs::attach_digest(const Options& o, bool window_saves,
                                  std::unique_ptr<TraceWriter>& trace) {
  if (o.save.empty() && o.load.empty() && !window_saves) return;
  if (!trace) trace = std::make_unique<TraceWriter>();
  digest_ = std::make_unique<TraceDigest>(nettle_sha256());
  trace->set_digest(digest_.get());
  trace_ = trace.get();
  marking_ = window_saves;
}

// Removes the claimed temporary file when finish() was not reached; finish() clears the name once
// it has dealt with the file.
ReplayOutputs::~ReplayOutputs() {
  if (!save_temp_.empty()) std::remove(save_temp_.c_str());
}

bool ReplayOutputs::start(Machine& m, const Options& o, std::string& error) {
  if (!o.save.empty() && digest_) {
    save_temp_ = temporary_beside(o.save, error);
    if (save_temp_.empty()) {
      error = "cannot write " + o.save + ": " + error;
      return false;
    }
  }
  // The check reads the live digest, so it needs attach_digest() to have run before.
  if (load_ && digest_) {
    check_ = std::make_unique<SaveCheck>(o.load, *load_, *digest_);
    check_->watch(m);
  }
  mark_from(m, 0);
  if (!o.video.empty()) {
    // The encoder comes from beside the running program, never from where it was started.
    auto writer = load_video_writer(own_directory(nullptr), error);
    if (!writer) {
      error = "cannot write " + o.video + ": " + error;
      return false;
    }
    if (!open_video_file(o.video, video_file_, error)) return false;
    video_ = std::make_unique<VideoExport>();
    if (!video_->start(m, std::move(writer), video_file_.file(), o.video, o.video_w, o.video_h,
                       !o.no_aspect, o.video_from_ns, error))
      return false;
  }
  return true;
}

// The hook returns the time of its next call, so one call here keeps marking. From 0 the first
// mark is due at 30 s and the next 30 s after the time it really ran. `marking_` is set only
// together with `trace_` and `digest_`, so the hook needs no test for them.
void ReplayOutputs::mark_from(Machine& m, std::uint64_t at_ns) {
  if (!marking_) return;
  m.add_clock_hook(at_ns + MARK_EVERY_NS, [this](std::uint64_t now) {
    marks_.push_back({now, trace_->lines(), trace_->bytes(), digest_->copy()});
    return now + MARK_EVERY_NS;
  });
}

// Marks are in time order, so counting from the front finds the last usable one. With marks at 30,
// 60 and 90 s and a return to 75 s, two are kept, the trace and digest resume from the 60 s mark,
// and the next is due at 90 s. For another run none is kept and both start over.
void ReplayOutputs::restart(Machine& m, const GoBack& back, TraceWriter* trace) {
  // Within the run, the trace is kept up to the last mark before the moment it goes back to.
  std::size_t kept = 0;
  if (back.same_run)
    while (kept < marks_.size() && marks_[kept].at_ns <= back.live_ns) ++kept;
  marks_.resize(kept);
  if (kept > 0) {
    const TraceMark& from = marks_.back();
    trace->restart_at(from.lines, from.bytes);
    // The mark stays in the list with its digest, so a later rewind can start from it again.
    digest_->restore(*from.digest);
    mark_from(m, from.at_ns);
  } else {
    if (trace) trace->restart();
    if (digest_) digest_->reset();
    mark_from(m, 0);
  }
  check_.reset();
  if (back.save && digest_) {
    check_ = std::make_unique<SaveCheck>(back.save_path, *back.save, *digest_);
    // A save that does not match is not loaded: the run goes back to where it was.
    std::shared_ptr<const GoBack> before = back.before;
    // The callback holds `before` by shared pointer because it may run long after `back` is gone.
    // It throws a copy, since the message has to change and the shared point is const.
    check_->watch(m, [before](const std::string& why) {
      if (!before) return;
      GoBack again = *before;
      again.message = "Not loaded: see the terminal";
      std::fprintf(stderr, "%s\n", why.c_str());
      throw again;
    });
  }
  // The video keeps what the player saw, and goes on where play goes on.
  if (video_) video_->resume(m);
}

void ReplayOutputs::going_back(Machine& m) {
  m.flush_sound();
  if (video_) video_->pause(m.now_ns());
}

// A key at exactly `at_ns` is included. `same_run` stays false, so a caller going back within its
// own run has to set it, or restart() drops every mark.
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

// Dereferences `digest_` untested, so callers check it first. End time, digest and keys must be
// taken at the same moment, as together they describe one point of the run.
SaveState ReplayOutputs::save_of(const Machine& m, std::uint16_t seed,
                                 const std::vector<std::string>& comments) const {
  SaveState s;
  s.seed = seed;
  s.end_ns = m.now_ns();
  s.version = COIL_VERSION;
  s.trace_sha256 = digest_->hex();
  s.keys = m.key_log();
  s.comments = comments;
  return s;
}

// The return value is the short message for the window, and `log` gets the full path or reason.
// Without a digest it returns an empty string and leaves `log` alone.
std::string ReplayOutputs::save_now(const Machine& m, std::uint16_t seed,
                                    const std::vector<std::string>& comments,
                                    const std::string& dir, std::string& log) {
  std::string error, path;
  if (!digest_) return "";
  const SaveState s = save_of(m, seed, comments);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::error_code ec;
  // A directory that already exists is no error here, and missing parents are made as well.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = dir + ": " + ec.message();
  } else if (write_save_into(dir, local, save_state_text(s), path, error)) {
    log = "saved the game as " + path;
    return "Saved " + std::filesystem::path(path).filename().string();
  }
  log = "cannot save the game: " + error;
  return "Not saved: see the terminal";
}

// A failure adds its line and the remaining steps still run, so one call can report several.
void ReplayOutputs::finish(Machine& m, const Options& o, std::uint16_t seed,
                           const std::vector<std::string>& comments,
                           std::vector<std::string>& errors) {
  std::string error;
  if (video_ && !video_->finish(error)) {
    // Drops the unfinished video, so the file at the target is not replaced by it.
    video_file_.discard();
    errors.push_back(error);
  } else if (!video_file_.finish(error)) {
    errors.push_back(error);
  }
  if (check_ && !check_->passed(m.now_ns(), error)) errors.push_back(error);
  if (!o.save.empty() && digest_) {
    // The move is tried only after a complete write, so a failed write leaves an earlier save at
    // the target untouched.
    if (!write_whole_file(save_temp_, save_state_text(save_of(m, seed, comments)), error) ||
        !move_into_place(save_temp_, o.save, error))
      errors.push_back("cannot write " + o.save + ": " + error);
    // After a successful move there is nothing left under this name; after a failure this deletes
    // the leftover. Clearing the name keeps the destructor from removing it again.
    std::remove(save_temp_.c_str());
    save_temp_.clear();
  }
}
