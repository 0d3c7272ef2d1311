// SPDX-License-Identifier: MIT
// What --video, --save and --load add to a run: read and set up before the program starts,
// finished when its run ends (docs/replays.md).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/key_script.h"
#include "platform/machine.h"
#include "platform/options.h"
#include "platform/save_state.h"
#include "platform/trace_writer.h"
#include "platform/video/video_export.h"

class ReplayOutputs {
 public:
  // --load: the save's keys and seed become the run's key script, and headless the run stops
  // at the save's end unless --stop-after goes further. False with the exit status and why.
  bool read_load(Options& o, KeyScript& script, int& status, std::string& error);
  // --save and --load need the trace's digest: makes a trace writer without a file when the
  // run has none, and feeds the digest from it.
  void attach_digest(const Options& o, std::unique_ptr<TraceWriter>& trace);
  // With the machine made: starts the video and the load's check. False with why.
  bool start(Machine& m, const Options& o, std::string& error);
  // When the run is over: the video finished, the load checked, the save written. Every
  // failure is one line in `errors`; a failed load's check gives status 1.
  void finish(Machine& m, const Options& o, std::uint16_t seed, std::vector<std::string>& errors);

 private:
  std::optional<SaveState> load_;
  std::unique_ptr<TraceDigest> digest_;
  std::unique_ptr<SaveCheck> check_;
  std::unique_ptr<VideoExport> video_;
  std::string save_temp_;  // --save: claimed when the run starts, renamed into place at its end

 public:
  ~ReplayOutputs();
};
