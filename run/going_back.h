// SPDX-License-Identifier: MIT
// Going back in a run: saving it (F5, --save), loading a save (F9, --load) and taking back a
// few seconds (F8). A run goes back by starting its program again and replaying its keys up to
// the moment it goes to (docs/replays.md). What it needs is the machine, a folder for the saves
// and a way to tell the player; the keys that ask for it are the front end's.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pc/key_script.h"
#include "core/pc/machine.h"
#include "core/pc/trace_digest.h"
#include "core/pc/trace_writer.h"
#include "run/options.h"
#include "run/output_file.h"
#include "run/save_state.h"

// Thrown out of a run that goes back (a save loaded, a rewind): the program starts again from
// its start, replays `keys` up to `live_ns` as fast as the host goes, and play goes on from
// there.
struct GoBack {
  std::uint16_t seed = 0;
  std::vector<ScriptedKey> keys;
  std::uint64_t live_ns = 0;
  std::vector<std::string> comments;  // what the run starts from besides its seed
  std::optional<SaveState> save;      // a save loaded: checked where its replay ends
  std::string save_path;
  // Where the run was before a load: it goes back there if the save does not match.
  std::shared_ptr<const GoBack> before;
  // The keys are the run's own up to `live_ns` (a rewind, or a save made of this run): what it
  // wrote up to there is the same again.
  bool same_run = false;
  std::string message;  // shown when play goes on
};

// The run up to the clock's time, as a point to go back to: its keys up to `at_ns`.
GoBack run_point(const Machine& m, std::uint16_t seed, const std::vector<std::string>& comments,
                 std::uint64_t at_ns);

// Tells the player: `line` for standard error (empty for none), `message` on the screen.
using Tell = std::function<void(const std::string& line, const std::string& message)>;
// Says what went wrong at the end of a run, one line each.
using Report = std::function<void(const std::string& line)>;

// Where the player's saves are kept (F5, F9): a folder natively, the browser's storage in the
// web page.
class SaveShelf {
 public:
  virtual ~SaveShelf() = default;
  // Keeps `text` as a new save made at `local`, never over another; `name` says where it went.
  // False with why.
  virtual bool keep(const std::tm& local, const std::string& text, std::string& name,
                    std::string& error) = 0;
  // The newest save by its name's time: its name (empty when there is none) and text. False,
  // with the name, when it cannot be read; false without a name when the shelf itself cannot
  // be looked into, `error` saying why.
  virtual bool newest(std::string& name, std::string& text, std::string& error) = 0;
};

// The saves folder: each save a file named by its time; made when the first save is kept.
std::unique_ptr<SaveShelf> saves_folder(std::string dir);

// F8 takes back this much emulated time.
inline constexpr std::uint64_t REWIND_NS = 5'000'000'000;

class GoingBack {
 public:
  GoingBack() = default;
  GoingBack(const GoingBack&) = delete;
  GoingBack& operator=(const GoingBack&) = delete;

  // What the run starts from: the seed, and what the program adds besides it (the high-score
  // table, as comment lines). Saves keep them, and going back starts from them again.
  std::uint16_t seed = 0;
  std::vector<std::string> start_comments;

  // --load: the save's keys and seed become the run's key script, and headless the run stops
  // at the save's end unless --stop-after goes further. False with the exit status and why.
  bool read_load(Options& o, KeyScript& script, int& status, std::string& error);
  // The save state that --load named, if any.
  const std::optional<SaveState>& loading() const { return load_; }

  // Saves and loads need the trace's digest: --save, --load, and a run where the player may
  // save at any moment (the game in the window).
  static bool needs_digest(const Options& o, bool player_saves);
  // Feeds the digest from `trace`, which writes into it until it is closed or gone: this
  // outlives `trace`. With `player_saves` the trace's place is noted now and then, so that
  // going back replays only the trace after the last note.
  void attach_digest(TraceWriter& trace, bool player_saves);
  // With the machine made: claims --save's file and starts --load's check. False with why.
  bool start(Machine& m, const Options& o, std::string& error);
  // The run is over: whether it reached --load's save and matched it; `report` says why not.
  bool check_load(Machine& m, const Report& report);
  // The run is over and not refused: --save written.
  void finish(Machine& m, const Options& o, const Report& report);
  // The run is refused: --save leaves its target as it was.
  void discard();

  // Where saves go and how the player is told; `can_rewrite` says whether the outputs can be
  // written again from an earlier point (none goes to a stream).
  void set_player(std::string saves_dir, Tell tell, std::function<bool()> can_rewrite);
  void set_player(std::unique_ptr<SaveShelf> saves, Tell tell, std::function<bool()> can_rewrite);
  // The player's keys: save now, load the newest save, take back REWIND_NS. The last two throw
  // GoBack, unless they cannot (and say why).
  void save_now(const Machine& m);
  void load_newest(const Machine& m);
  void rewind(const Machine& m);

  // A run whose memory is copied goes back at once instead (run/kept_run.h): `at_once` is asked
  // first whenever the run goes back within itself (a rewind, a save of this very run), and
  // returns whether it does.
  void set_at_once(std::function<bool(const GoBack&)> at_once) { at_once_ = std::move(at_once); }

  // Where the trace and its digest are at `m`'s clock, for going back there at once.
  struct TraceMark {
    std::uint64_t at_ns, lines, bytes;
    std::unique_ptr<TraceDigest> digest;
  };
  std::optional<TraceMark> trace_mark(const Machine& m) const;
  // The run was put back to `mark`'s moment: the trace and its digest go on from there.
  void went_back_to(const std::optional<TraceMark>& mark);

  // Starts the machine again towards `back`: from its seed (the other start comments come
  // again from the program), with the trace and its digest from the last note before it, and
  // a loaded save's check; play goes on with the message `back` has for the player.
  void restart(Machine& m, const GoBack& back, TraceWriter* trace);
  // A save loaded (`back` has one) is checked where its replay ends: one that does not match
  // is not loaded, and the run goes back to where it was.
  void watch_load(Machine& m, const GoBack& back);

 private:
  SaveState save_of(const Machine& m) const;
  void mark_from(Machine& m, std::uint64_t at_ns);
  bool can_go_back();
  void tell(const std::string& line, const std::string& message) const;

  std::optional<SaveState> load_;
  std::unique_ptr<TraceDigest> digest_;
  std::unique_ptr<SaveCheck> check_;
  std::shared_ptr<const GoBack> before_load_;  // where a load that does not match goes back to
  TraceWriter* trace_ = nullptr;
  bool marking_ = false;
  // In a run where the player saves, the trace's place and digest are noted now and then.
  std::vector<TraceMark> marks_;
  std::function<bool(const GoBack&)> at_once_;
  OutputFile save_file_;  // --save: claimed when the run starts, renamed into place at its end
  std::unique_ptr<SaveShelf> saves_;
  Tell tell_;
  std::function<bool()> can_rewrite_;
};
