// SPDX-License-Identifier: MIT
// A small libretro front end for the tests: loads the core with dlopen and plays it frame by
// frame, keeping the last picture and every sample it was given. One at a time in a process.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class RetroHost {
 public:
  // Loads the core and initialises it; `save_dir` is where it keeps its high scores.
  RetroHost(const std::string& core_path, std::string save_dir);
  ~RetroHost();
  RetroHost(const RetroHost&) = delete;
  RetroHost& operator=(const RetroHost&) = delete;

  // Starts the core without content (empty path) or with a recording or save.
  bool load(const std::string& content = "");
  void run(std::uint64_t frames = 1);
  void reset();
  std::vector<std::uint8_t> serialize();
  // Into a buffer kept from before, resized to the state's size as a front end's would be.
  bool serialize(std::vector<std::uint8_t>& into);
  // The text of the state the run stands at (before its snapshot): its keys, its table and its
  // trace's digest.
  std::string state_text();
  bool unserialize(const std::vector<std::uint8_t>& state);
  // A key pressed on the keyboard, as the front end passes it on.
  void type(unsigned keycode, std::uint32_t character);

  // Buttons held (one bit per RETRO_DEVICE_ID_JOYPAD_* id), read at each frame's input poll.
  std::uint16_t pad = 0;
  // The last picture (0xRRGGBB, 320 x 200) and every left-channel sample so far; both channels
  // must be the same.
  std::vector<std::uint32_t> picture;
  std::vector<std::int16_t> sound;
  bool channels_differ = false;
  bool shutdown_asked = false;
  std::uint64_t frames = 0;
  double fps = 0, sample_rate = 0, aspect = 0;
  unsigned width = 0, height = 0;
  std::string save_dir;
  std::map<std::string, std::string> variables;  // the core's options set
  std::vector<std::string> log;                  // the core's log lines

 private:
  struct Api;
  Api* api_;
  void* handle_;
};
