// SPDX-License-Identifier: MIT
// --trace: the game writes one JSON object a line; this keeps the file and feeds the digest.
//
// A run writes hundreds of thousands of lines, and loading a save state makes every one of them
// again, so the game hands over only the values a line shows and the function that formats
// them: the formatting, the file and the digest are done on the writer's own thread (where the
// machine has threads), and the game's thread only copies the values. The lines keep their
// order and are the same bytes either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TraceDigest;

// Where the trace's bytes go (the run's file). Writes come in order, a block of lines at a time;
// the first failure is kept and reported by finish().
class TraceOutput {
 public:
  virtual ~TraceOutput() = default;
  virtual void write(const char* data, std::size_t size) = 0;
  // Whether it can be cut back and written again (a file can, a pipe cannot).
  virtual bool can_restart() const = 0;
  // Keeps the first `bytes` and writes on from there.
  virtual void restart_at(std::uint64_t bytes) = 0;
  // The trace is whole: false, with `error` naming the file and the reason, if anything of it
  // could not be written.
  virtual bool finish(std::string& error) = 0;
  // The trace is not kept: what was there before stays as it was.
  virtual void discard() = 0;
};

class TraceWriter {
 public:
  // The most one line may take, its newline included.
  static constexpr std::size_t LINE_ROOM = 4096;
  // Makes a line from `size` bytes of values: writes it at `out` (LINE_ROOM - 1 bytes of room),
  // without its newline, and returns its end. It runs on the writer's thread: it may read only
  // the values.
  using Format = char* (*)(const void* values, std::size_t size, char* out);

  // Without an output the lines only go to the digest (save states).
  explicit TraceWriter(std::unique_ptr<TraceOutput> out = nullptr);
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;
  // Why the output could not be finished.
  const std::string& error() const { return error_; }
  // One line, made later by `format` from a copy of the values (at most LINE_ROOM bytes).
  void write(Format format, const void* values, std::size_t size);
  // One line of text (without its newline, shorter than LINE_ROOM).
  void write_line(std::string_view text);
  // Waits until every line written so far is in the file's buffer and in the digest.
  void flush();
  // Lines written so far, and their bytes (which waits for them).
  std::uint64_t lines() const { return count_; }
  std::uint64_t bytes();
  // Goes back to where `lines` lines and `bytes` bytes had been written (a run gone back to its
  // start, replaying what it wrote): the file is cut there, and the next `lines` lines are the
  // same again, so the program passes them over (skip_line) instead of writing them.
  bool can_restart() const { return !out_ || out_->can_restart(); }
  void restart_at(std::uint64_t lines, std::uint64_t bytes);
  void restart() { restart_at(0, 0); }
  // The run itself was put back to where `lines` lines and `bytes` bytes had been written: the
  // file is cut there, and the next line written is the one after them.
  void go_on_at(std::uint64_t lines, std::uint64_t bytes);
  bool skipping() const { return skip_ > 0; }
  void skip_line() {
    --skip_;
    ++count_;
  }
  // Finishes the output (a file is renamed over its target); false if anything could not be
  // written. Closing again does nothing more.
  bool close();
  // Leaves the target as it was.
  void discard();
  // Every line also goes into `digest` when set (it must outlive the writer); reading the
  // digest waits for the lines written so far.
  void set_digest(TraceDigest* digest);
  // The lines are made on the game's thread: a run whose memory is copied whole (the libretro
  // core's states) has no other thread.
  void make_lines_here();

 private:
  void cut_at(std::uint64_t bytes);
  struct Lines;
  std::unique_ptr<TraceOutput> out_;
  bool closed_ = false;  // finished or discarded: nothing more goes to out_
  std::string error_;
  TraceDigest* digest_ = nullptr;
  std::unique_ptr<Lines> lines_;
  std::uint64_t count_ = 0, skip_ = 0;
};
