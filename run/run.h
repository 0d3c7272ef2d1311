// SPDX-License-Identifier: MIT
// What both programs' main() do around their own logic: read the options, set up the font,
// the machine (window or headless) and the writers, run the program until its run ends, and
// write the requested screenshot, screen dump, sound file and trace.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/pc/key_script.h"
#include "core/pc/machine.h"
#include "core/pc/trace_writer.h"
#include "run/options.h"
#include "run/program_place.h"
#include "run/recording.h"

class ScoreKeeper;

struct RunContext {
  Machine& machine;
  const Options& options;
  TraceWriter* trace;  // null unless --trace
  const char* argv0;
  const std::vector<std::string>* script_comments = nullptr;  // of --keys
  KeyRecorder* recorder = nullptr;                            // null unless --record
  // The program adds what it started from besides the seed (the high-score table), as
  // comment lines: saves keep them, and a run that goes back starts from them again.
  std::vector<std::string>* start_comments = nullptr;
  // The run goes on in the window from a replayed moment (--load, --continue, F9, F8): it
  // starts from script_comments, and keeps the player's files as a live run does.
  bool resumed = false;
  // Where the game keeps its high-score table when the front end has a place of its own (the
  // web page's storage); null: the player's file (--scores), as scores_file() picks it.
  ScoreKeeper* score_keeper = nullptr;
  // Shows the player a short message where the front end can (the window's overlay); empty
  // where nothing would see it.
  std::function<void(const std::string&)> note = {};
  // A game the player played is over, and has shown the table with its entry if it `entered`
  // it (--scores-server); `game` is its number in the run (finished_recording names it);
  // empty when nothing is sent.
  std::function<void(bool entered, int game)> game_finished = {};
  // A high-score entry could not be kept: the run's status is 1 however it ends.
  bool entry_lost = false;
};

// A program that hands over to another one throws StartProgram (core/pc/machine.h): the run's
// outputs are written and the window closed, then its `path` replaces this process.

// Whether anything can ever show the run's screen: a window (which shows it again after going
// back), a screenshot, a screen dump, a video, or a program that hands its screen memory to
// the program it starts (title). Only a headless run with none of them draws unseen.
bool screen_seen(const Options& o, const ProgramInfo& info);

// Runs `body` on a fresh machine; returns the process exit status.
int run_program(int argc, char** argv, const ProgramInfo& info,
                const std::function<void(RunContext&)>& body);

// Replaces this process with `path`; returns only on failure, with errno's value.
int exec_program(const std::string& path, const std::vector<std::string>& args);
