// SPDX-License-Identifier: MIT
// The font loader on any bytes, plain or gzipped: it refuses or loads, and never reads past
// what it was given.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "core/pc/font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The loader reads a file; an in-memory one keeps the disk out of it.
  static const int fd = memfd_create("font", 0);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) return 0;
  std::string error;
  auto font = load_font(path, error);
  if (!font && error.empty()) __builtin_trap();  // a refusal always says why
  return 0;
}
