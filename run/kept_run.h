// SPDX-License-Identifier: MIT
// The window's run kept in memory of its own, so that going back (F8, and F9 to a save of this
// very run) puts it back at once instead of replaying it from its start. The program runs on
// the arena's stack, and its machine and everything the run allocates live in the arena's heap
// (frontends/stepped/arena.h); every ten seconds of play the run's memory is copied. Going back
// puts back the newest copy from before the moment it goes to, with the trace and the
// recording cut back to it, and replays the seconds from there as fast as the host goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/pc/key_script.h"
#include "core/pc/machine.h"
#include "run/going_back.h"
#include "run/outputs.h"

class Arena;
class ProgramStack;

class KeptRun {
 public:
  KeptRun(GoingBack& back, Outputs& outputs);
  ~KeptRun();
  KeptRun(const KeptRun&) = delete;
  KeptRun& operator=(const KeptRun&) = delete;

  // Whether this program can keep its run so (its operator new puts the run into its arena).
  bool usable() const { return usable_; }
  // Makes the run's machine in the arena.
  std::unique_ptr<Machine> make_machine(const std::function<std::unique_ptr<Machine>()>& make);
  // Runs `program` on the arena's stack until it ends; whatever ended it is thrown again here,
  // on the host's stack. Copies of an earlier program are forgotten.
  void run(const std::function<void()>& program);

  // The window's host turn (WindowConfig::host_turn), on the program's stack: copies the run
  // now and then when it `may_copy`, and goes back when asked to. Going back does not return
  // here: the run goes on where its copy was made, as a replay towards the moment.
  void host_turn(bool may_copy);
  // Asks to go back to `to` at the next host turn; false when it cannot be done at once (no
  // copy from before its moment).
  bool go_back(const GoBack& to);
  // Told once the run has gone back, with what it went back to.
  std::function<void(const GoBack&)> went_back;

  // The copies kept and their bytes (for the benchmark).
  std::size_t copies() const { return copies_.size(); }
  std::size_t copy_bytes() const;

 private:
  struct Copy {
    std::uint64_t at_ns;
    std::size_t keys;  // of the run's key log
    std::optional<GoingBack::TraceMark> trace;
    std::vector<std::byte> memory;
  };
  struct Pending {
    std::size_t copy;
    std::vector<ScriptedKey> keys;  // the run's keys after the copy, up to the moment
    GoBack to;
  };
  enum class Request { copy, put_back };

  void ask(Request r);
  void keep_copy();
  void went_back_now();

  GoingBack& back_;
  Outputs& outputs_;
  bool usable_ = false;
  std::unique_ptr<Arena> arena_;
  ProgramStack* stack_ = nullptr;  // in the arena
  Machine* machine_ = nullptr;     // in the arena
  std::vector<Copy> copies_;
  std::optional<Pending> pending_;
  Request request_ = Request::copy;
  bool put_back_ = false;  // the copy the program wakes up in was put back
  std::uint64_t next_copy_ns_ = 0;
};
