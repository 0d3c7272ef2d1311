// SPDX-License-Identifier: MIT
// The golden runs made again with the built programs and compared with the files kept beside
// this test: trace tick by tick and field by field, sound and screen second by second, and
// the screen the run ended with. With COIL_GOLDEN_REGENERATE=1 in the environment the runs
// write those files instead (scripts/regenerate-golden does that).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "core/game/game.h"
#include "core/pc/display.h"
#include "core/pc/key_script.h"
#include "core/title/title.h"
#include "frontends/headless/headless_machine.h"
#include "golden/golden.h"
#include "run/font_file.h"
#include "run/pictures.h"
#include "run/run.h"
#include "support/test_support.h"

namespace golden {
// For the test's name line: the run's name rather than its bytes.
void PrintTo(const Run& run, std::ostream* os) { *os << run.name; }
}  // namespace golden

namespace {

// Golden files are read from here, key scripts included, and write_golden writes to the same
// place, so a regenerating run overwrites the files the next plain run is compared with.
const std::string GOLDEN_DIR = std::string(COIL_TEST_DATA) + "/golden";

// Cuts the path at its last slash. Without a slash rfind gives npos and the whole string comes
// back, so COIL_GAME_EXE must include a directory.
std::string bin_dir() {
  std::string exe = COIL_GAME_EXE;
  return exe.substr(0, exe.rfind('/'));
}

// --- Reading a trace line field by field ---

using Fields = std::vector<std::pair<std::string, std::string>>;

// The scalar fields of a JSON line in their order, as path and the text of the value:
// ("serpents[3].length", "5"). Enough JSON for the trace; nothing on anything else.
struct FieldReader {
  // Only a view: the line must outlive the reader, while the pairs in `out` are copies and may be
  // kept.
  std::string_view s;
  std::size_t i = 0;
  Fields out;

  // Reads one value at `i` and leaves `i` just behind it, calling itself for nested objects and
  // arrays with the path grown by a key or an index. {"a":[{"b":5}]} gives the one field
  // ("a[0].b", "5"). False means the text ended early or broke the form; fields read up to then
  // stay in `out`, so the caller has to drop them.
  bool value(const std::string& path) {
    if (i >= s.size()) return false;
    if (s[i] == '{') {
      ++i;
      while (i < s.size() && s[i] != '}') {
        std::size_t start = i;
        if (!skip_string()) return false;
        // `start` is on the opening quote and `i` just past the closing one, so the key is two
        // characters shorter than the span. Escapes in it are left as written.
        std::string key(s.substr(start + 1, i - start - 2));
        if (i >= s.size() || s[i] != ':') return false;
        ++i;
        if (!value(path.empty() ? key : path + "." + key)) return false;
        if (i < s.size() && s[i] == ',') ++i;
      }
      // Steps over the closing brace, and returns false when the text ran out before one. An empty
      // object is accepted and adds no field.
      return i++ < s.size();
    }
    if (s[i] == '[') {
      ++i;
      for (int n = 0; i < s.size() && s[i] != ']'; ++n) {
        if (!value(path + "[" + std::to_string(n) + "]")) return false;
        if (i < s.size() && s[i] == ',') ++i;
      }
      return i++ < s.size();
    }
    // A scalar is kept as its raw text, quotes included, so the string "5" and the number 5 count
    // as different, and so do 1.0 and 1.
    std::size_t start = i;
    if (s[i] == '"') {
      if (!skip_string()) return false;
    } else {
      while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']') ++i;
    }
    out.emplace_back(path, std::string(s.substr(start, i - start)));
    return true;
  }

  bool skip_string() {
    if (i >= s.size() || s[i] != '"') return false;
    // The character after a backslash is skipped, so an escaped quote does not end the string. A
    // backslash at the very end pushes `i` past the size, which the check below still turns into
    // false.
    for (++i; i < s.size() && s[i] != '"'; ++i)
      if (s[i] == '\\') ++i;
    return i++ < s.size();
  }
};

// All or nothing: a line that breaks off, or has text left after its value, gives no fields. A
// line of bare words such as 1 2 3 is one scalar and comes back as a single field with an empty
// path.
Fields fields_of(std::string_view line) {
  FieldReader r{line, 0, {}};
  if (!r.value("") || r.i != line.size()) return {};
  // `out` is a member, which a plain return would copy; the move hands the vector over.
  return std::move(r.out);
}

// For lookup by path when order does not matter. If a path occurs twice the map keeps the first,
// and an unreadable line gives an empty map.
std::map<std::string, std::string> field_map(std::string_view line) {
  Fields f = fields_of(line);
  return {f.begin(), f.end()};
}

// Where two trace lines part: the tick, the first field that differs (the time only when
// nothing else does) and the names of the others. `time_only` tells whether only the time did.
std::string trace_difference(const std::string& run, const std::string& expected,
                             const std::string& actual, bool* time_only = nullptr) {
  // Cleared at once so that the early return for lines with equal fields also leaves it false.
  if (time_only) *time_only = false;
  // The vectors keep the order of the line, which decides what counts as the first difference; the
  // maps made from them serve only to look up a path in the other line.
  Fields e = fields_of(expected), a = fields_of(actual);
  std::map<std::string, std::string> am(a.begin(), a.end());
  std::string tick = "?";
  for (const auto& [path, text] : e)
    if (path == "tick") tick = text;
  std::vector<std::string> differing;
  std::string first;
  for (const auto& [path, text] : e) {
    auto it = am.find(path);
    std::string got = it == am.end() ? "nothing" : it->second;
    if (got == text) continue;
    std::string what = path + ": expected " + text + ", got " + got;
    // A difference in t is put in the list but not made the first, because t stands early in a
    // line and would hide the field that explains more.
    if (first.empty() && path != "t") first = what;
    differing.push_back(path);
  }
  // The loop above sees only paths of the expected line, so fields that just the actual line has
  // are gathered here, after all the others.
  std::map<std::string, std::string> em(e.begin(), e.end());
  for (const auto& [path, text] : a)
    if (!em.count(path)) {
      if (first.empty()) first = path + ": expected nothing, got " + text;
      differing.push_back(path);
    }
  // The lines can be unequal as text and still give the same fields, for instance when neither can
  // be parsed and both lists are empty. Both are then shown whole.
  if (differing.empty())
    return run + ": tick " + tick + ": the lines differ in their form:\n  expected " + expected +
           "\n  got      " + actual;
  // `first` is still empty only if t was the sole path to differ.
  if (time_only) *time_only = first.empty();
  if (first.empty()) first = "t: expected " + em["t"] + ", got " + am["t"];
  std::string also;
  // Leaves out the path that `first` already names. The colon makes the match exact: with x2 named
  // first, a differing x is still listed.
  for (const std::string& p : differing)
    if (first.rfind(p + ":", 0) != 0) also += (also.empty() ? "" : ", ") + p;
  return run + ": tick " + tick + ", " + first + (also.empty() ? "" : " (also " + also + ")");
}

// --- The same run in this process, for the screen as time goes by ---

// A headless machine that takes a digest of the screen whenever the emulated clock passes a
// whole second, and keeps the screen of one chosen second. It only adds events; keys, stop
// and sound happen exactly as on the machine it extends.
class SamplingMachine : public HeadlessMachine {
 public:
  SamplingMachine(std::vector<ScriptedKey> keys, std::optional<std::uint64_t> stop_ns,
                  int keep_second)
      : HeadlessMachine(std::move(keys), stop_ns, false), keep_second_(keep_second) {
    // Brings the next event forward to the first sample if it would come later, so that on_event
    // is due when the first second is over.
    next_event_ = std::min(next_event_, next_sample_);
  }

  std::vector<std::uint64_t> digests;
  std::array<std::uint8_t, SCREEN_BYTES> kept{};
  int kept_palette = 0;

 protected:
  void on_event() override {
    // A loop, because the clock may have passed several seconds since the last event. Each of them
    // gets its own digest of the screen as it is now, so digests[i] always belongs to second i +
    // 1.
    while (now_ >= next_sample_) {
      digests.push_back(golden::fnv1a(screen().data(), SCREEN_BYTES));
      // The size is taken after the push and so counts seconds from 1. A keep_second of -1 or 0
      // never matches and keeps nothing.
      if (int(digests.size()) == keep_second_) {
        kept = screen();
        kept_palette = palette();
      }
      next_sample_ += 1'000'000'000ULL;
    }
    // The sample is taken before the base handler does its work, so it is already stored if that
    // handler ends the run by throwing. The minimum is taken again afterwards because the handler
    // may have set a new next_event_.
    HeadlessMachine::on_event();
    next_event_ = std::min(next_event_, next_sample_);
  }

 private:
  std::uint64_t next_sample_ = 1'000'000'000ULL;
  int keep_second_;
};

// When `error` is not empty the run was not made and the other members hold only their defaults,
// so callers check it first.
struct Replay {
  std::string error;  // why the run could not be made
  std::vector<std::uint64_t> screens;
  std::array<std::uint8_t, SCREEN_BYTES> final_screen{};
  std::array<std::uint8_t, SCREEN_BYTES> kept{};
  int kept_palette = 0;
};

// The run as the program makes it: the same keys, seed and stop, on the same kind of machine.
Replay replay(const golden::Run& run, int keep_second = -1) {
  Replay r;
  KeyScript script;
  std::optional<std::uint64_t> end_ns;
  // A run without a key script has a null pointer here and starts with an empty script.
  if (run.keys) {
    const std::string path = GOLDEN_DIR + "/" + run.keys;
    auto text = golden::read_file(path);
    std::string error;
    auto parsed = text ? parse_key_script(*text, error) : std::nullopt;
    if (!parsed) {
      r.error = "cannot read the key script " + path + " " + error;
      return r;
    }
    script = std::move(*parsed);
    // The end of the run stands in the script as a line such as "# end 12.5"; the six characters
    // of the prefix are cut off and the rest is read as seconds. If there are several such lines
    // the last one counts.
    for (const std::string& line : golden::split_lines(*text))
      if (line.rfind("# end ", 0) == 0) end_ns = golden::seconds_ns(line.substr(6));
  }
  // A positive stop_after takes precedence over the end given in the script. Rounding keeps a
  // product that lands just below a whole number from losing a nanosecond.
  if (run.stop_after > 0) end_ns = std::uint64_t(std::llround(run.stop_after * 1e9));
  std::string error;
  // Static, so the font is looked for once per process and shared by all runs. A failure is
  // remembered too, and every later replay then reports it.
  static const std::optional<Font> font = load_font(find_console_font(), error);
  if (!font) {
    r.error = "no console font";
    return r;
  }
  SamplingMachine m(std::move(script.keys), end_ns, keep_second);
  m.set_font(*font);
  // The seed of the run wins if it is not negative, then that of the script, then 0. The cast
  // keeps the low 16 bits, so 65537 would act as 1. Only script.keys was moved from above, so
  // script.seed is still good.
  m.set_tick_base(std::uint16_t(run.seed >= 0 ? run.seed : script.seed.value_or(0)));
  // Both exceptions are ordinary ways for a run to end and are dropped. The machine is declared
  // outside the try so that its screen and digests can still be read after the stack has unwound;
  // any other exception passes through to the test.
  try {
    if (std::string(run.program) == "title") {
      Title t(m);
      title_main(t);
    } else {
      Game g(m);
      game_main(g);
    }
  } catch (const RunEnded&) {
  } catch (const StartProgram&) {
  }
  r.screens = std::move(m.digests);
  r.final_screen = m.screen();
  r.kept = m.kept;
  r.kept_palette = m.kept_palette;
  return r;
}

// --- Comparing a run with its golden files ---

struct Expected {
  std::optional<std::vector<std::string>> trace;
  std::optional<golden::SoundDigest> sound;
  std::optional<std::vector<std::uint64_t>> screens;
  std::string screen;
  std::optional<std::string> handover;
};

// Reports nothing itself: what cannot be loaded stays empty, and compare turns an empty trace,
// sound or screen into a problem. A traced run has a trace file and any other run a handover file,
// never both.
Expected load_expected(const golden::Run& run) {
  const std::string base = GOLDEN_DIR + "/" + run.name;
  Expected e;
  if (run.traced) {
    auto text = golden::read_gzip(base + ".trace.gz");
    if (text) e.trace = golden::decode_trace(*text);
  } else {
    e.handover = golden::read_file(base + ".handover");
  }
  auto sound = golden::read_file(base + ".sound");
  if (sound) e.sound = golden::parse_sound(*sound);
  auto screens = golden::read_file(base + ".screens");
  if (screens) e.screens = golden::parse_screens(*screens);
  e.screen = golden::read_file(base + ".screen").value_or("");
  return e;
}

// Pads with zeros on the left but never shortens: hex(7, 2) gives 07, and a value wider than
// `width` is printed in full.
std::string hex(std::uint64_t v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*llx", width, static_cast<unsigned long long>(v));
  return buf;
}

// Every way the run differs from its golden files, most telling first. `screen_second` is
// set to the first whole second whose screen differs, if one does.
std::vector<std::string> compare(const golden::Run& run, const Expected& e,
                                 const golden::Output& out, const Replay& here,
                                 int* screen_second = nullptr) {
  const std::string name = run.name;
  std::vector<std::string> problems;
  // A failed exit does not end the comparison, since the differences found below may show where
  // the run went wrong.
  if (out.status != 0)
    problems.push_back(name + ": exit status " + std::to_string(out.status) + ": " + out.error);
  if (!here.error.empty()) problems.push_back(name + ": " + here.error);

  if (run.traced) {
    if (!e.trace) {
      problems.push_back(name + ": no readable golden trace " + name + ".trace.gz");
    } else {
      const std::vector<std::string>& want = *e.trace;
      // Only the ticks both traces have are compared one by one. A difference in length is
      // reported only when all of those agree, because after a real difference it would say
      // little.
      std::size_t n = std::min(want.size(), out.trace.size()), i = 0;
      while (i < n && want[i] == out.trace[i]) ++i;
      if (i < n) {
        bool time_only = false;
        std::string first = trace_difference(name, want[i], out.trace[i], &time_only);
        // A change that shows first in the time alone (drawing work the trace does not
        // name) is easier to place with the first field other than the time to part.
        for (std::size_t j = i + 1; time_only && j < n; ++j) {
          // Lines that are equal again are passed over. The loop stops at the first later tick
          // where something besides t differs, as trace_difference then sets time_only to false.
          if (want[j] == out.trace[j]) continue;
          // This text starts with the run's name, a colon and a space, which are cut off below
          // because the joined message has already named the run.
          std::string next = trace_difference(name, want[j], out.trace[j], &time_only);
          if (!time_only)
            first += "\n" + name + ": the first field other than the time to part: " +
                     next.substr(name.size() + 2);
        }
        problems.push_back(first);
      } else if (want.size() != out.trace.size()) {
        problems.push_back(name + ": the trace has " + std::to_string(out.trace.size()) +
                           " ticks, the golden one " + std::to_string(want.size()) +
                           "; they agree up to tick " + std::to_string(n));
      }
    }
  }

  if (!e.sound) {
    problems.push_back(name + ": no readable golden sound digest " + name + ".sound");
  } else {
    golden::SoundDigest got = golden::digest_sound(out.sound);
    const auto& want = e.sound->seconds;
    // As with the trace, the shared seconds come first and the sample count is looked at only when
    // they all agree.
    std::size_t n = std::min(want.size(), got.seconds.size()), i = 0;
    while (i < n && want[i] == got.seconds[i]) ++i;
    if (i < n)
      problems.push_back(
          name + ": the sound first differs in second " + std::to_string(i) + " (from " +
          std::to_string(i) + " s to " + std::to_string(i + 1) + " s): digest expected " +
          hex(want[i].digest, 16) + ", got " + hex(got.seconds[i].digest, 16) + "; peak expected " +
          std::to_string(want[i].peak) + ", got " + std::to_string(got.seconds[i].peak));
    else if (e.sound->samples != got.samples)
      problems.push_back(name + ": the sound is " + std::to_string(got.samples) +
                         " samples long, the golden one " + std::to_string(e.sound->samples));
  }

  if (!e.screens) {
    // If the replay failed there are no digests to compare, and its error is already in the list.
    problems.push_back(name + ": no readable golden screen digests " + name + ".screens");
  } else if (here.error.empty()) {
    const auto& want = *e.screens;
    std::size_t n = std::min(want.size(), here.screens.size()), i = 0;
    while (i < n && want[i] == here.screens[i]) ++i;
    if (i < n) {
      problems.push_back(name + ": the screen first differs when " + std::to_string(i + 1) +
                         " s of emulated time have passed: digest expected " + hex(want[i], 16) +
                         ", got " + hex(here.screens[i], 16));
      // Second numbers start at 1, as in SamplingMachine, so a caller can hand this straight back
      // to replay as keep_second and use 0 for no difference.
      if (screen_second) *screen_second = int(i + 1);
    } else if (want.size() != here.screens.size()) {
      problems.push_back(name + ": the screen was taken at " + std::to_string(here.screens.size()) +
                         " whole seconds, in the golden run at " + std::to_string(want.size()));
    }
  }

  if (e.screen.size() != std::size_t(SCREEN_BYTES)) {
    problems.push_back(name + ": no golden screen " + name + ".screen");
  } else if (out.screen != e.screen) {
    std::size_t first = std::string::npos, count = 0;
    // Bytes missing from a dump that is too short count as differing.
    for (std::size_t i = 0; i < e.screen.size(); ++i)
      if (i >= out.screen.size() || out.screen[i] != e.screen[i]) {
        if (first == std::string::npos) first = i;
        ++count;
      }
    // The screen memory has two banks of 0x2000 bytes, even pixel rows in the first and odd rows
    // in the second, with 80 bytes to a row and 4 pixels to a byte. Offset 0x20f5 is in bank 1 at
    // 245 = 3 * 80 + 5, which gives row 1 + 2 * 3 = 7 and column 4 * 5 = 20.
    int y = int(first / 0x2000) + 2 * int((first % 0x2000) / 80),
        x = 4 * int((first % 0x2000) % 80);
    // The cast to an unsigned byte matters where char is signed: 0xaa would otherwise be widened
    // to a long row of f digits.
    std::string got =
        first < out.screen.size() ? "0x" + hex(std::uint8_t(out.screen[first]), 2) : "nothing";
    problems.push_back(name + ": the final screen differs in " + std::to_string(count) + " of " +
                       std::to_string(SCREEN_BYTES) + " bytes, the first at offset 0x" +
                       hex(first, 4) + " (pixel row " + std::to_string(y) + ", columns " +
                       std::to_string(x) + " to " + std::to_string(x + 3) + "): expected 0x" +
                       hex(std::uint8_t(e.screen[first]), 2) + ", got " + got + "; compare " +
                       name + ".png with " + out.screenshot_path);
  }
  // The screen timeline is only worth as much as the run in this process is the program's.
  if (here.error.empty() && out.screen.size() == std::size_t(SCREEN_BYTES) &&
      std::memcmp(out.screen.data(), here.final_screen.data(), SCREEN_BYTES) != 0)
    problems.push_back(name +
                       ": the run made in this process ends on another screen than the program's");

  if (e.handover && *e.handover != out.handover)
    problems.push_back(name + ": title started the game with\n" + out.handover + "instead of\n" +
                       *e.handover);
  return problems;
}

// Writes the golden files of a run from what it produced; empty on success.
std::string write_golden(const golden::Run& run, const golden::Output& out, const Replay& here) {
  // Every check comes before the first write, so a run that failed or is incomplete leaves the old
  // golden files as they were.
  const std::string name = run.name, base = GOLDEN_DIR + "/" + name;
  if (out.status != 0)
    return name + ": exit status " + std::to_string(out.status) + ": " + out.error;
  if (!here.error.empty()) return name + ": " + here.error;
  if (out.screen.size() != std::size_t(SCREEN_BYTES) || out.sound.empty() ||
      (run.traced && out.trace.empty()))
    return name + ": the run left no screen dump, sound or trace";
  if (std::memcmp(out.screen.data(), here.final_screen.data(), SCREEN_BYTES) != 0)
    return name + ": the run made in this process ends on another screen than the program's";
  // The writes are chained, so the first failure stops the rest; files written before it stay
  // changed.
  bool ok =
      golden::write_file(base + ".screen", out.screen) &&
      golden::write_file(base + ".sound", golden::format_sound(golden::digest_sound(out.sound))) &&
      golden::write_file(base + ".screens", golden::format_screens(here.screens));
  // The picture is copied for people to look at. The comparison never reads it and only names it
  // in its message about the final screen.
  auto png = golden::read_file(out.screenshot_path);
  ok = ok && png && golden::write_file(base + ".png", *png);
  if (run.traced)
    ok = ok && golden::write_gzip(base + ".trace.gz", golden::encode_trace(out.trace));
  else
    ok = ok && golden::write_file(base + ".handover", out.handover);
  return ok ? "" : "cannot write the golden files of " + name + " in " + GOLDEN_DIR;
}

// --- The golden runs ---

class Golden : public ::testing::TestWithParam<golden::Run> {};

TEST_P(Golden, TheRunMatchesItsGoldenFiles) {
  const golden::Run& run = GetParam();
  std::string work = temp_path("");
  golden::Output out = golden::run(run, bin_dir(), GOLDEN_DIR, work.substr(0, work.size() - 1));
  Replay here = replay(run);
  const char* regenerate = std::getenv("COIL_GOLDEN_REGENERATE");
  // Only the exact value 1 regenerates; with any other value, or none, the run is compared as
  // usual.
  if (regenerate && std::string(regenerate) == "1") {
    std::string error = write_golden(run, out, here);
    EXPECT_EQ(error, "");
    if (error.empty())
      std::printf("%s: golden files written: %zu ticks, %zu seconds of sound\n", run.name,
                  out.trace.size(), golden::digest_sound(out.sound).seconds.size());
    return;
  }
  // Stays 0 unless compare finds a differing screen, as it counts seconds from 1.
  int second = 0;
  std::vector<std::string> problems = compare(run, load_expected(run), out, here, &second);
  if (problems.empty()) return;
  std::string message;
  for (const std::string& p : problems) message += p + "\n";
  // The first replay kept only digests, and the second of interest is known only now, so the run
  // is made once more to catch that screen.
  if (second > 0) {
    // The screen of that moment, to look at beside the same moment of the golden commit.
    Replay kept = replay(run, second);
    std::string path = temp_path(std::string(run.name) + "-" + std::to_string(second) + "s.png");
    if (write_screenshot(path, kept.kept, kept.kept_palette))
      message += "The screen after " + std::to_string(second) + " s is in " + path + "\n";
  }
  message +=
      std::string("If this change of behaviour is intended, write the golden files anew with ") +
      golden::REGENERATE + " and say in the commit why the runs changed (docs/golden.md).";
  ADD_FAILURE() << message;
}

INSTANTIATE_TEST_SUITE_P(Runs, Golden, ::testing::ValuesIn(golden::RUNS),
                         [](const ::testing::TestParamInfo<golden::Run>& run) {
                           // GoogleTest builds the test's name from this, so run names must be
                           // unique and made of characters it accepts, which leaves out spaces and
                           // dashes.
                           return std::string(run.param.name);
                         });

// The played run is there to show every kind of event and every maze; a regenerated trace
// must still have them all.
TEST(GoldenPlayed, TheGameTurnsEatsBitesLosesASerpentAndClearsEveryMaze) {
  // The result of find_run is used unchecked, so a run called played has to stay in the table, and
  // it has to be a traced one.
  Expected e = load_expected(*golden::find_run("played"));
  ASSERT_TRUE(e.trace.has_value());
  ASSERT_GT(e.trace->size(), 2u);
  bool turned = false, ate = false, bit = false, lost = false;
  int cleared = 0, ticks_after_last = 0;
  std::set<int> mazes;
  // A missing field makes at() throw and text that is not a number makes stod throw, so a renamed
  // trace field fails the test instead of being read as 0.
  auto num = [](const std::map<std::string, std::string>& m, const std::string& k) {
    return std::stod(m.at(k));
  };
  // The quotes belong to the value, as the field reader keeps them. Only a change of axis counts
  // as a turn below, so going from k to l does not.
  auto horizontal = [](const std::string& d) { return d == "\"k\"" || d == "\"l\""; };
  // `a` holds the tick before and `b` the current one; every event below is read from the change
  // between the two.
  std::map<std::string, std::string> a = field_map(e.trace->front());
  for (std::size_t i = 1; i < e.trace->size(); ++i) {
    std::map<std::string, std::string> b = field_map((*e.trace)[i]);
    ASSERT_FALSE(b.empty()) << (*e.trace)[i];
    ASSERT_EQ(num(b, "attract_mode"), 0) << "the played run is a game";
    bool scored = num(b, "score") > num(a, "score");
    const std::string d0 = a.at("serpents[0].dir"), d1 = b.at("serpents[0].dir");
    turned |= d0 != d1 && horizontal(d0) != horizontal(d1) && num(b, "serpents[0].alive") == 1;
    for (int s = 3; s <= 5; ++s) {
      std::string egg = "eggs[" + std::to_string(s) + "].present",
                  serpent = "serpents[" + std::to_string(s) + "].";
      // The egg has to vanish in the same tick as the score rises. One that goes without a score
      // does not count as eaten.
      ate |= num(a, egg) == 1 && num(b, egg) == 0 && scored;
      bit |= num(a, serpent + "alive") == 1 &&
             num(b, serpent + "length") < num(a, serpent + "length") && scored;
    }
    // The count must stay above 0, so losing the last serpent is not enough: the game has to go on
    // afterwards.
    lost |= num(b, "serpents_left") < num(a, "serpents_left") && num(b, "serpents_left") > 0;
    mazes.insert(int(num(b, "maze_number")));
    // The tick that finds no enemy left walks serpent 0 home and draws the next maze.
    if (num(a, "live_enemy_count") == 0 && num(b, "level_number") == num(a, "level_number") + 1) {
      // Mazes repeat every 20 levels: level 19 is maze 19, level 20 is maze 0 and level 21 is maze
      // 1.
      EXPECT_EQ(num(b, "maze_number"), int(num(b, "level_number")) % 20);
      EXPECT_EQ(num(b, "live_enemy_count"), 3);
      EXPECT_GT(num(b, "t") - num(a, "t"), 1.0) << "the walk home takes its time";
      ++cleared;
      // Starts again at each cleared maze, so at the end it counts only the ticks after the last
      // one. Ticks whose move_count is 0 are left out.
      ticks_after_last = 0;
    } else if (num(b, "move_count") > 0) {
      ++ticks_after_last;
    }
    a = std::move(b);
  }
  EXPECT_TRUE(turned) << "serpent 0 never turns";
  EXPECT_TRUE(ate) << "serpent 0 never eats an enemy's egg";
  EXPECT_TRUE(bit) << "no enemy is ever bitten";
  EXPECT_TRUE(lost) << "no serpent is lost";
  EXPECT_GE(cleared, 20) << "the game does not clear every maze";
  EXPECT_EQ(mazes.size(), 20u) << "the game does not play every maze";
  EXPECT_GT(ticks_after_last, 100) << "the run ends too soon after its last level";
}

// --- The comparison itself ---

TEST(GoldenTrace, ChangesFromLineToLineGiveBackEveryLineExactly) {
  // Each group is encoded as one trace, so a line may be stored as changes to the one before it.
  // The groups cover numbers that gain digits, signs that flip, lines that repeat and lines that
  // are empty or no JSON at all.
  const std::vector<std::vector<std::string>> traces = {
      {R"({"tick":1,"t":8.621085000,"x":-2,"dir":"a"})",
       R"({"tick":2,"t":8.624792000,"x":0,"dir":"k"})",
       R"({"tick":3,"t":9.000000001,"x":-10,"dir":"\u0000"})",
       R"({"tick":4,"t":10.000000001,"x":-10,"dir":"\u0000"})"},
      // Decimals that cross zero or change their places, and a line of another form.
      {R"({"v":-0.5,"w":7})", R"({"v":0.25,"w":70})", R"({"v":1.5,"w":-7})",
       R"({"v":[1,2],"w":"a b"})", R"({"v":[1,2],"w":"a c"})", R"({"v":[1,2],"w":"a c"})"},
      {"", "plain words", "", "1 2 3", "1 2 4"},
  };
  for (const auto& lines : traces) {
    auto back = golden::decode_trace(golden::encode_trace(lines));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, lines);
  }
  EXPECT_FALSE(golden::decode_trace("d 1+1\n").has_value()) << "changes before any whole line";
  EXPECT_FALSE(golden::decode_trace("= {\"a\":1}\nd 9+1\n").has_value())
      << "a token that is not there";
  // The long number does not fit in 64 bits; the decoder has to refuse it rather than wrap round
  // or throw.
  EXPECT_FALSE(golden::decode_trace("= {\"a\":1}\nd 3=x 99999999999999999999+1\n").has_value());
}

TEST(GoldenTrace, ADifferenceNamesTheTickAndTheFirstFieldOtherThanTheTime) {
  const std::string want =
      R"({"tick":1234,"t":12.5,"score":0,"serpents":[{"length":3},{"length":5,"dir":"k"}]})";
  struct Case {
    std::string got, message;
  };
  // In turn: a field that differs along with t is named first although t stands earlier in the
  // line; t alone is named when nothing else differs; then a field is missing, and then one is
  // new.
  const Case cases[] = {
      {R"({"tick":1234,"t":12.6,"score":0,"serpents":[{"length":3},{"length":4,"dir":"a"}]})",
       "played: tick 1234, serpents[1].length: expected 5, got 4 (also t, serpents[1].dir)"},
      {R"({"tick":1234,"t":12.6,"score":0,"serpents":[{"length":3},{"length":5,"dir":"k"}]})",
       "played: tick 1234, t: expected 12.5, got 12.6"},
      {R"({"tick":1234,"t":12.5,"score":0,"serpents":[{"length":3},{"length":5}]})",
       "played: tick 1234, serpents[1].dir: expected \"k\", got nothing"},
      {R"({"tick":1234,"t":12.5,"score":0,"serpents":[{"length":3},{"length":5,"dir":"k"}],"new":1})",
       "played: tick 1234, new: expected nothing, got 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(trace_difference("played", want, c.got), c.message);
}

TEST(GoldenCompare, SoundAndScreenDifferencesSayWhere) {
  // Neither traced nor given a handover, so only the checks of sound and screen have anything to
  // say.
  const golden::Run run{"x", "game", nullptr, 0, 1, "", false};
  golden::Output out;
  out.status = 0;
  out.sound.assign(3 * golden::SOUND_RATE, 0);
  out.screen.assign(SCREEN_BYTES, '\0');
  out.screenshot_path = "/tmp/x.png";
  Replay here;
  here.screens = {1, 2, 3};
  Expected e;
  e.sound = golden::digest_sound(out.sound);
  e.screens = here.screens;
  e.screen = out.screen;
  EXPECT_TRUE(compare(run, e, out, here).empty());

  // Sample 7 of the third second, which the sound report calls second 2 because it counts from 0.
  out.sound[2 * golden::SOUND_RATE + 7] = 100;
  out.screen[0x2000 + 80 * 3 + 5] = '\x55';  // pixel row 7, columns 20 to 23
  // The replay's final screen has to follow the program's, or compare would add a fourth problem
  // about the two ending differently.
  std::memcpy(here.final_screen.data(), out.screen.data(), SCREEN_BYTES);
  here.screens[1] = 7;
  int second = 0;
  std::vector<std::string> p = compare(run, e, out, here, &second);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[1],
            "x: the screen first differs when 2 s of emulated time have passed: digest expected "
            "0000000000000002, got 0000000000000007");
  // The digest at index 1 is the screen after 2 s.
  EXPECT_EQ(second, 2);
  p.erase(p.begin() + 1);
  EXPECT_EQ(p[0].rfind("x: the sound first differs in second 2 (from 2 s to 3 s)", 0), 0u) << p[0];
  EXPECT_EQ(
      p[1].rfind("x: the final screen differs in 1 of 16384 bytes, the first at offset 0x20f5 "
                 "(pixel row 7, columns 20 to 23): expected 0x00, got 0x55",
                 0),
      0u)
      << p[1];

  // A run that goes on longer than the golden one.
  out.sound.assign(4 * golden::SOUND_RATE, 0);
  // Screen and digests are put back so that the extra second of silence is the only difference
  // left: 4 s against 3 s at 48000 samples a second.
  out.screen = e.screen;
  here.final_screen.fill(0);
  here.screens[1] = 2;
  p = compare(run, e, out, here);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0], "x: the sound is 192000 samples long, the golden one 144000");
}

}  // namespace
