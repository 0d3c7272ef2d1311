// SPDX-License-Identifier: MIT
// Key scripts: one key a line, "SECONDS KEY", in emulated time. KEY is one character or a
// name (esc, enter, space, backspace, tab, up, down, left, right, f1) or #N for code N.
// Lines starting with '#' are comments; "# seed N" records the seed a run was made with and
// "# end SECONDS" the time it ended at. A save state adds "# version V" (the program's) and
// "# trace-sha256 HEX" (the digest of the run's trace up to its end).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The largest key script read, and the latest time a key may have.
inline constexpr std::size_t MAX_KEY_SCRIPT_BYTES = std::size_t(64) << 20;
inline constexpr std::uint64_t MAX_KEY_SECONDS = 1'000'000'000;

// Keys that have no character of their own; the backend maps them (arrows to direction
// letters unless --strict-keys, the rest to 0).
enum class SpecialKey : int { none = -1, up = 256, down, left, right, f1 };

struct ScriptedKey {
  std::uint64_t t_ns = 0;
  int key = 0;  // 0..255 a character code, else a SpecialKey
  bool operator==(const ScriptedKey&) const = default;
};

struct KeyScript {
  std::vector<ScriptedKey> keys;
  std::optional<std::uint16_t> seed;    // from a "# seed N" line
  std::optional<std::uint64_t> end_ns;  // from the last well-formed "# end SECONDS" line
  std::string version;                  // from "# version V"
  std::string trace_sha256;             // from "# trace-sha256 HEX"
  std::vector<std::string> comments;    // the text after "# " of every comment line
};

// Parses a whole script (a byte-order mark at its start is skipped). On error returns nothing
// and sets `error` to "line N: why".
std::optional<KeyScript> parse_key_script(std::string_view text, std::string& error);

// The code a key gives in the type-ahead buffer.
std::uint8_t key_code(int key, bool strict_keys);

// The script form of a key code: the character itself, a name, or #N.
std::string key_name(std::uint8_t code);

// Seconds with nanosecond precision, as the script writes them.
std::string format_seconds(std::uint64_t t_ns);

// Where every key that reaches the type-ahead buffer is written as it arrives (--record).
class KeySink {
 public:
  virtual ~KeySink() = default;
  virtual void record(std::uint64_t t_ns, std::uint8_t code) = 0;
};
