// SPDX-License-Identifier: MIT
#include "run/recording.h"

#include <cstdio>

#include "core/pc/heap_route.h"
#include "run/files.h"

// Returns the text only when read_input reports ok; with another result, whatever had reached
// `text` is dropped and the caller gets nothing.
std::optional<std::string> read_key_script(const std::string& path, std::string& error) {
  InputRules rules;
  rules.what = "key script";
  rules.limit = MAX_KEY_SCRIPT_BYTES;
  rules.standard_input = true;
  rules.text = true;
  std::string text;
  if (read_input(path, rules, text, error) != ReadResult::ok) return std::nullopt;
  return text;
}

// A failed open does not throw: ok() turns false and error() holds the reason, so the caller has
// to ask before relying on the recording.
KeyRecorder::KeyRecorder(const std::string& path) { out_.open(path, error_); }

void KeyRecorder::put(const std::string& line) {
  if (!out_.write(line.data(), line.size())) return;
  // A crash or a killed window must not lose the game played so far: it stays in the
  // temporary file beside the target.
  if (std::fflush(out_.file()) != 0) out_.note_failure();
}

void KeyRecorder::comment(const std::string& text) {
  AllocateBeside here(this);
  if (out_.is_open()) put("# " + text + "\n");
}

std::vector<std::string> recording_header(const std::string& program, std::uint16_t seed) {
  return {"Coilrunner " + program + " key recording; replay with --keys",
          "seed " + std::to_string(seed), std::string("version ") + COIL_VERSION};
}

// Each line goes through comment(), which puts "# " before it and leaves it out if the file is not
// open.
void KeyRecorder::header(const std::string& program, std::uint16_t seed) {
  AllocateBeside here(this);
  for (const std::string& line : recording_header(program, seed)) comment(line);
}

void KeyRecorder::record(std::uint64_t t_ns, std::uint8_t code) {
  AllocateBeside here(this);
  if (out_.is_open()) put(format_seconds(t_ns) + " " + key_name(code) + "\n");
}

// The destructor calls this too, so after an explicit close() finish runs a second time on the
// same file.
bool KeyRecorder::close() { return out_.finish(error_); }
