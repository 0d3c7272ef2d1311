// SPDX-License-Identifier: MIT
#include "run/outputs.h"

#include "core/pc/speaker.h"
#include "frontends/video/video_module.h"
#include "run/pictures.h"
#include "run/trace_file.h"

namespace {

// The encoder goes back over what it wrote, so a video goes into a temporary file beside its
// target, never into a device, a pipe or standard output.
bool open_video_file(const std::string& path, OutputFile& file, std::string& error) {
  if (!file.open(path, error)) return false;
  // Only a temporary file passes here: a target written in place, or standard output, has none
  // behind it.
  if (file.can_restart()) return true;
  file.discard();
  error = "cannot write " + path + ": not a regular file";
  return false;
}

}  // namespace

bool Outputs::open(const Options& o, const std::string& program, std::string& error) {
  program_ = program;
  // The result is error.empty(), so text left over from the caller would count as a failure.
  error.clear();
  // Every file is tried, so that none is left half made; the first failure is the one told.
  auto opened = [&](bool ok, const std::string& why) {
    if (!ok && error.empty()) error = why;
  };
  if (!o.record.empty()) {
    recorder_ = std::make_unique<KeyRecorder>(o.record);
    opened(recorder_->ok(), recorder_->error());
  }
  if (!o.wav.empty()) {
    wav_ = std::make_unique<WavWriter>(o.wav, Speaker::RATE);
    opened(wav_->ok(), wav_->error());
  }
  if (!o.trace.empty()) {
    auto file = std::make_unique<TraceFile>(o.trace);
    // Asked before the move below, which leaves `file` null.
    opened(file->ok(), file->error());
    trace_ = std::make_unique<TraceWriter>(std::move(file));
  }
  std::string why;
  // `why` reaches the lambda by reference, so it is read after open() has set it, whichever
  // argument is evaluated first.
  if (!o.screenshot.empty()) opened(screenshot_.open(o.screenshot, why), why);
  if (!o.dump_screen.empty()) opened(dump_.open(o.dump_screen, why), why);
  return error.empty();
}

void Outputs::discard() {
  if (recorder_) recorder_->discard();
  if (wav_) wav_->discard();
  if (trace_) trace_->discard();
  screenshot_.discard();
  dump_.discard();
  // The encoder is told before video_file_ closes the stream it was given.
  if (video_) video_->abandon();
  video_file_.discard();
}

TraceWriter& Outputs::digest_trace() {
  if (!trace_) trace_ = std::make_unique<TraceWriter>();
  return *trace_;
}

void Outputs::write_header(std::uint16_t seed) {
  if (!recorder_) return;
  recorder_->header(program_, seed);
}

// Either pointer is null when its option was not given. Outputs keeps ownership, so finish() takes
// both back before it closes the writers.
void Outputs::attach(Machine& m) {
  m.set_recorder(recorder_.get());
  m.set_sound_sink(wav_.get());
}

bool Outputs::start_video(Machine& m, const Options& o, const std::string& encoder_dir,
                          std::string& error) {
  if (o.video.empty()) return true;
  // Loaded before the file is opened, so a failed load leaves no temporary file behind.
  auto writer = load_video_writer(encoder_dir, error);
  if (!writer) {
    error = "cannot write " + o.video + ": " + error;
    return false;
  }
  if (!open_video_file(o.video, video_file_, error)) return false;
  video_ = std::make_unique<VideoExport>();
  return video_->start(m, std::move(writer), video_file_.file(), o.video, o.video_w, o.video_h,
                       !o.no_aspect, o.video_from_ns, error);
}

// An output that was not asked for is no obstacle, and the sound and the video are not consulted.
bool Outputs::can_rewrite() const {
  return (!recorder_ || recorder_->can_restart()) && (!trace_ || trace_->can_restart());
}

void Outputs::pause(Machine& m) {
  m.flush_sound();
  if (video_) video_->pause(m.now_ns());
}

void Outputs::restart_recording(std::uint16_t seed) {
  if (recorder_) recorder_->restart();
  write_header(seed);
}

void Outputs::rewrite_recording(std::uint16_t seed, const std::vector<std::string>& comments,
                                const std::vector<ScriptedKey>& keys) {
  if (!recorder_) return;
  // Header, comments and keys follow in this order, the keys as the vector has them, each code cut
  // to one byte.
  restart_recording(seed);
  for (const std::string& line : comments) recorder_->comment(line);
  for (const ScriptedKey& k : keys) recorder_->record(k.t_ns, std::uint8_t(k.key));
}

// The video keeps what the player saw, and goes on where play goes on.
void Outputs::resume(Machine& m) {
  if (video_) video_->resume(m);
}

void Outputs::finish(Machine& m, const std::function<void(const std::string&)>& report) {
  // Pending sound goes out while the sink is still attached; then the pointers are taken away, so
  // the machine holds none to a writer closed below.
  m.flush_sound();
  m.set_recorder(nullptr);
  m.set_sound_sink(nullptr);
  // A recording ends with "# end SECONDS", the emulated time its run ended at.
  if (recorder_) recorder_->comment("end " + format_seconds(m.now_ns()));
  auto check = [&](bool good, const std::string& message) {
    if (!good) report(message);
  };
  if (wav_) check(wav_->close(), wav_->error());
  if (trace_) check(trace_->close(), trace_->error());
  if (recorder_) check(recorder_->close(), recorder_->error());
  std::string why;
  for (OutputFile* out : {&screenshot_, &dump_}) {
    if (!out->is_open()) continue;
    bool written = out == &screenshot_ ? write_screenshot(out->file(), m.screen(), m.palette())
                                       : write_screen_dump(out->file(), m.screen());
    // The picture functions write straight to the stream, so a failure must be noted here;
    // finish() then drops the temporary file instead of renaming a partial picture over the
    // target.
    if (!written) out->note_failure();
    check(out->finish(why), why);
  }
  // The encoder finishes before its file is renamed. Without --video the else branch runs, where
  // finish() on a file never opened gives true and nothing is reported.
  if (video_ && !video_->finish(why)) {
    video_file_.discard();
    report(why);
  } else {
    check(video_file_.finish(why), why);
  }
}
