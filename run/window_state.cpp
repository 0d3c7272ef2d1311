// SPDX-License-Identifier: MIT
#include "run/window_state.h"

#include "core/pc/text.h"
#include "run/files.h"

namespace {

// Converts the window's geometry to and from a short text file, one named setting per line under a
// version line. Saving formats the text and replaces the file atomically; loading reads a bounded
// amount and parses it strictly, so one bad line rejects the whole file rather than giving a
// half-read geometry.
constexpr std::string_view VERSION_LINE = "coilrunner-window 1";
constexpr int MAX_SIDE = 1 << 15;

// "NAME A B" or "NAME A" with whole numbers within +-MAX_SIDE.
bool numbers(std::string_view line, std::string_view name, int count, int* out) {
  if (line.substr(0, name.size()) != name) return false;
  line = line.substr(name.size());
  for (int i = 0; i < count; ++i) {
    // A space must follow the name and separate the numbers, so "sizes 8 6" does not pass as
    // "size".
    if (line.empty() || line.front() != ' ') return false;
    line = trim(line);
    std::size_t end = line.find(' ');
    std::string_view n = line.substr(0, end);
    line = end == std::string_view::npos ? std::string_view{} : line.substr(end);
    bool negative = !n.empty() && n.front() == '-';
    if (negative) n.remove_prefix(1);
    // At most six digits keep v below a million, so it cannot overflow before the range check.
    if (n.empty() || n.size() > 6) return false;
    int v = 0;
    for (char c : n) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    if (v > MAX_SIDE) return false;
    // Numbers read before a failure stay in `out`; callers use it only when the result is true.
    out[i] = negative ? -v : v;
  }
  return trim(line).empty();
}

}  // namespace

std::string format_window_place(const WindowGeometry& p) {
  std::string out = std::string(VERSION_LINE) + "\n";
  out += "size " + std::to_string(p.w) + " " + std::to_string(p.h) + "\n";
  // The place is written only when both coordinates are known, as the parser accepts no half of
  // it.
  if (p.x && p.y) out += "place " + std::to_string(*p.x) + " " + std::to_string(*p.y) + "\n";
  out += std::string("fullscreen ") + (p.fullscreen ? "1" : "0") + "\n";
  return out;
}

std::optional<WindowGeometry> parse_window_place(std::string_view text) {
  WindowGeometry p;
  bool versioned = false, sized = false;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (!versioned) {
      // The version must be the very first line; even a comment or blank line before it rejects
      // the text.
      if (line != VERSION_LINE) return std::nullopt;
      versioned = true;
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    int v[2];
    // A zero or negative side falls through to the rejection below, while "place" may be negative,
    // as in "place -5 20".
    if (numbers(line, "size", 2, v) && v[0] > 0 && v[1] > 0) {
      p.w = v[0];
      p.h = v[1];
      sized = true;
    } else if (numbers(line, "place", 2, v)) {
      p.x = v[0];
      p.y = v[1];
    } else if (numbers(line, "fullscreen", 1, v) && (v[0] == 0 || v[0] == 1)) {
      p.fullscreen = v[0] == 1;
    } else {
      return std::nullopt;
    }
  }
  // Only the size is required; without the other lines their defaults stand. A repeated setting
  // takes its last value.
  if (!sized) return std::nullopt;
  return p;
}

std::optional<WindowGeometry> load_window_place(const std::string& path) {
  std::string text, error;
  InputRules rules;
  rules.limit = 4096;
  rules.text = true;
  if (path.empty() || read_input(path, rules, text, error) != ReadResult::ok) return std::nullopt;
  return parse_window_place(text);
}

bool save_window_place(const std::string& path, const WindowGeometry& p, std::string& error) {
  return write_file_atomically(path, format_window_place(p), error);
}
