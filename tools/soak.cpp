// SPDX-License-Identifier: MIT
// Soak: the headless game over many seeds, each under a random key script (direction letters
// and every code 0..255, ESC included), several runs at a time. Every trace line is checked
// against the invariants of the game state, the run must end cleanly with nothing on standard
// error (the sanitizer build reports there), and each seed's first stretch is run twice to
// check that the same seed and script give the same trace.
//
//   soak [--hours H] [--run-hours R] [--replay-hours D] [--jobs J] [--first-seed N]
//        [--game PATH] [--work DIR]
//   soak --check TRACE     checks the lines of a trace file written with --trace
//
// Prints each run as it ends, then the emulated hours, keys, ticks and every failure with the
// seed and emulated time that reproduce it (the key script stays in the work folder).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program. run_game hands it to posix_spawn, which is how the
// sanitizer options set in main reach the game.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int SERPENTS = 7;

// One entry of the serpents array. Slot 0 is the player's serpent, and slots 3 to 5 are the ones
// the check counts as live enemies.
struct Serpent {
  long alive, dying, length, col, row, x, y;
  char dir;
};
struct Egg {
  long present, cell;
};
// One tick of the trace as read. The numbers are kept as long even where only 0 or 1 is valid, so
// that a wild value survives to be reported by Checker::check.
struct Line {
  long tick, attract_mode, level_number, maze_number, score, serpents_left, live_enemy_count,
      enemy_clock, move_count, entry_countdown, delay_adjust, sound_on, colour_set_flag;
  std::uint64_t t_ns;
  Serpent serpents[SERPENTS];
  Egg eggs[SERPENTS];
  long frog_col, frog_row, frog_visible, frog_in_maze, frog_busy;
};

// Fields every trace line carries: 13 numbers and the time, 8 per serpent, 2 per egg, 5 frog.
constexpr int FIELDS = 14 + 8 * SERPENTS + 2 * SERPENTS + 5;

// The numbers of a trace line, by the key they have in the object they sit in.
template <class T>
struct Field {
  std::string_view key;
  long T::*member;
};

constexpr Field<Line> TOP_FIELDS[] = {
    {"tick", &Line::tick},
    {"attract_mode", &Line::attract_mode},
    {"level_number", &Line::level_number},
    {"maze_number", &Line::maze_number},
    {"score", &Line::score},
    {"serpents_left", &Line::serpents_left},
    {"live_enemy_count", &Line::live_enemy_count},
    {"enemy_clock", &Line::enemy_clock},
    {"move_count", &Line::move_count},
    {"entry_countdown", &Line::entry_countdown},
    {"delay_adjust", &Line::delay_adjust},
    {"sound_on", &Line::sound_on},
    {"colour_set_flag", &Line::colour_set_flag},
};
constexpr Field<Serpent> SERPENT_FIELDS[] = {
    {"alive", &Serpent::alive}, {"dying", &Serpent::dying}, {"length", &Serpent::length},
    {"col", &Serpent::col},     {"row", &Serpent::row},     {"x", &Serpent::x},
    {"y", &Serpent::y},
};
constexpr Field<Egg> EGG_FIELDS[] = {{"present", &Egg::present}, {"cell", &Egg::cell}};
constexpr Field<Line> FROG_FIELDS[] = {
    {"col", &Line::frog_col},         {"row", &Line::frog_row},   {"visible", &Line::frog_visible},
    {"in_maze", &Line::frog_in_maze}, {"busy", &Line::frog_busy},
};

template <class T, std::size_t N>
long* field_named(T& record, const Field<T> (&fields)[N], std::string_view key) {
  for (const Field<T>& f : fields)
    if (f.key == key) return &(record.*f.member);
  return nullptr;
}

// Reads one trace line without building a tree: a field is known by its key and by the array
// or object it sits in.
class LineReader {
 public:
  LineReader(std::string_view text, Line& out) : s_(text), out_(out) {}

  // False when the line is not what the game writes.
  bool read() {
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '"') {
        if (!member()) return false;
        continue;
      }
      if (c == '{' && (section_ == SERPENTS_ARRAY || section_ == EGGS_ARRAY)) ++index_;
      if (c == ']' || (c == '}' && section_ == FROG)) section_ = TOP;
      ++i_;  // and commas and the outer braces
    }
    return found_ == FIELDS;
  }

 private:
  enum Section { TOP, SERPENTS_ARRAY, EGGS_ARRAY, FROG };

  bool at(char c) const { return i_ < s_.size() && s_[i_] == c; }
  bool at_digit() const { return i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9'; }
  bool in_array() const { return index_ >= 0 && index_ < SERPENTS; }

  // "key": and what follows it.
  bool member() {
    const std::size_t end = s_.find('"', i_ + 1);
    if (end == std::string_view::npos) return false;
    const std::string_view key = s_.substr(i_ + 1, end - i_ - 1);
    i_ = end + 1;
    if (!at(':')) return false;
    ++i_;
    if (i_ >= s_.size()) return false;
    if (at('[')) return open_array(key);
    if (at('{')) return open_frog(key);
    if (at('"')) return direction(key);
    if (key == "t" && section_ == TOP) return time();
    long v = 0;
    return number(v) && set(key, v);
  }

  bool open_array(std::string_view key) {
    section_ = key == "serpents" ? SERPENTS_ARRAY : key == "eggs" ? EGGS_ARRAY : TOP;
    if (section_ == TOP) return false;
    index_ = -1;
    ++i_;
    return true;
  }

  bool open_frog(std::string_view key) {
    if (key != "frog") return false;
    section_ = FROG;
    ++i_;
    return true;
  }

  // Only the direction is a string: one letter, or \u00XX for any other byte.
  bool direction(std::string_view key) {
    if (section_ != SERPENTS_ARRAY || key != "dir" || !in_array()) return false;
    const std::size_t end = s_.find('"', i_ + 1);
    if (end == std::string_view::npos) return false;
    const std::string_view v = s_.substr(i_ + 1, end - i_ - 1);
    out_.serpents[index_].dir =
        v.size() == 1   ? v[0]
        : v.size() == 6 ? char(std::strtol(std::string(v.substr(2)).c_str(), nullptr, 16))
                        : '?';
    ++found_;
    i_ = end + 1;
    return true;
  }

  // Seconds with exactly nine decimals.
  bool time() {
    long whole = 0, frac = 0;
    if (!number(whole) || !at('.')) return false;
    ++i_;
    const std::size_t start = i_;
    if (!number(frac) || i_ - start != 9) return false;
    out_.t_ns = std::uint64_t(whole) * 1'000'000'000ULL + std::uint64_t(frac);
    ++found_;
    return true;
  }

  bool number(long& v) {
    const bool negative = at('-');
    if (negative) ++i_;
    if (!at_digit()) return false;
    long n = 0;
    while (at_digit()) n = n * 10 + (s_[i_++] - '0');
    v = negative ? -n : n;
    return true;
  }

  bool set(std::string_view key, long v) {
    long* f = nullptr;
    if (section_ == TOP) f = field_named(out_, TOP_FIELDS, key);
    if (section_ == SERPENTS_ARRAY && in_array())
      f = field_named(out_.serpents[index_], SERPENT_FIELDS, key);
    if (section_ == EGGS_ARRAY && in_array()) f = field_named(out_.eggs[index_], EGG_FIELDS, key);
    if (section_ == FROG) f = field_named(out_, FROG_FIELDS, key);
    if (!f) return false;
    *f = v;
    ++found_;
    return true;
  }

  std::string_view s_;
  Line& out_;
  std::size_t i_ = 0;
  Section section_ = TOP;
  int index_ = -1;  // the object's place in its array
  int found_ = 0;
};

bool parse_line(std::string_view s, Line& out) { return LineReader(s, out).read(); }

// Gives seconds with three decimals for messages: 1234567890 ns becomes "1.235".
std::string seconds(std::uint64_t ns) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", double(ns) / 1e9);
  return buf;
}

// The invariants of one run, line by line.
class Checker {
 public:
  explicit Checker(int seed) : seed_(seed) {}

  // Takes the lines in trace order, without their newline. Counting and hashing come before
  // parsing, so that an unreadable line still takes part in the comparison of two runs. Such a
  // line does not become prev_, and the next one is compared with the last line that did read.
  void line(std::string_view text) {
    ++lines_;
    hash_ = fnv(hash_, text);
    // The hash covers all lines so far, so one comparison at the last line of the earlier run
    // checks that whole stretch. Without a call to expect the line number stays 0, which lines_
    // never equals here, and nothing is compared.
    if (lines_ == expect_lines_ && hash_ != expect_hash_)
      fail(prev_t_, "the trace differs from the first run's within its first " +
                        std::to_string(lines_) + " lines");
    Line l{};
    if (!parse_line(text, l)) {
      fail(prev_t_, "a trace line that does not read: " + std::string(text.substr(0, 120)));
      return;
    }
    check(l);
    prev_ = l;
    prev_t_ = l.t_ns;
    have_prev_ = true;
  }

  // The trace must have these first lines with this hash (the same run made before).
  void expect(std::uint64_t lines, std::uint64_t hash) {
    // Must be set before that many lines have been fed, because the comparison happens only at the
    // moment the count is reached.
    expect_lines_ = lines;
    expect_hash_ = hash;
  }
  std::uint64_t hash() const { return hash_; }
  std::uint64_t lines() const { return lines_; }
  std::uint64_t last_t() const { return prev_t_; }
  std::uint64_t last_tick() const { return have_prev_ ? std::uint64_t(prev_.tick) : 0; }
  void fail(std::uint64_t t_ns, const std::string& what) {
    ++failure_count_;
    // Only the first ten texts are kept, so a run that breaks a rule on every tick cannot fill
    // memory or the report. failure_count_ still counts them all.
    if (failures_.size() < 10)
      failures_.push_back("seed " + std::to_string(seed_) + " at " + seconds(t_ns) + " s: " + what);
  }
  const std::vector<std::string>& failures() const { return failures_; }
  int failure_count() const { return failure_count_; }

 private:
  static std::uint64_t fnv(std::uint64_t h, std::string_view s) {
    // This is 64-bit FNV-1a. The cast to an unsigned byte keeps a negative char from spreading its
    // sign over the upper bits. The newline mixed in at the end makes line boundaries count, so
    // "ab", "c" and "a", "bc" hash differently.
    for (char c : s) h = (h ^ std::uint8_t(c)) * 0x100000001B3ULL;
    return (h ^ '\n') * 0x100000001B3ULL;
  }

  void check(const Line& l) {
    // Takes the condition that breaks a rule, not the one that keeps it. It does not stop the
    // check, so one line can yield several failures.
    auto bad = [&](bool cond, const std::string& what) {
      if (cond) fail(l.t_ns, "tick " + std::to_string(l.tick) + ": " + what);
    };
    auto in = [](long v, long lo, long hi) { return v >= lo && v <= hi; };
    // The first line read has nothing to follow, so a trace may begin at any tick. From then on
    // ticks go up by exactly one, while two lines may carry the same time.
    if (have_prev_) {
      bad(l.tick != prev_.tick + 1, "tick does not follow " + std::to_string(prev_.tick));
      bad(l.t_ns < prev_.t_ns, "time runs backwards");
      // The game-over tick shows 0 serpents left; the next tick belongs to a new game.
      bad(prev_.serpents_left == 0 && l.serpents_left != 3, "a tick after game over");
    }
    bad(!in(l.attract_mode, 0, 1) || !in(l.sound_on, 0, 1) || !in(l.colour_set_flag, 0, 1),
        "a flag that is neither 0 nor 1");
    bad(!in(l.level_number, 0, 127), "level_number " + std::to_string(l.level_number));
    bad(!in(l.maze_number, 0, l.attract_mode ? 4 : 19),
        "maze_number " + std::to_string(l.maze_number));
    bad(!in(l.serpents_left, 0, 1000), "serpents_left " + std::to_string(l.serpents_left));
    bad(l.score < 0, "a negative score");
    // The count is worked out again from the serpents themselves, so the game's own counter is
    // checked against the state it should mirror.
    int live = 0;
    for (int s = 3; s <= 5; ++s) live += l.serpents[s].alive == 1;
    bad(l.live_enemy_count != live, "live_enemy_count " + std::to_string(l.live_enemy_count) +
                                        " with " + std::to_string(live) + " enemies alive");
    for (int s = 0; s < SERPENTS; ++s) {
      const Serpent& p = l.serpents[s];
      std::string who = "serpent " + std::to_string(s) + " ";
      bad(!in(p.alive, 0, 1) || !in(p.dying, 0, 2), who + "alive/dying out of range");
      bad(p.dying && !p.alive, who + "dying but not alive");
      bad(!in(p.length, 0, 7), who + "length " + std::to_string(p.length));
      // The position, offset and heading of a dead serpent are not checked. Its count is cleared
      // so that a later death in the same slot starts from 0.
      if (!p.alive) {
        dying_ticks_[s] = 0;
        continue;
      }
      // A dying serpent may be down to length 0, as it loses its segments before it stops being
      // alive.
      bad(!p.dying && p.length < 1, who + "alive with no segment");
      bad(!in(p.col, 0, 12) || !in(p.row, 0, 11),
          who + "in cell " + std::to_string(p.col) + "," + std::to_string(p.row));
      bad(!in(p.x, 0, 24) || !in(p.y, 0, 16),
          who + "at offset " + std::to_string(p.x) + "," + std::to_string(p.y));
      // strchr also finds the terminating zero of "azkl", so a heading of 0 would pass without the
      // second test.
      bad(!std::strchr("azkl", p.dir) || p.dir == 0,
          who + "heading '" + std::string(1, p.dir) + "'");
      // A dying serpent drops a segment every few ticks; an enemy stands still only while the
      // player's serpent dies (the enemies' turn is skipped then).
      if (p.dying && (s == 0 || !l.serpents[0].dying))
        ++dying_ticks_[s];
      else if (!p.dying)
        dying_ticks_[s] = 0;
      // Equality reports the serpent when its count reaches 60 and stays quiet as it climbs to 61
      // and beyond. With >= a stuck serpent would add a failure on each later tick.
      bad(dying_ticks_[s] == DYING_LIMIT,
          who + "dying for " + std::to_string(DYING_LIMIT) + " ticks (stuck half dead)");
    }
    for (int e = 0; e < SERPENTS; ++e) {
      const Egg& g = l.eggs[e];
      bad(!in(g.present, 0, 1),
          "egg " + std::to_string(e) + " present " + std::to_string(g.present));
      // Cell codes of 99 and below are outside the maze; enemies lay wherever their tail is.
      bool cell_ok = in(g.cell, 0, 99) || (in(g.cell / 100, 1, 12) && in(g.cell % 100, 0, 12));
      // The code is split into hundreds and remainder: 507 gives 5 and 7 and passes, while 113
      // gives 1 and 13 and fails. The cell of an egg that is not present is ignored.
      bad(g.present && !cell_ok, "egg " + std::to_string(e) + " in cell " + std::to_string(g.cell));
    }
    bad(!in(l.frog_visible, 0, 1) || !in(l.frog_in_maze, 0, 1) || !in(l.frog_busy, 0, 1),
        "a frog flag out of range");
    // The position is held to the maze only while the frog is in it, and columns and rows start at
    // 1 here, unlike the serpents' cells, which start at 0.
    bad(l.frog_in_maze && (!in(l.frog_col, 1, 13) || !in(l.frog_row, 1, 11)),
        "frog in the maze at " + std::to_string(l.frog_col) + "," + std::to_string(l.frog_row));
  }

  static constexpr int DYING_LIMIT = 60;
  int seed_;
  // The FNV-1a starting value. Each Checker starts from the same one, which is what makes the
  // hashes of two runs comparable.
  std::uint64_t hash_ = 0xCBF29CE484222325ULL;
  std::uint64_t lines_ = 0, prev_t_ = 0;
  std::uint64_t expect_lines_ = 0, expect_hash_ = 0;
  Line prev_{};
  bool have_prev_ = false;
  int dying_ticks_[SERPENTS] = {};
  int failure_count_ = 0;
  std::vector<std::string> failures_;
};

// The key script of a seed: gaps of 0..600 ms; four keys in five a direction letter, the
// fifth any code 0..255.
std::uint64_t write_keys(const std::string& path, int seed, std::uint64_t until_ms) {
  // The C++ standard fixes the output of this generator, and plain remainders are used below
  // because the results of the standard distributions may differ between libraries. A seed
  // therefore gives the same script everywhere. Adding or reordering a draw changes the script of
  // every seed.
  std::mt19937_64 rng(0x5EED0000ULL + std::uint64_t(seed));
  std::ofstream out(path);
  std::uint64_t t = 0, keys = 0;
  while (true) {
    // A gap of 0 is allowed, so two keys can fall on the same millisecond. A time equal to
    // until_ms still gets its key.
    t += rng() % 601;
    if (t > until_ms) break;
    char buf[48];
    // At t = 12345 a letter is written as "12.345 a" and code 27 as "12.345 #27". The number form
    // lets control codes and the newline code stand in a script that has one key a line.
    if (rng() % 5 != 0)
      std::snprintf(buf, sizeof buf, "%llu.%03llu %c\n", (unsigned long long)(t / 1000),
                    (unsigned long long)(t % 1000), "azkl"[rng() % 4]);
    else
      std::snprintf(buf, sizeof buf, "%llu.%03llu #%u\n", (unsigned long long)(t / 1000),
                    (unsigned long long)(t % 1000), unsigned(rng() % 256));
    out << buf;
    ++keys;
  }
  return keys;
}

// What one run left in its Checker. All zeros means that the game could not be started or wrote
// nothing, which the worker recognises by lines == 0.
struct Outcome {
  std::uint64_t lines = 0, hash = 0, t_ns = 0, ticks = 0;
};

// Runs the game headless for `secs` emulated seconds and feeds its trace to `checker`.
Outcome run_game(const std::string& game, int seed, const std::string& keys, double secs,
                 const std::string& err_path, Checker& checker) {
  Outcome o;
  int fds[2];
  if (pipe(fds) != 0) {
    checker.fail(0, std::string("pipe: ") + std::strerror(errno));
    return o;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The child performs these actions in the order they were added. The write end must become
  // standard output before both pipe descriptors are closed, or there would be nothing left to
  // duplicate.
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addclose(&fa, fds[1]);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char stop[32];
  std::snprintf(stop, sizeof stop, "%.3f", secs);
  std::string seed_s = std::to_string(seed);
  std::vector<const char*> argv = {game.c_str(), "--headless", "--seed",       seed_s.c_str(),
                                   "--keys",     keys.c_str(), "--stop-after", stop,
                                   "--trace",    "-",          nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, game.c_str(), &fa, nullptr, const_cast<char**>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent has to give up its own copy of the write end. While it stayed open, getline below
  // would not see the end of the trace after the game exits.
  close(fds[1]);
  // posix_spawn returns the error number instead of setting errno, so rc goes to strerror. There
  // is no child to wait for on this path.
  if (rc != 0) {
    close(fds[0]);
    checker.fail(0, "cannot start " + game + ": " + std::strerror(rc));
    return o;
  }
  std::FILE* in = fdopen(fds[0], "r");
  char* buf = nullptr;
  std::size_t cap = 0;
  ssize_t n;
  // The trace is read to its end before waitpid. Waiting first could hang, with the game blocked
  // on a full pipe and this thread blocked on the game. getline enlarges buf as needed and reuses
  // it, so each view is valid only until the next call.
  while ((n = getline(&buf, &cap, in)) > 0) {
    std::string_view line(buf, std::size_t(n));
    // The last line may lack its newline when the game dies in the middle of writing.
    if (line.back() == '\n') line.remove_suffix(1);
    checker.line(line);
  }
  std::free(buf);
  std::fclose(in);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    checker.fail(checker.last_t(),
                 "the game ended with " + (WIFEXITED(status)
                                               ? "status " + std::to_string(WEXITSTATUS(status))
                                               : "signal " + std::to_string(WTERMSIG(status))));
  std::ifstream err(err_path);
  std::string first;
  // One line of standard error is enough to fail the run, even with exit status 0. Only the first
  // is quoted, and the message names the file for the rest.
  if (std::getline(err, first))
    checker.fail(checker.last_t(), "standard error: " + first + " (see " + err_path + ")");
  o.lines = checker.lines();
  o.hash = checker.hash();
  o.t_ns = checker.last_t();
  o.ticks = checker.last_tick();
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  double hours = 1000, run_hours = 10, replay_hours = 1;
  int jobs = 4, first_seed = 1;
  // The default game is the one beside this program, whatever the current folder is. The link
  // belongs to Linux's /proc.
  fs::path self = fs::read_symlink("/proc/self/exe");
  std::string game = (self.parent_path() / "game").string();
  std::string work = "soak-work";
  if (argc == 3 && std::string(argv[1]) == "--check") {
    std::ifstream in(argv[2]);
    if (!in) {
      std::fprintf(stderr, "soak: cannot read %s: %s\n", argv[2], std::strerror(errno));
      return 2;
    }
    // A trace file does not tell its seed, so -1 stands in the messages. No expected hash is set,
    // and only the invariants are checked.
    Checker c(-1);
    for (std::string line; std::getline(in, line);) c.line(line);
    std::printf("%llu lines, %d failures\n", (unsigned long long)c.lines(), c.failure_count());
    for (const std::string& f : c.failures()) std::printf("  %s\n", f.c_str());
    return c.failure_count() == 0 ? 0 : 1;
  }
  // Options come in pairs of name and value. A last name without a value is not visited here, but
  // it makes argc even, which the test after the loop refuses.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--hours")
      hours = std::atof(v.c_str());
    else if (a == "--run-hours")
      run_hours = std::atof(v.c_str());
    else if (a == "--replay-hours")
      replay_hours = std::atof(v.c_str());
    else if (a == "--jobs")
      jobs = std::clamp(std::atoi(v.c_str()), 1, 64);
    else if (a == "--first-seed")
      first_seed = std::atoi(v.c_str());
    else if (a == "--game")
      game = v;
    else if (a == "--work")
      work = v;
    else {
      std::fprintf(stderr, "soak: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (argc % 2 == 0 || hours <= 0 || run_hours <= 0) {
    std::fprintf(stderr,
                 "usage: soak [--hours H] [--run-hours R] [--replay-hours D] [--jobs J] "
                 "[--first-seed N] [--game PATH] [--work DIR]\n");
    return 2;
  }
  // A sanitizer report must end the run and show on standard error.
  setenv("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1", 0);
  // The final 0 leaves a setting that the user already exported. Both calls come before the worker
  // threads start, since changing the environment while other threads read it is not safe.
  setenv("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1", 0);
  fs::create_directories(work);

  // Rounded up so that a remainder gets its own shorter run: 25 hours in runs of 10 make 3 runs,
  // of 10, 10 and 5 hours.
  const int runs = int(std::ceil(hours / run_hours));
  const double replay = std::min(replay_hours, run_hours) * 3600;
  std::atomic<int> next{0};
  std::mutex mu;
  std::uint64_t total_keys = 0, total_ticks = 0, total_ns = 0;
  std::vector<std::string> failures;
  int failure_count = 0;

  auto worker = [&] {
    // Taking a number and advancing the counter is one atomic step, so no two workers get the same
    // run. A worker that draws a number past the end simply stops.
    for (int r; (r = next++) < runs;) {
      const int seed = (first_seed + r) % 65536;
      const double secs = std::min(run_hours, hours - r * run_hours) * 3600;
      const std::string base = work + "/seed-" + std::to_string(seed);
      // The script covers the full run and serves both runs below. The short one stops earlier but
      // sees the same keys up to that point.
      const std::uint64_t keys = write_keys(base + ".keys", seed, std::uint64_t(secs * 1000));
      Checker first(seed);
      Outcome a =
          run_game(game, seed, base + ".keys", std::min(replay, secs), base + ".err", first);
      // The same seed and script give the same trace: the short run is the long one's start.
      Checker whole(seed);
      whole.expect(a.lines, a.hash);
      Outcome b = run_game(game, seed, base + ".keys", secs, base + ".err", whole);
      // The hash is compared only when the second run reaches line a.lines, so a shorter second
      // run would go unnoticed without this test. It also catches a first run that wrote nothing
      // to compare with.
      if (a.lines == 0 || b.lines < a.lines)
        whole.fail(a.t_ns, "the runs wrote " + std::to_string(a.lines) + " and " +
                               std::to_string(b.lines) + " trace lines");
      // Held to the end of the iteration, so it covers the totals, the failure list and the
      // progress line. The games themselves run outside it, in parallel. Only the long run adds to
      // the hours and ticks, as the short one repeats its start.
      std::lock_guard<std::mutex> lock(mu);
      total_keys += keys;
      total_ticks += b.ticks;
      total_ns += b.t_ns;
      for (const Checker* c : {&first, &whole}) {
        failure_count += c->failure_count();
        failures.insert(failures.end(), c->failures().begin(), c->failures().end());
      }
      std::printf("seed %d: %.2f h, %llu keys, %llu ticks, %d failures\n", seed, b.t_ns / 3.6e12,
                  (unsigned long long)keys, (unsigned long long)b.ticks,
                  first.failure_count() + whole.failure_count());
      std::fflush(stdout);
      // The script and error output are kept for a seed that failed, so that it can be run again.
      if (first.failure_count() + whole.failure_count() == 0) {
        fs::remove(base + ".keys");
        fs::remove(base + ".err");
      }
    }
  };
  std::vector<std::thread> threads;
  for (int j = 0; j < std::min(jobs, runs); ++j) threads.emplace_back(worker);
  // After the joins no worker is left, so the totals can be read below without the lock.
  for (auto& t : threads) t.join();

  std::printf("soak: %d runs, %.1f emulated hours, %llu keys, %llu ticks, %d failures\n", runs,
              total_ns / 3.6e12, (unsigned long long)total_keys, (unsigned long long)total_ticks,
              failure_count);
  for (const std::string& f : failures) std::printf("  %s\n", f.c_str());
  return failure_count == 0 ? 0 : 1;
}
