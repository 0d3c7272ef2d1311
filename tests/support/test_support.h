// SPDX-License-Identifier: MIT
// Helpers shared by the tests: a headless machine with the console font, running the built
// programs, and reading their outputs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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
std::vector<std::uint8_t> read_file(const std::string& path);
std::string read_text_file(const std::string& path);
void write_text_file(const std::string& path, const std::string& text);

// An RGB picture read back from a PNG file; empty when it cannot be read.
struct Png {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t at(int x, int y) const {
    const std::uint8_t* p = &rgb[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3];
    return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
  }
};
Png read_png(const std::string& path);

// Pixel value (0..3) at (x, y) of a screen memory image.
int screen_pixel(const std::vector<std::uint8_t>& screen, int x, int y);

// The characters in text row `row` from `column` on, read back from a screen memory image by
// matching each 8x8 cell with the console font's glyphs drawn in colour 3 on colour 0; a cell
// that is no character reads as '?'.
std::string screen_text(const std::vector<std::uint8_t>& screen, int row, int column, int count);
std::string screen_text(const Machine& m, int row, int column, int count);
