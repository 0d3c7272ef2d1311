// SPDX-License-Identifier: MIT
// A program run on a stack of its own (Boost.Context): the host starts it and resumes it, and
// it gives control back to the host where it waits. The stepped machine runs its program so,
// and so does the window whose run is kept for going back (run/kept_run.h). Kept in the run's
// own memory, the record of where the program waits is copied with the run and put back with
// it, so that the host then resumes the program where the copy was made.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

class ProgramStack {
 public:
  // The stack: `bytes` at `base` (memory the caller keeps for as long as the program may run),
  // or, without `base`, a stack made here.
  explicit ProgramStack(void* base = nullptr, std::size_t bytes = 0);
  ~ProgramStack();
  ProgramStack(const ProgramStack&) = delete;
  ProgramStack& operator=(const ProgramStack&) = delete;

  // The program, run from the host's next to_program(). Whatever it throws is caught at the
  // top of its own stack and kept for the host (ended_by).
  void start(std::function<void()> program);
  // On the host's stack: runs the program until it gives control back or ends.
  void to_program();
  // On the program's stack: gives control back to the host until it resumes the program.
  void to_host();
  // Whether the program is started and has not ended.
  bool running() const;
  // What ended it, if it threw.
  std::exception_ptr take_ended_by() { return std::exchange(ended_by_, nullptr); }
  // While the program waits, its stack is in use from here up to the stack's top (with room to
  // spare below the last frame).
  const void* in_use() const;

 private:
  struct Sides;
  std::unique_ptr<Sides> sides_;
  std::function<void()> program_;
  std::exception_ptr ended_by_;
};
