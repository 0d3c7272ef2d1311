// SPDX-License-Identifier: MIT
// Key scripts: one key a line, "SECONDS KEY", in emulated time. KEY is one character or a
// name (esc, enter, space, backspace, tab, up, down, left, right, f1) or #N for code N.
// Lines starting with '#' are comments; "# seed N" records the seed a run was made with.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Keys that have no character of their own; the backend maps them (arrows to direction
// letters unless --strict-keys, the rest to 0).
enum class SpecialKey : int { none = -1, up = 256, down, left, right, f1 };

struct ScriptedKey {
  std::uint64_t t_ns = 0;
  int key = 0;  // 0..255 a character code, else a SpecialKey
};

struct KeyScript {
  std::vector<ScriptedKey> keys;
  std::optional<std::uint16_t> seed;  // from a "# seed N" line
  std::vector<std::string> comments;  // the text after "# " of every comment line
};

// Parses a whole script. On error returns nothing and sets `error` to "line N: why".
std::optional<KeyScript> parse_key_script(std::string_view text, std::string& error);

// The code a key gives in the type-ahead buffer.
std::uint8_t key_code(int key, bool strict_keys);

// The script form of a key code: the character itself, a name, or #N.
std::string key_name(std::uint8_t code);

// Seconds with nanosecond precision, as the script writes them.
std::string format_seconds(std::uint64_t t_ns);

// --record: writes every key that reaches the type-ahead buffer.
class KeyRecorder {
 public:
  explicit KeyRecorder(const std::string& path);
  ~KeyRecorder();
  KeyRecorder(const KeyRecorder&) = delete;
  KeyRecorder& operator=(const KeyRecorder&) = delete;
  bool ok() const { return file_ != nullptr; }
  void comment(const std::string& text);
  void record(std::uint64_t t_ns, std::uint8_t code);
  bool close();

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};
