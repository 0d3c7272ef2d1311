// SPDX-License-Identifier: MIT
// The machine for a host that must get control back every frame (a libretro front end): the
// program runs on a stack of its own, and each step() advances it by exactly one frame of
// emulated time, 1/60 s at the video export's frame times, then hands control back to the
// host where the frame ends instead of sleeping. The host's keys for a frame go in through the
// machine's scripted keys, so a run played this way replays the same from its recording.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/pc/frames.h"
#include "core/pc/key_script.h"
#include "core/pc/machine.h"
#include "frontends/stepped/program_stack.h"

class SteppedMachine : public Machine {
 public:
  // The program's stack: memory the caller keeps for as long as the program may run.
  struct Stack {
    void* base;  // the lowest address; the stack grows down from base + bytes
    std::size_t bytes;
  };

  // `keys` are delivered as a key script delivers them (a recording played on). Without
  // `stack` the machine makes a stack of its own.
  SteppedMachine(std::vector<ScriptedKey> keys, bool strict_keys,
                 std::optional<Stack> stack = std::nullopt);
  // A program still running is unwound on its own stack first.
  ~SteppedMachine() override;

  // How the program's run ended: its status, the program it starts in its place, or anything
  // else it threw (rethrown by step()).
  struct Ended {
    int status = 0;
    std::optional<StartProgram> next;
  };

  // The program to run; it starts with the first step.
  void start(std::function<void(Machine&)> program);
  // Runs the program up to the end of the next frame, with `keys` (ScriptedKey::key values)
  // typed at the frame's start. False once the program has ended (see ended()); what it threw
  // other than RunEnded and StartProgram is thrown again here, on the host's stack.
  bool step(const std::vector<int>& keys = {});
  // Keys another machine's run had, each at its own time (not before this machine's clock):
  // they reach the buffer as that run's did. A machine that follows another one, a frame
  // behind, gets them before the frame they fall in.
  void add_timed_keys(const std::vector<ScriptedKey>& keys);
  const std::optional<Ended>& ended() const { return ended_; }

  // Frames stepped so far; after step k the clock has reached frame_time_ns(k).
  std::uint64_t frames() const { return frames_; }
  // The speaker's samples of the last frame: exactly those of its 1/60 s.
  const std::vector<float>& frame_sound() const { return frame_sound_; }
  // While the program waits for its next frame, its stack is in use from here up to the
  // stack's top (with room to spare below the last frame).
  const void* stack_in_use() const;

 protected:
  void on_event() override;
  void wait_for_key() override;
  void play_samples(const std::vector<float>& samples) override;

 private:
  void end_frame();
  void add_keys(const std::vector<int>& keys);

  std::unique_ptr<ProgramStack> stack_;
  std::function<void(Machine&)> program_;
  std::optional<Ended> ended_;
  std::vector<ScriptedKey> script_;  // what the machine was given, delivered or not
  bool strict_keys_;
  bool abandoning_ = false;
  std::uint64_t frames_ = 0;
  std::vector<float> frame_sound_;
};
