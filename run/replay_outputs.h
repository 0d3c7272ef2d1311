// SPDX-License-Identifier: MIT
// What --video, --save and --load add to a run: read and set up before the program starts,
// finished when its run ends (docs/replays.md).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pc/key_script.h"
#include "core/pc/machine.h"
#include "core/pc/trace_writer.h"
#include "frontends/video/video_export.h"
#include "run/options.h"
#include "run/output_file.h"
#include "run/save_state.h"

// Thrown out of a window run that goes back (F9 loads a save, F8 rewinds): the program starts
// again from its start, replays `keys` up to `live_ns` as fast as the host goes, and play goes
// on from there.
struct GoBack {
  std::uint16_t seed = 0;
  std::vector<ScriptedKey> keys;
  std::uint64_t live_ns = 0;
  std::vector<std::string> comments;  // what the run starts from besides its seed
  std::optional<SaveState> save;      // a save loaded: checked where its replay ends
  std::string save_path;
  // Where the run was before a load: it goes back there if the save does not match.
  std::shared_ptr<const GoBack> before;
  // The keys are the run's own up to `live_ns` (a rewind, or a save made of this run): what it
  // wrote up to there is the same again.
  bool same_run = false;
  std::string message;  // shown when play goes on
};

// The run up to the clock's time, as a point to go back to: its keys up to `at_ns`.
GoBack run_point(const Machine& m, std::uint16_t seed, const std::vector<std::string>& comments,
                 std::uint64_t at_ns);

class ReplayOutputs {
 public:
  // --load: the save's keys and seed become the run's key script, and headless the run stops
  // at the save's end unless --stop-after goes further. False with the exit status and why.
  bool read_load(Options& o, KeyScript& script, int& status, std::string& error);
  // --save and --load need the trace's digest: makes a trace writer without a file when the
  // run has none, and feeds the digest from it.
  // In the window the game keeps the digest always, for F5.
  void attach_digest(const Options& o, bool window_saves, std::unique_ptr<TraceWriter>& trace);
  // The save state that --load named, if any.
  const std::optional<SaveState>& loading() const { return load_; }
  // With the machine made: starts the video and the load's check. False with why.
  bool start(Machine& m, const Options& o, std::string& error);
  // When the run is over: the video finished, the load checked, the save written. Every
  // failure is one line in `errors`; a failed load's check gives status 1.
  void finish(Machine& m, const Options& o, std::uint16_t seed,
              const std::vector<std::string>& comments, std::vector<std::string>& errors);

  // F5: the run so far as a save state, written into `dir`; the message to show. The line for
  // standard error goes into `log`.
  std::string save_now(const Machine& m, std::uint16_t seed,
                       const std::vector<std::string>& comments, const std::string& dir,
                       std::string& log);
  // The run is about to go back: the sound and the video so far are handed on.
  void going_back(Machine& m);
  // The run restarted from the program's start towards `back`: the trace and its digest from
  // the last mark before it, the video waiting for the moment play goes on, and a loaded
  // save's check.
  void restart(Machine& m, const GoBack& back, TraceWriter* trace);

 private:
  std::optional<SaveState> load_;
  std::unique_ptr<TraceDigest> digest_;
  std::unique_ptr<SaveCheck> check_;
  // --video: the run's file, which the encoder writes into; declared first, so that it
  // outlives the encoder's threads.
  OutputFile video_file_;
  std::unique_ptr<VideoExport> video_;

  // In the window the trace's place and digest are noted now and then, so that going back
  // within the run replays only the trace after the last note before the moment it goes to.
  struct TraceMark {
    std::uint64_t at_ns, lines, bytes;
    std::unique_ptr<TraceDigest> digest;
  };
  std::vector<TraceMark> marks_;
  // The run so far as a save state.
  SaveState save_of(const Machine& m, std::uint16_t seed,
                    const std::vector<std::string>& comments) const;
  TraceWriter* trace_ = nullptr;
  bool marking_ = false;
  void mark_from(Machine& m, std::uint64_t at_ns);
  std::string save_temp_;  // --save: claimed when the run starts, renamed into place at its end

 public:
  ~ReplayOutputs();
};
