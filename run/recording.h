// SPDX-License-Identifier: MIT
// The key scripts' files: reading one (--keys) and writing the run's keys as one (--record).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/pc/key_script.h"
#include "run/output_file.h"

// Reads a key script file ("-": standard input), at most MAX_KEY_SCRIPT_BYTES. On failure
// returns nothing and sets `error` to a message that names the file and the reason.
std::optional<std::string> read_key_script(const std::string& path, std::string& error);

// The recording's first comment lines: what made it, its seed and the program's version (a
// replay elsewhere, such as the score server's, checks it plays the same program).
std::vector<std::string> recording_header(const std::string& program, std::uint16_t seed);

// --record: writes every key that reaches the type-ahead buffer.
class KeyRecorder : public KeySink {
 public:
  explicit KeyRecorder(const std::string& path);
  ~KeyRecorder() override { close(); }
  KeyRecorder(const KeyRecorder&) = delete;
  KeyRecorder& operator=(const KeyRecorder&) = delete;
  bool ok() const { return out_.is_open(); }
  // Why the file could not be opened or finished.
  const std::string& error() const { return error_; }
  void comment(const std::string& text);
  // The recording's first lines (recording_header).
  void header(const std::string& program, std::uint16_t seed);
  void record(std::uint64_t t_ns, std::uint8_t code) override;
  // Finishes the file (renames it over its target); false if anything could not be written.
  bool close();
  // Leaves the target as it was.
  void discard() { out_.discard(); }
  // Writes the recording again from its start.
  bool can_restart() const { return out_.can_restart(); }
  void restart() { out_.restart(); }

 private:
  void put(const std::string& line);
  OutputFile out_;
  std::string error_;
};
