// SPDX-License-Identifier: MIT
#include "run/save_state.h"

#include <dirent.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/pc/heap_route.h"
#include "run/files.h"

#include "run/temp_output.h"

// Everything but the key lines is written as a "#" comment, so the key-script parser takes the
// whole text and parse_save_state() can read it back. The run's own comments stand between the
// version and the keys.
std::string save_state_text(const SaveState& s) {
  std::string out = "# Coilrunner game save state; load with --load, or replay with --keys\n";
  out += "# seed " + std::to_string(s.seed) + "\n";
  out += "# version " + s.version + "\n";
  for (const std::string& c : s.comments) out += "# " + c + "\n";
  for (const ScriptedKey& k : s.keys)
    out += format_seconds(k.t_ns) + " " + key_name(std::uint8_t(k.key)) + "\n";
  out += "# end " + format_seconds(s.end_ns) + "\n";
  out += "# trace-sha256 " + s.trace_sha256 + "\n";
  return out;
}

namespace {

// The comment lines a save state writes of its own; the others are the run's.
bool is_save_field(std::string_view comment) {
  // The trailing space makes only the whole word match: "end 12.5" is a save field, "ending" is
  // not. save_state_text() writes these lines afresh, so if they stayed among the run's comments
  // the next save would hold them twice.
  for (std::string_view field : {"Coilrunner ", "seed ", "version ", "end ", "trace-sha256 "})
    if (comment.substr(0, field.size()) == field) return true;
  return false;
}

}  // namespace

std::optional<SaveState> parse_save_state(std::string_view text, std::string& error) {
  auto script = parse_key_script(text, error);
  if (!script) return std::nullopt;
  // SaveCheck compares digests as text, so length and digits are checked here, before a whole
  // replay is spent on a digest that cannot match.
  bool digest_ok = script->trace_sha256.size() == TraceDigest::HEX_DIGITS &&
                   script->trace_sha256.find_first_not_of("0123456789abcdef") == std::string::npos;
  if (!script->end_ns || !script->seed || !digest_ok) {
    error =
        "not a save state (it needs '# seed', '# end' and '# trace-sha256' lines); a "
        "recording replays with --keys";
    return std::nullopt;
  }
  SaveState s;
  s.seed = *script->seed;
  s.end_ns = *script->end_ns;
  s.version = script->version;
  s.trace_sha256 = script->trace_sha256;
  for (const std::string& c : script->comments)
    if (!is_save_field(c)) s.comments.push_back(c);
  for (const ScriptedKey& k : script->keys) {
    // The trace is checked at the end time, so a later key could have no part in what the digest
    // covers. A key exactly at the end is accepted.
    if (k.t_ns > s.end_ns) {
      error = "a key after the save's end";
      return std::nullopt;
    }
    s.keys.push_back({k.t_ns, key_code(k.key, false)});
  }
  return s;
}

std::optional<SaveState> read_save_state(const std::string& path, std::string& error) {
  InputRules rules;
  rules.what = "save state";
  rules.limit = MAX_KEY_SCRIPT_BYTES;
  rules.text = true;
  std::string text;
  if (read_input(path, rules, text, error) != ReadResult::ok) return std::nullopt;
  auto save = parse_save_state(text, error);
  // The parser sees only text, so the path is added here; a read error is passed on as
  // read_input() gave it.
  if (!save) error = path + ": " + error;
  return save;
}

namespace {

constexpr const char* SAVE_EXT = ".save";

}  // namespace

// Attempt 1 leaves the name plain; attempt 2 puts "-2" before the extension. save_order() reads
// this form back, so the two must change together.
std::string save_name(const std::tm& local, int attempt) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name = stamp;
  if (attempt > 1) name += "-" + std::to_string(attempt);
  return name + SAVE_EXT;
}

// The time stamp and attempt of a save's name, as one number that orders them; -1 if the
// name is not a save's.
long long save_order(const std::string& name) {
  int y, mo, d, h, mi, s, n = 1, used = 0;
  const std::size_t ext = std::strlen(SAVE_EXT);
  if (name.size() <= ext || name.compare(name.size() - ext, ext, SAVE_EXT) != 0) return -1;
  std::string stem = name.substr(0, name.size() - ext);
  // "%n" stores how many characters were read and is not counted in the result, hence 6. The stamp
  // is 8 digits, a dash and 6 digits; asking for 15 refuses shorter groups.
  if (std::sscanf(stem.c_str(), "%4d%2d%2d-%2d%2d%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6 ||
      used != 15)
    return -1;
  // What follows the stamp must be "-N" up to the end of the stem: "-2" passes, "-2x" has a
  // character left over and is refused.
  if (stem.size() > 15 && (std::sscanf(stem.c_str() + 15, "-%d%n", &n, &used) != 1 ||
                           15 + std::size_t(used) != stem.size()))
    return -1;
  // Each step shifts by two decimal digits, so 04:05:06 ends the stamp in 040506. The attempt gets
  // four digits below that: attempt 2 ends in 0405060002 and sorts after attempt 1 of the same
  // second.
  long long stamp = ((((y * 100LL + mo) * 100 + d) * 100 + h) * 100 + mi) * 100 + s;
  return stamp * 10000 + n;
}

bool write_save_into(const std::string& dir, const std::tm& local, const std::string& text,
                     std::string& path, std::string& error) {
  TempFile temp;
  std::string why;
  // The text is written in full before any save name is claimed, so a failed write leaves no
  // partial file under one.
  if (!temp.create_beside(dir + "/" + save_name(local, 1), why) ||
      !temp.write(text.data(), text.size(), why)) {
    error = dir + ": " + why;
    return false;
  }
  // The name is claimed only if it is free, so no file is ever replaced.
  for (int attempt = 1; attempt <= MAX_SAVE_ATTEMPTS; ++attempt) {
    path = dir + "/" + save_name(local, attempt);
    int err = 0;
    if (temp.claim(path, why, &err)) return true;
    // Only a taken name leads to the next attempt; any other failure ends the search.
    if (err != EEXIST) {
      error = path + ": " + why;
      return false;
    }
  }
  error = "no free name for " + save_name(local, 1) + " in " + dir;
  return false;
}

std::string newest_save(const std::string& dir, std::string* error) {
  auto failed = [&](int err) {
    // A directory that does not exist counts as one without saves: the result is empty and no
    // error is set.
    if (error && err != ENOENT) *error = dir + ": " + std::strerror(err);
    return std::string();
  };
  DIR* d = opendir(dir.c_str());
  if (!d) return failed(errno);
  std::string best;
  long long best_order = -1;
  errno = 0;
  while (dirent* e = readdir(d)) {
    long long order = save_order(e->d_name);
    // Other files have order -1, which is also the starting value, so the strict comparison passes
    // them over.
    if (order > best_order) {
      best_order = order;
      best = e->d_name;
    }
    // readdir() returns null both at the end and on failure, and only errno tells them apart, so
    // it is cleared before each call.
    errno = 0;
  }
  // Kept in a variable because closedir() may change errno.
  if (const int err = errno) {
    closedir(d);
    return failed(err);
  }
  closedir(d);
  return best.empty() ? best : dir + "/" + best;
}

SaveCheck::SaveCheck(std::string path, SaveState save, const TraceDigest& digest)
    : path_(std::move(path)), save_(std::move(save)), digest_(digest) {}

void SaveCheck::watch(Machine& m, std::function<void(const std::string&)> failed) {
  // The hook holds `this`, so this object, and the digest it refers to, must outlive the machine's
  // use of the hook.
  m.add_clock_hook(save_.end_ns, [this, failed](std::uint64_t now) {
    AllocateBeside here(this);
    check(now);
    if (!failure_.empty()) {
      // When `failed` throws, as it is meant to, the line below is not reached.
      if (failed) failed(failure_);
      throw RunEnded{1};
    }
    return Machine::NEVER;
  });
}

// Compares the digest as it stands at the moment of the call, so it has to run when the clock
// reaches the save's end, before more trace is added.
void SaveCheck::check(std::uint64_t now_ns) {
  checked_ = true;
  if (now_ns < save_.end_ns) {
    failure_ = path_ + ": the replay ended at " + format_seconds(now_ns) +
               " s, before the save's end at " + format_seconds(save_.end_ns) + " s";
  } else if (digest_.hex() != save_.trace_sha256) {
    failure_ = path_ + ": the replay does not reach the saved game (its trace digest differs)";
  } else {
    return;
  }
  // A different version is no reason to refuse a save; it is only mentioned once the replay has
  // already failed.
  if (save_.version != COIL_VERSION)
    failure_ += "; it was made by Coilrunner " +
                (save_.version.empty() ? std::string("of unknown version") : save_.version) +
                ", this is " + COIL_VERSION;
  failure_ += "; not loaded";
}

bool SaveCheck::passed(std::uint64_t now_ns, std::string& error) {
  // A replay that stops early never reaches the hook, so the check is made here. If the hook did
  // run, its verdict stands, since the trace may have grown since.
  if (!checked_) check(now_ns);
  error = failure_;
  return failure_.empty();
}
