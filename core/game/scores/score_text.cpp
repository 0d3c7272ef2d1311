// SPDX-License-Identifier: MIT
// The high-score table as text: the form of the file and the page's storage that keep it between
// runs, and the comment lines of a recording that starts from it.
#include <cstdio>
#include <utility>

#include "core/game/game.h"
#include "core/pc/text.h"

namespace {

// The first line of a text must equal this in full once trimmed, so a change here makes texts
// saved earlier unreadable.
constexpr std::string_view VERSION_LINE = "coilrunner-high-scores 1";
// The part shared by every version number, trailing space included; it lets parse_high_scores tell
// another version's table from an unrelated text.
constexpr std::string_view FAMILY = "coilrunner-high-scores ";

constexpr std::string_view COMMENT = "high-score ";

// The score is split to fit two 16-bit fields: 12 and 3456 give 123456.
long score_of(const HighScoreEntry& e) { return long(e.hs_ten_thousands) * 10000 + e.hs_units; }

// Trailing zero bytes are dropped and a zero before a letter is kept as an escape: A, 0, B becomes
// "A\x00B". The fourth byte is never written.
std::string quoted(const std::array<std::uint8_t, 4>& initials) {
  int n = 3;
  while (n > 0 && initials[n - 1] == 0) --n;
  std::string out = "\"";
  for (int i = 0; i < n; ++i) {
    std::uint8_t c = initials[i];
    // Quotes, backslashes and unprintable bytes are escaped, so an entry stays on one line and
    // unquote meets no bare quote inside.
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += char(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out + "\"";
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The inverse of quoted. Clearing `out` first pads short initials with zeros and keeps the fourth
// byte zero; on failure it may be left partly filled.
bool unquote(std::string_view s, std::array<std::uint8_t, 4>& out) {
  out = {};
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
  s = s.substr(1, s.size() - 2);
  int n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (n == 3) return false;
    char c = s[i];
    if (c == '"') return false;
    if (c != '\\') {
      out[n++] = std::uint8_t(c);
      continue;
    }
    // An escape takes four characters, as in \x41, so the last digit at i + 3 must still lie
    // inside the quotes.
    if (i + 3 >= s.size() || s[i + 1] != 'x') return false;
    int hi = hex_digit(s[i + 2]), lo = hex_digit(s[i + 3]);
    if (hi < 0 || lo < 0) return false;
    out[n++] = std::uint8_t(hi * 16 + lo);
    // The loop's own ++i steps over the fourth character.
    i += 3;
  }
  return true;
}

std::string entry_line(const HighScoreEntry& e) {
  return std::to_string(score_of(e)) + " " + std::to_string(e.hs_level) + " " +
         quoted(e.hs_initials);
}

// A whole decimal number from lo to hi.
bool number(std::string_view s, long lo, long hi, long& v) {
  if (s.empty() || s.size() > 10) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return v >= lo && v <= hi;
}

// One entry line: "SCORE LEVEL "INITIALS"".
bool parse_entry(std::string_view line, HighScoreEntry& e) {
  // Only the first two spaces split the line, so initials may contain spaces. A doubled space
  // after the score leaves an empty level, which number refuses.
  std::size_t a = line.find(' ');
  if (a == std::string_view::npos) return false;
  std::size_t b = line.find(' ', a + 1);
  if (b == std::string_view::npos) return false;
  long score = 0, level = 0;
  // The upper bound, 327679999, splits into 32767 and 9999, the most that the 16-bit ten-thousands
  // field can hold.
  if (!number(line.substr(0, a), 0, 32767L * 10000 + 9999, score)) return false;
  if (!number(line.substr(a + 1, b - a - 1), 0, 32767, level)) return false;
  if (!unquote(trim(line.substr(b + 1)), e.hs_initials)) return false;
  e.hs_ten_thousands = std::int16_t(score / 10000);
  e.hs_units = std::int16_t(score % 10000);
  e.hs_level = std::int16_t(level);
  return true;
}

}  // namespace

std::string format_high_scores(const HighScores& table) {
  std::string out = std::string(VERSION_LINE) +
                    "\n# Coilrunner's high scores, best first: score, level, initials.\n";
  for (const HighScoreEntry& e : table.high_scores) out += entry_line(e) + "\n";
  return out;
}

std::vector<std::string> high_score_comments(const HighScores& table) {
  std::vector<std::string> lines;
  for (const HighScoreEntry& e : table.high_scores)
    lines.push_back(std::string(COMMENT) + entry_line(e));
  return lines;
}

// Gives nothing both when no comment holds an entry and when the entries are damaged; only the
// second prints a message.
std::optional<HighScores> recorded_high_scores(const std::vector<std::string>& comments,
                                               const std::string& program) {
  // The version line is put back because high_score_comments leaves it out; the rebuilt text then
  // passes the same checks as a file.
  std::string text = std::string(VERSION_LINE) + "\n";
  bool any = false;
  for (const std::string& c : comments) {
    // Searching backwards from position 0 matches only at the start; other comments are skipped.
    if (c.rfind(COMMENT, 0) != 0) continue;
    text += c.substr(COMMENT.size()) + "\n";
    any = true;
  }
  if (!any) return std::nullopt;
  HighScores table;
  std::string error;
  if (parse_high_scores(text, table, error)) return table;
  std::fprintf(stderr,
               "%s: the key script's high-score table is damaged; the replay starts from a fresh "
               "table\n",
               program.c_str());
  return std::nullopt;
}

// Reads into a local table and copies it out only after every check, so on failure `table` is
// unchanged and `error` says why.
bool parse_high_scores(std::string_view text, HighScores& table, std::string& error) {
  HighScores read;
  int line_no = 0, entries = 0;
  bool versioned = false;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++line_no;
    if (!versioned) {
      // Tested before the general mismatch below, which would otherwise report another version's
      // table as no table at all.
      if (line.substr(0, FAMILY.size()) == FAMILY && line != VERSION_LINE) {
        error = "written by another version of Coilrunner";
        return false;
      }
      if (line != VERSION_LINE) {
        error = "not a Coilrunner high-score file";
        return false;
      }
      versioned = true;
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    const std::string where = "line " + std::to_string(line_no) + ": ";
    // Must come before the indexing below, which would run past the last row.
    if (entries == HIGH_SCORE_ROWS) {
      error = where + "more than " + std::to_string(HIGH_SCORE_ROWS) + " entries";
      return false;
    }
    HighScoreEntry& e = read.high_scores[std::size_t(entries)];
    if (!parse_entry(line, e)) {
      error = where + "not an entry (score, level, \"initials\")";
      return false;
    }
    // The game's insertion relies on the order.
    if (entries > 0 && score_of(e) > score_of(read.high_scores[std::size_t(entries - 1)])) {
      error = where + "scores out of order";
      return false;
    }
    ++entries;
  }
  // Reached only with an empty text, since any first line either sets the flag or returns.
  if (!versioned) {
    error = "empty";
    return false;
  }
  if (entries != HIGH_SCORE_ROWS) {
    error = std::to_string(entries) + " entries instead of " + std::to_string(HIGH_SCORE_ROWS);
    return false;
  }
  table = read;
  return true;
}

// Without a score keeper the scores stay as they are.
void restore_high_scores(Game& g) {
  if (g.score_keeper) g.score_keeper->restore(g.scores);
}

void keep_high_scores(Game& g) {
  if (g.score_keeper) g.score_keeper->keep(g.scores);
}
