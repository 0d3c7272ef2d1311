// SPDX-License-Identifier: MIT
#include "core/pc/key_script.h"

#include <cctype>
#include <cstdio>

#include "core/pc/text.h"

namespace {

// Reads key script text into a list of timed keys plus the settings found in comment lines, and
// writes key codes and times back in the same form. The parser splits each line into tokens and
// passes time and key to two helpers; the first error ends the whole read. One table of names
// serves both directions, so a name written out reads back as the same code.
struct Name {
  const char* name;
  int key;
};
constexpr Name NAMES[] = {
    {"esc", 27},
    {"enter", 13},
    {"space", 32},
    {"backspace", 8},
    {"tab", 9},
    {"up", int(SpecialKey::up)},
    {"down", int(SpecialKey::down)},
    {"left", int(SpecialKey::left)},
    {"right", int(SpecialKey::right)},
    {"f1", int(SpecialKey::f1)},
};

enum class Time { ok, bad, too_late };

// Whole seconds and up to nine decimals, read as integers: exact to the nanosecond.
Time parse_seconds(std::string_view s, std::uint64_t& ns) {
  std::uint64_t whole = 0, frac = 0;
  std::size_t i = 0;
  int digits = 0;
  bool too_late = false;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i, ++digits) {
    whole = whole * 10 + std::uint64_t(s[i] - '0');
    if (whole > MAX_KEY_SECONDS) {
      too_late = true;  // and the digits that follow must not wrap the count round
      whole = MAX_KEY_SECONDS + 1;
    }
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    int places = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i, ++places) {
      if (places == 9) return Time::bad;  // finer than a nanosecond
      frac = frac * 10 + std::uint64_t(s[i] - '0');
      ++digits;
    }
    // Scales the decimals to nanoseconds: .5 gives frac 5 after one place, and eight more factors
    // of ten make it 500,000,000.
    for (; places < 9; ++places) frac *= 10;
  }
  // Digits on either side of the point will do, so 5. and .5 pass and a lone point does not. Being
  // malformed is reported before being too late.
  if (i != s.size() || digits == 0) return Time::bad;
  // The cap keeps whole at 1,000,000,001 or less, so the product fits in 64 bits.
  ns = whole * 1'000'000'000ULL + frac;
  if (too_late || ns > MAX_KEY_SECONDS * 1'000'000'000ULL) return Time::too_late;
  return Time::ok;
}

bool parse_key(std::string_view s, int& key) {
  // Single characters come first, so 5 means the character with code 53 and a lone # is code 35,
  // not a broken number.
  if (s.size() == 1) {
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c < 0x21 || c > 0x7E) return false;
    key = c;
    return true;
  }
  for (const Name& n : NAMES) {
    if (s == n.name) {
      key = n.key;
      return true;
    }
  }
  // One to three digits after the #: #255 is the highest code taken and #256 is refused.
  if (s.size() >= 2 && s[0] == '#' && s.size() <= 4) {
    int v = 0;
    for (char c : s.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      v = v * 10 + (c - '0');
    }
    if (v > 255) return false;
    key = v;
    return true;
  }
  return false;
}

// The tokens are views into the line and hold only as long as its text does. Runs of blanks give
// no empty tokens, so a caller may read the first character of any token.
std::vector<std::string_view> split(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

}  // namespace

std::optional<KeyScript> parse_key_script(std::string_view text, std::string& error) {
  KeyScript script;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark
  int line_no = 0;
  std::uint64_t last = 0;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(line_no) + ": " + why;
      return std::nullopt;
    };
    auto tokens = split(line);
    if (tokens.empty()) continue;
    if (tokens[0][0] == '#') {
      if (line.substr(0, 2) == "# ") script.comments.emplace_back(line.substr(2));
      if (tokens.size() == 3 && tokens[0] == "#" && tokens[1] == "seed") {
        std::uint64_t v = 0;
        bool ok = !tokens[2].empty() && tokens[2].size() <= 5;
        for (char c : tokens[2]) ok = ok && std::isdigit(static_cast<unsigned char>(c));
        if (ok) {
          for (char c : tokens[2]) v = v * 10 + std::uint64_t(c - '0');
        }
        if (!ok || v > 65535) return fail("bad seed '" + printable(tokens[2]) + "'");
        script.seed = std::uint16_t(v);
      }
      // Exactly as written: whole seconds, a point and nine digits; another form is a comment.
      std::uint64_t end = 0;
      // In 12.500000000 the point is at index 2 of 12 characters, leaving nine digits. A value in
      // another form leaves an earlier end time standing.
      if (tokens.size() == 3 && tokens[0] == "#" && tokens[1] == "end" && tokens[2].size() >= 11 &&
          tokens[2].size() <= 20 && tokens[2].find('.') == tokens[2].size() - 10 &&
          parse_seconds(tokens[2], end) == Time::ok)
        script.end_ns = end;
      if (tokens.size() == 3 && tokens[0] == "#" && tokens[1] == "version")
        script.version = tokens[2];
      if (tokens.size() == 3 && tokens[0] == "#" && tokens[1] == "trace-sha256")
        script.trace_sha256 = tokens[2];
      continue;
    }
    if (tokens.size() != 2) return fail("expected 'SECONDS KEY'");
    ScriptedKey k;
    switch (parse_seconds(tokens[0], k.t_ns)) {
      case Time::ok: break;
      case Time::bad: return fail("bad time '" + printable(tokens[0]) + "'");
      case Time::too_late:
        return fail("time '" + printable(tokens[0]) + "' is past " +
                    std::to_string(MAX_KEY_SECONDS) + " s");
    }
    if (!parse_key(tokens[1], k.key)) return fail("unknown key '" + printable(tokens[1]) + "'");
    // Equal times are allowed and keep their order in the script. Delivery stops at the first key
    // not yet due, so the list must be sorted.
    if (k.t_ns < last) return fail("time goes backwards");
    last = k.t_ns;
    script.keys.push_back(k);
  }
  return script;
}

std::uint8_t key_code(int key, bool strict_keys) {
  if (key >= 0 && key <= 255) return std::uint8_t(key);
  if (strict_keys) return 0;
  switch (SpecialKey(key)) {
    case SpecialKey::up: return 'a';
    case SpecialKey::down: return 'z';
    case SpecialKey::left: return 'k';
    case SpecialKey::right: return 'l';
    default: return 0;
  }
}

std::string key_name(std::uint8_t code) {
  for (const Name& n : NAMES) {
    // Special keys start at 256, so an 8-bit code can only match the plain names; 27 gives esc.
    if (n.key == code) return n.name;
  }
  if (code >= 0x21 && code <= 0x7E) return std::string(1, char(code));
  return "#" + std::to_string(code);
}

std::string format_seconds(std::uint64_t t_ns) {
  char buf[40];
  // The fraction is padded to nine digits, the form the "# end" line requires: 1,500,000,000 gives
  // 1.500000000.
  std::snprintf(buf, sizeof buf, "%llu.%09llu",
                static_cast<unsigned long long>(t_ns / 1'000'000'000ULL),
                static_cast<unsigned long long>(t_ns % 1'000'000'000ULL));
  return buf;
}
