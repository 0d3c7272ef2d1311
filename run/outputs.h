// SPDX-License-Identifier: MIT
// What a run writes of itself: the recording (--record), the sound (--wav), the trace
// (--trace), the screenshot, the screen dump and the video. Each is opened before the run
// starts, beside its target: a path that cannot be written ends the run before it starts, and
// nothing of an existing file is touched until the run has ended.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/pc/key_script.h"
#include "core/pc/machine.h"
#include "core/pc/trace_writer.h"
#include "frontends/video/video_export.h"
#include "run/options.h"
#include "run/output_file.h"
#include "run/recording.h"
#include "run/wav_writer.h"

class Outputs {
 public:
  // Opens every file the options name; false with the first reason. `program` is the name
  // the recording says made it.
  bool open(const Options& o, const std::string& program, std::string& error);
  // Leaves every target as it was: the run did not start.
  void discard();

  KeyRecorder* recorder() const { return recorder_.get(); }
  TraceWriter* trace() const { return trace_.get(); }
  // The trace writer, made without a file when the run writes none: a save's digest is of
  // the trace even when no file keeps it.
  TraceWriter& digest_trace();

  // The recording's first lines: which program made it, and its seed.
  void write_header(std::uint16_t seed);
  // With the machine made: the keys and the sound go to their files.
  void attach(Machine& m);
  // The video, with its encoder from `encoder_dir`; false with why.
  bool start_video(Machine& m, const Options& o, const std::string& encoder_dir,
                   std::string& error);

  // Whether the recording and the trace can be written again from an earlier point: neither
  // goes to standard output, a pipe or a device.
  bool can_rewrite() const;
  // The run is about to go back: the sound and the video so far are handed on.
  void pause(Machine& m);
  // The run starts again from `seed`: the recording is written again from its start.
  void restart_recording(std::uint16_t seed);
  // The run was put back to an earlier moment of its own: the recording is written again from
  // its start, with `comments` and the keys the run had up to that moment.
  void rewrite_recording(std::uint16_t seed, const std::vector<std::string>& comments,
                         const std::vector<ScriptedKey>& keys);
  // Play goes on from the replayed moment: the video goes on where it stopped.
  void resume(Machine& m);

  // The run is over: the sound and the keys flushed, every file finished. Each failure is
  // one line to `report`.
  void finish(Machine& m, const std::function<void(const std::string&)>& report);

 private:
  std::string program_;
  std::unique_ptr<KeyRecorder> recorder_;
  std::unique_ptr<WavWriter> wav_;
  std::unique_ptr<TraceWriter> trace_;
  OutputFile screenshot_, dump_;
  // --video: the file the encoder writes into; declared before the encoder, so that it
  // outlives the encoder's threads.
  OutputFile video_file_;
  std::unique_ptr<VideoExport> video_;
};
