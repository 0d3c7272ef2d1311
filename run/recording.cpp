// SPDX-License-Identifier: MIT
#include "run/recording.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

std::optional<std::string> read_key_script(const std::string& path, std::string& error) {
  const std::string name = path == "-" ? "standard input" : path;
  int fd = path == "-" ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read key script " + name + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  char buf[1 << 16];
  bool ok = true, too_big = false;
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read key script " + name + ": " + std::strerror(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    if (text.size() + std::size_t(n) > MAX_KEY_SCRIPT_BYTES) {
      too_big = true;
      break;
    }
    text.append(buf, std::size_t(n));
  }
  if (fd != 0) ::close(fd);
  if (too_big) {
    error = "key script " + name + " is larger than " + std::to_string(MAX_KEY_SCRIPT_BYTES >> 20) +
            " MiB";
    return std::nullopt;
  }
  if (!ok) return std::nullopt;
  return text;
}

KeyRecorder::KeyRecorder(const std::string& path) { out_.open(path, error_); }

void KeyRecorder::put(const std::string& line) {
  if (!out_.write(line.data(), line.size())) return;
  // A crash or a killed window must not lose the game played so far: it stays in the
  // temporary file beside the target.
  if (std::fflush(out_.file()) != 0) out_.note_failure();
}

void KeyRecorder::comment(const std::string& text) {
  if (out_.is_open()) put("# " + text + "\n");
}

void KeyRecorder::record(std::uint64_t t_ns, std::uint8_t code) {
  if (out_.is_open()) put(format_seconds(t_ns) + " " + key_name(code) + "\n");
}

bool KeyRecorder::close() { return out_.finish(error_); }
