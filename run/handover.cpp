// SPDX-License-Identifier: MIT
#include "run/handover.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Packs a Handover into one fixed-size block and unpacks it again in the program started next.
// Both directions rely on the same order of parts, so a change to the layout must be made in each.
// The reader takes the variable away first, then checks the descriptor, and only then the
// contents.
constexpr char MAGIC[8] = {'C', 'O', 'I', 'L', 'H', 'O', 'V', '1'};

// The file's layout: the magic, the screen, then six 32-bit numbers.
constexpr std::size_t FIELDS = 6;
constexpr std::size_t SIZE = sizeof MAGIC + SCREEN_BYTES + FIELDS * sizeof(std::int32_t);

}  // namespace

bool pass_handover(const Handover& h) {
  // Without MFD_CLOEXEC: the file is meant to survive the exec.
  int fd = memfd_create("coilrunner-handover", 0);
  if (fd < 0) return false;
  unsigned char buf[SIZE];
  std::memcpy(buf, MAGIC, sizeof MAGIC);
  std::memcpy(buf + sizeof MAGIC, h.screen.data(), SCREEN_BYTES);
  const std::int32_t fields[FIELDS] = {h.palette, h.x, h.y, h.w, h.h, h.fullscreen ? 1 : 0};
  std::memcpy(buf + sizeof MAGIC + SCREEN_BYTES, fields, sizeof fields);
  std::size_t done = 0;
  // A write may take only part of the block, so `done` moves on by what was taken; an interrupted
  // call is simply tried again.
  while (done < SIZE) {
    ssize_t n = write(fd, buf + done, SIZE - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return false;
    }
    done += std::size_t(n);
  }
  return setenv(HANDOVER_VARIABLE, std::to_string(fd).c_str(), 1) == 0;
}

std::optional<Handover> take_handover() {
  const char* name = std::getenv(HANDOVER_VARIABLE);
  if (!name) return std::nullopt;
  char* end = nullptr;
  long fd = std::strtol(name, &end, 10);
  // Worked out before unsetenv, since `name` points into the environment. An empty value, trailing
  // characters and the standard streams 0 to 2 are refused.
  const bool named = *name && !*end && fd > 2 && fd < 65536;
  unsetenv(HANDOVER_VARIABLE);
  if (!named) return std::nullopt;
  // Only a memory file of exactly our size is taken (and closed): a stale variable naming
  // some other open file leaves that file alone.
  struct stat st {};
  // readlink adds no terminator; the zeroed last byte ends the string.
  char link[64] = {};
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  ssize_t len = readlink(path.c_str(), link, sizeof link - 1);
  if (fstat(int(fd), &st) != 0 || !S_ISREG(st.st_mode) || std::size_t(st.st_size) != SIZE ||
      len <= 0 || std::strncmp(link, "/memfd:coilrunner-handover", 26) != 0)
    return std::nullopt;
  unsigned char buf[SIZE];
  // The descriptor's offset stands at the end after the writing, so this reads from 0 explicitly.
  const bool read_all = pread(int(fd), buf, SIZE, 0) == ssize_t(SIZE);
  close(int(fd));
  if (!read_all || std::memcmp(buf, MAGIC, sizeof MAGIC) != 0) return std::nullopt;
  Handover h;
  std::memcpy(h.screen.data(), buf + sizeof MAGIC, SCREEN_BYTES);
  std::int32_t fields[FIELDS];
  std::memcpy(fields, buf + sizeof MAGIC + SCREEN_BYTES, sizeof fields);
  h.palette = fields[0] ? 1 : 0;
  h.x = fields[1];
  h.y = fields[2];
  h.w = fields[3] > 0 && fields[3] <= 16384 ? fields[3] : 0;
  h.h = fields[4] > 0 && fields[4] <= 16384 ? fields[4] : 0;
  // A width of 800 with a height of 20000 becomes 0 by 0: no window.
  if (h.h == 0) h.w = 0;
  h.fullscreen = fields[5] != 0;
  return h;
}
