// SPDX-License-Identifier: MIT
// Helpers shared by the tests: a headless machine with the console font, running the built
// programs, and reading their outputs (PNG pictures: support/png.h, for the run's tests).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/pc/key_script.h"
#include "frontends/headless/headless_machine.h"

// A headless machine with no keys and no stop time, with the console font loaded.
struct TestMachine : HeadlessMachine {
  TestMachine();
  explicit TestMachine(std::vector<ScriptedKey> keys,
                       std::optional<std::uint64_t> stop_after_ns = std::nullopt);
};

// Runs a shell command line; returns its exit status (or -1).
int run_command(const std::string& command);
// Runs a built program with arguments; returns its exit status. stderr goes to `err` if given.
int run_program_file(const std::string& exe, const std::string& args, std::string* err = nullptr);

std::string temp_path(const std::string& name);
// A file system of 64 KiB (or `size`, as tmpfs takes it: "1m") mounted at `dir` (made if
// missing) for as long as it lives, to fill up: mounting one needs root, so `mounted()` says
// whether the test can go on.
class SmallTmpfs {
 public:
  explicit SmallTmpfs(const std::string& dir, const std::string& size = "64k");
  ~SmallTmpfs();
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
  bool mounted() const { return mounted_; }
  // Writes a file `filler` in it until nothing more fits.
  void fill() const;

 private:
  std::string dir_;
  bool mounted_ = false;
};

// The bytes of the console font (Lat15-VGA8), unpacked.
std::vector<std::uint8_t> console_font_bytes();
std::vector<std::uint8_t> read_file(const std::string& path);
std::string read_text_file(const std::string& path);
// The key script in the file at `path`, parsed; throws std::runtime_error, saying why, when it
// is not one.
KeyScript key_script_file(const std::string& path);
void write_text_file(const std::string& path, const std::string& text);

// Pixel value (0..3) at (x, y) of a screen memory image.
int screen_pixel(const std::vector<std::uint8_t>& screen, int x, int y);

// The characters in text row `row` from `column` on, read back from a screen memory image by
// matching each 8x8 cell with the console font's glyphs drawn in colour 3 on colour 0; a cell
// that is no character reads as '?'.
std::string screen_text(const std::vector<std::uint8_t>& screen, int row, int column, int count);
std::string screen_text(const Machine& m, int row, int column, int count);

// Collects what the machine hands its sinks: the samples of --wav, the keys of --record.
struct SoundLog : SoundSink {
  std::vector<float> samples;
  void write(const std::vector<float>& more) override {
    samples.insert(samples.end(), more.begin(), more.end());
  }
};
struct KeyLog : KeySink {
  std::vector<ScriptedKey> keys;
  void record(std::uint64_t t_ns, std::uint8_t code) override { keys.push_back({t_ns, code}); }
};
