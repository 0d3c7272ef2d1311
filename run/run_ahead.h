// SPDX-License-Identifier: MIT
// --run-ahead N: the window shows its run N frames ahead of its clock, so that a key's effect is
// seen N frames sooner. A second run of the same program follows the window's, a frame at a
// time and with the same keys at the same times, on the stepped machine; for each picture it
// is copied, run N frames on, its screen taken, and put back (frontends/stepped/run_copy.h).
// The window's own run, what it writes and what it plays, is untouched.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pc/font.h"
#include "core/pc/machine.h"
#include "core/pc/screen.h"
#include "run/run.h"

class SteppedMachine;

// What the run the window shows ahead starts from: as the window's run did.
struct AheadStart {
  std::uint16_t seed = 0;
  std::optional<ScreenMemory> handed_screen;
  int handed_palette = 0;
  std::function<void(RunContext&)> body;  // the program
  Options options;                        // what the program reads of them
};

class RunAhead {
 public:
  // `start` is asked whenever the run ahead begins again: at the first picture, after the
  // window's run went back, and when `table` changes (the lines of the high-score table the
  // window's run started from, which its program adds as it reads the table).
  RunAhead(int frames, Font font, std::function<AheadStart()> start,
           const std::vector<std::string>& table);
  ~RunAhead();
  RunAhead(const RunAhead&) = delete;
  RunAhead& operator=(const RunAhead&) = delete;

  // Whether this program can copy runs (its operator new puts them into their arena).
  bool usable() const { return usable_; }
  // The screen `frames` frames ahead of `m`'s clock, with the keys `m` has had so far, and its
  // palette; null when there is none (the program ahead has ended).
  const ScreenMemory* ahead_of(const Machine& m, int& palette);
  // How often the run ahead began from the program's start.
  std::size_t begun() const { return begun_; }

 private:
  struct Shadow;
  // A copy of the run ahead, with the keys it had been given.
  struct Kept {
    std::uint64_t frames;
    std::size_t fed;
    ScriptedKey last_fed;
    std::vector<std::byte> memory;
  };
  void begin();
  void end();
  bool follow(const Machine& m);
  bool back_to_copy(const std::vector<ScriptedKey>& log, std::uint64_t t);
  void keep_copy_now_and_then(const SteppedMachine& sm);

  int frames_;
  Font font_;
  std::function<AheadStart()> start_;
  const std::vector<std::string>& table_;
  std::size_t started_with_ = 0;  // lines of the table when the run ahead began
  bool usable_ = false;
  struct Memory;
  std::unique_ptr<Memory> memory_;
  Shadow* shadow_ = nullptr;  // in the arena
  std::size_t fed_ = 0;       // keys of the window's run given to the one ahead
  ScriptedKey last_fed_{};
  std::vector<std::byte> copy_;
  std::vector<Kept> kept_;
  std::size_t begun_ = 0;
  ScreenMemory shown_{};
  int shown_palette_ = 0;
  bool have_shown_ = false;
  std::uint64_t made_at_ = ~std::uint64_t(0);  // the window's clock the picture is for
};
