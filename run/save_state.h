// SPDX-License-Identifier: MIT
// Save states. A save state is the recording of the run so far, in the key-script form, with
// its seed, its end time, the program's version and the SHA-256 of the trace up to its end:
// loading it replays the run from the start to that time and checks that the trace is the
// same, so a save never holds a snapshot and never loads wrong. `game --keys SAVE` replays it
// like any recording.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/pc/key_script.h"
#include "core/pc/machine.h"
#include "core/pc/trace_digest.h"

struct SaveState {
  std::uint16_t seed = 0;
  std::uint64_t end_ns = 0;
  std::string version;
  std::string trace_sha256;
  std::vector<ScriptedKey> keys;  // codes as they reached the buffer
  // What the run started from besides its seed (the high-score table), as comment lines.
  std::vector<std::string> comments;
};

// The save state as a key script.
std::string save_state_text(const SaveState& s);

// Reads a save state. Without an end time or a trace digest it is a recording, not a save
// state, and is refused with `error` saying so.
std::optional<SaveState> parse_save_state(std::string_view text, std::string& error);

// Reads a save state file by the rules of every input (run/files.h), at most a key script's
// size; `error` names the file and the reason.
std::optional<SaveState> read_save_state(const std::string& path, std::string& error);

// Writes a save into `dir` under a name from the local time, "YYYYMMDD-HHMMSS.save" ("-N"
// before the extension when taken), atomically and never over another file. On success
// `path` is the file written.
bool write_save_into(const std::string& dir, const std::tm& local, const std::string& text,
                     std::string& path, std::string& error);

// The newest save in `dir` by its name's time, empty if there is none.
std::string newest_save(const std::string& dir);

// --load: when the replay reaches the save's end time, the trace so far must have the save's
// digest; otherwise the run stops there.
class SaveCheck {
 public:
  SaveCheck(std::string path, SaveState save, const TraceDigest& digest);
  // `failed` is called with the reason when the replay does not match; it throws. Without it
  // the run ends with status 1.
  void watch(Machine& m, std::function<void(const std::string&)> failed = {});
  // Looks at the run at `now_ns`, its end, if the clock hook has not yet: whether the run
  // reached the save and matched it; `error` says why not.
  bool passed(std::uint64_t now_ns, std::string& error);

 private:
  void check(std::uint64_t now_ns);

  std::string path_;
  SaveState save_;
  const TraceDigest& digest_;
  bool checked_ = false;
  std::string failure_;
};
