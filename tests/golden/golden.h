// SPDX-License-Identifier: MIT
// Golden runs: a few scripted headless runs of the built programs whose trace, screen and
// sound are kept under tests/golden/. The golden test runs them again and compares, or, asked
// to, writes the files anew; the golden_expand tool reads the traces back for people.
//
// Files of a run NAME:
//   NAME.trace.gz  the trace, one JSON line a tick, each line written as the changes from the
//                  line before (gzip; golden_expand prints the JSON lines again)
//   NAME.sound     a digest of every second of the sound, with its loudest sample
//   NAME.screens   a digest of the screen as each whole second of emulated time passes
//   NAME.screen    the 16 384 bytes of screen memory when the run ended
//   NAME.png       the same screen as a picture, for people
//   NAME.handover  title only: the arguments title started the game with
#pragma once

#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "run/wav_writer.h"

namespace golden {

struct Run {
  const char* name;
  const char* program;  // "game" or "title", beside each other in the build folder
  const char* keys;     // key script in the golden folder, or null
  int seed;             // -1: the key script's "# seed"
  double stop_after;    // seconds; 0: the key script's "# end"
  const char* more;     // further arguments; {golden} stands for the golden folder
  bool traced;          // game only
};

// The played game ends where its key script says; the demonstrations run a game without
// keys and seven demonstrations after it; title is stopped by a key among its serpents and
// hands over to a stand-in that notes its arguments.
inline constexpr Run RUNS[] = {
    {"played", "game", "played.keys", -1, 0, "", true},
    {"attract", "game", nullptr, 1, 300, "", true},
    {"title", "title", "title.keys", -1, 60, "--game {golden}/handover", false},
};

inline const Run* find_run(std::string_view name) {
  for (const Run& r : RUNS)
    if (name == r.name) return &r;
  return nullptr;
}

inline constexpr int SOUND_RATE = 48000;
inline constexpr const char* REGENERATE = "scripts/regenerate-golden";

// --- Digests ---

inline std::uint64_t fnv1a(const void* data, std::size_t size,
                           std::uint64_t h = 0xcbf29ce484222325ULL) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ULL;
  }
  return h;
}

struct SoundSecond {
  std::uint64_t digest = 0;
  int peak = 0;  // largest magnitude of a sample
  bool operator==(const SoundSecond&) const = default;
};

struct SoundDigest {
  std::size_t samples = 0;
  std::vector<SoundSecond> seconds;
};

inline SoundDigest digest_sound(const std::vector<std::int16_t>& samples) {
  SoundDigest d;
  d.samples = samples.size();
  for (std::size_t at = 0; at < samples.size(); at += SOUND_RATE) {
    std::size_t n = std::min<std::size_t>(SOUND_RATE, samples.size() - at);
    SoundSecond s;
    s.digest = 0xcbf29ce484222325ULL;
    for (std::size_t i = at; i < at + n; ++i) {
      // Little-endian bytes, whatever the host.
      unsigned char b[2] = {static_cast<unsigned char>(std::uint16_t(samples[i]) & 0xFF),
                            static_cast<unsigned char>(std::uint16_t(samples[i]) >> 8)};
      s.digest = fnv1a(b, 2, s.digest);
      s.peak = std::max(s.peak, std::abs(int(samples[i])));
    }
    d.seconds.push_back(s);
  }
  return d;
}

inline std::string format_sound(const SoundDigest& d) {
  std::string out =
      "# FNV-1a 64 of each second of the 48 kHz 16-bit samples (little-endian), and its peak\n";
  out += "samples " + std::to_string(d.samples) + "\n";
  char line[64];
  for (std::size_t i = 0; i < d.seconds.size(); ++i) {
    std::snprintf(line, sizeof line, "%zu %016llx %d\n", i,
                  static_cast<unsigned long long>(d.seconds[i].digest), d.seconds[i].peak);
    out += line;
  }
  return out;
}

inline std::optional<SoundDigest> parse_sound(const std::string& text) {
  SoundDigest d;
  std::istringstream in(text);
  std::string line;
  bool have_count = false;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("samples ", 0) == 0) {
      d.samples = std::stoull(line.substr(8));
      have_count = true;
      continue;
    }
    std::size_t second = 0;
    unsigned long long digest = 0;
    int peak = 0;
    if (std::sscanf(line.c_str(), "%zu %llx %d", &second, &digest, &peak) != 3 ||
        second != d.seconds.size())
      return std::nullopt;
    d.seconds.push_back({digest, peak});
  }
  if (!have_count) return std::nullopt;
  return d;
}

// The screen at every whole second of emulated time: the digests, second 1 first.
inline std::string format_screens(const std::vector<std::uint64_t>& digests) {
  std::string out =
      "# FNV-1a 64 of the 16 384 bytes of screen memory as each whole second of emulated time "
      "passes\n";
  char line[48];
  for (std::size_t i = 0; i < digests.size(); ++i) {
    std::snprintf(line, sizeof line, "%zu %016llx\n", i + 1,
                  static_cast<unsigned long long>(digests[i]));
    out += line;
  }
  return out;
}

inline std::optional<std::vector<std::uint64_t>> parse_screens(const std::string& text) {
  std::vector<std::uint64_t> digests;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::size_t second = 0;
    unsigned long long digest = 0;
    if (std::sscanf(line.c_str(), "%zu %llx", &second, &digest) != 2 ||
        second != digests.size() + 1)
      return std::nullopt;
    digests.push_back(digest);
  }
  return digests;
}

// "SECONDS" with up to nine decimals, exactly, in nanoseconds.
inline std::optional<std::uint64_t> seconds_ns(std::string_view text) {
  std::size_t dot = text.find('.');
  std::string_view whole = text.substr(0, dot);
  std::string_view part = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  if (whole.empty() || whole.size() > 10 || part.size() > 9 ||
      (dot != std::string_view::npos && part.empty()))
    return std::nullopt;
  std::uint64_t s = 0, ns = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    s = s * 10 + std::uint64_t(c - '0');
  }
  for (std::size_t i = 0; i < 9; ++i) {
    char c = i < part.size() ? part[i] : '0';
    if (c < '0' || c > '9') return std::nullopt;
    ns = ns * 10 + std::uint64_t(c - '0');
  }
  return s * 1'000'000'000ULL + ns;
}

// --- The trace as changes from line to line ---
//
// A line is cut into tokens: JSON strings, numbers, and the runs of other characters between
// them. A line with as many tokens as the one before is written "d" followed by its changed
// tokens, " I+N" or " I-N" for a number that moved by N (decimals counted in their last
// place) and " I=TEXT" for any other change; any other line is written whole after "= ".

inline bool is_number_char(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }

inline std::vector<std::string_view> tokens_of(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t start = i;
    if (line[i] == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i)
        if (line[i] == '\\') ++i;
      i = std::min(i + 1, line.size());
    } else if (is_number_char(line[i])) {
      while (i < line.size() && is_number_char(line[i])) ++i;
    } else {
      while (i < line.size() && line[i] != '"' && !is_number_char(line[i])) ++i;
    }
    out.push_back(line.substr(start, i - start));
  }
  return out;
}

// A plain decimal number: its digits as one integer and the count of digits after the point.
struct Decimal {
  long long value;
  int places;
};

inline std::optional<Decimal> decimal_of(std::string_view t) {
  bool negative = !t.empty() && t[0] == '-';
  if (negative) t.remove_prefix(1);
  if (t.empty() || t.size() > 17) return std::nullopt;
  long long v = 0;
  int places = -1;
  for (char c : t) {
    if (c == '.') {
      if (places >= 0) return std::nullopt;
      places = 0;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    if (places >= 0) ++places;
  }
  if (places == 0 || t[0] == '.' || (t.size() > 1 && t[0] == '0' && t[1] != '.') ||
      (negative && v == 0))
    return std::nullopt;
  return Decimal{negative ? -v : v, places < 0 ? 0 : places};
}

inline std::string format_decimal(long long v, int places) {
  if (places == 0) return std::to_string(v);
  const std::size_t p = std::size_t(places);
  std::string digits = std::to_string(v < 0 ? -v : v);
  if (digits.size() <= p) digits.insert(std::size_t(0), p + 1 - digits.size(), '0');
  std::string out;
  out.reserve(digits.size() + 2);
  if (v < 0) out.push_back('-');
  out.append(digits, 0, digits.size() - p);
  out.push_back('.');
  out.append(digits, digits.size() - p, p);
  return out;
}

inline std::string encode_trace(const std::vector<std::string>& lines) {
  std::string out =
      "# Coilrunner golden trace: \"= LINE\" whole, \"d I+N I=TEXT ...\" changed tokens\n";
  std::vector<std::string_view> prev;
  for (const std::string& line : lines) {
    std::vector<std::string_view> tok = tokens_of(line);
    std::string delta = "d";
    bool whole = &line == &lines.front() || prev.size() != tok.size();
    for (std::size_t i = 0; i < tok.size() && !whole; ++i) {
      if (tok[i] == prev[i]) continue;
      auto a = decimal_of(prev[i]), b = decimal_of(tok[i]);
      if (a && b && a->places == b->places && format_decimal(a->value, a->places) == prev[i] &&
          format_decimal(b->value, b->places) == tok[i]) {
        long long d = b->value - a->value;
        delta += " " + std::to_string(i) + (d >= 0 ? "+" : "") + std::to_string(d);
      } else if (tok[i].find(' ') == std::string_view::npos && !tok[i].empty()) {
        delta += " " + std::to_string(i) + "=" + std::string(tok[i]);
      } else {
        whole = true;
      }
    }
    out += whole ? "= " + line : delta;
    out += '\n';
    prev = std::move(tok);
  }
  return out;
}

// Nothing on a malformed file.
inline std::optional<std::vector<std::string>> decode_trace_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::vector<std::string> tok;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    std::string_view row(text.data() + at, nl - at);
    at = nl + 1;
    if (row.empty() || row[0] == '#') continue;
    if (row.rfind("= ", 0) == 0) {
      std::string_view line = row.substr(2);
      tok.clear();
      for (std::string_view t : tokens_of(line)) tok.emplace_back(t);
    } else if (row[0] == 'd' && !lines.empty()) {
      std::size_t i = 1;
      while (i < row.size()) {
        if (row[i] != ' ') return std::nullopt;
        std::size_t end = row.find(' ', i + 1);
        if (end == std::string_view::npos) end = row.size();
        std::string_view edit = row.substr(i + 1, end - i - 1);
        i = end;
        std::size_t op = edit.find_first_of("+-=");
        if (op == 0 || op == std::string_view::npos) return std::nullopt;
        std::size_t index = std::stoul(std::string(edit.substr(0, op)));
        if (index >= tok.size()) return std::nullopt;
        if (edit[op] == '=') {
          tok[index] = std::string(edit.substr(op + 1));
        } else {
          auto a = decimal_of(tok[index]);
          if (!a) return std::nullopt;
          long long d = std::stoll(std::string(edit.substr(op)));
          tok[index] = format_decimal(a->value + d, a->places);
        }
      }
    } else {
      return std::nullopt;
    }
    std::string line;
    for (const std::string& t : tok) line += t;
    lines.push_back(std::move(line));
  }
  return lines;
}

inline std::optional<std::vector<std::string>> decode_trace(const std::string& text) {
  try {
    return decode_trace_lines(text);
  } catch (const std::exception&) {  // a number out of range
    return std::nullopt;
  }
}

// --- Files ---

inline std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline bool write_file(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
  return bool(out);
}

inline std::optional<std::string> read_gzip(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string out;
  char buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.append(buf, std::size_t(n));
  bool ok = n == 0;
  gzclose(f);
  if (!ok) return std::nullopt;
  return out;
}

inline bool write_gzip(const std::string& path, const std::string& data) {
  gzFile f = gzopen(path.c_str(), "wb9");
  if (!f) return false;
  bool ok = data.empty() || gzwrite(f, data.data(), unsigned(data.size())) == int(data.size());
  return gzclose(f) == Z_OK && ok;
}

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    lines.emplace_back(text, at, nl - at);
    at = nl + 1;
  }
  return lines;
}

// --- Running ---

struct Output {
  int status = -1;
  std::string error;               // what the program wrote on standard error
  std::vector<std::string> trace;  // traced runs
  std::string screen;              // 16 384 bytes
  std::vector<std::int16_t> sound;
  std::string handover;  // title: one argument a line
  std::string screenshot_path;
};

inline std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The command line of a run, with the outputs going into `work` (a folder that exists).
inline std::string command_of(const Run& run, const std::string& bin_dir,
                              const std::string& golden_dir, const std::string& work) {
  std::string args = "--headless";
  if (run.seed >= 0) args += " --seed " + std::to_string(run.seed);
  if (run.keys) args += " --keys " + quoted(golden_dir + "/" + run.keys);
  if (run.stop_after > 0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " --stop-after %g", run.stop_after);
    args += buf;
  }
  std::string more = run.more;
  for (std::size_t at; (at = more.find("{golden}")) != std::string::npos;)
    more.replace(at, 8, quoted(golden_dir));
  if (!more.empty()) args += " " + more;
  std::string base = work + "/" + run.name;
  std::string cmd = "COIL_HANDOVER=" + quoted(base + ".handover") + " " +
                    quoted(bin_dir + "/" + run.program) + " " + args + " --dump-screen " +
                    quoted(base + ".screen") + " --wav " + quoted(base + ".wav") +
                    " --screenshot " + quoted(base + ".png");
  if (run.traced) cmd += " --trace " + quoted(base + ".jsonl");
  return cmd + " 2>" + quoted(base + ".stderr");
}

inline Output run(const Run& r, const std::string& bin_dir, const std::string& golden_dir,
                  const std::string& work) {
  Output out;
  std::string base = work + "/" + r.name;
  for (const char* ext : {".handover", ".screen", ".png", ".stderr", ".wav", ".jsonl"})
    std::remove((base + ext).c_str());
  int status = std::system(command_of(r, bin_dir, golden_dir, work).c_str());
  out.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  out.error = read_file(base + ".stderr").value_or("");
  if (r.traced) out.trace = split_lines(read_file(base + ".jsonl").value_or(""));
  out.screen = read_file(base + ".screen").value_or("");
  out.sound = read_wav(base + ".wav");
  out.handover = read_file(base + ".handover").value_or("");
  out.screenshot_path = base + ".png";
  // The sound file is the big one; it has served once read.
  std::remove((base + ".wav").c_str());
  std::remove((base + ".jsonl").c_str());
  return out;
}

}  // namespace golden
