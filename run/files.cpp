// SPDX-License-Identifier: MIT
#include "run/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

std::string why(const std::string& path) { return path + ": " + std::strerror(errno); }

}  // namespace

ReadResult read_small_file(const std::string& path, std::string& text, std::string& error,
                           std::size_t limit) {
  text.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ReadResult::missing;
    error = why(path);
    return ReadResult::failed;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = path + ": not a regular file";
    close(fd);
    return ReadResult::failed;
  }
  char buf[4096];
  while (true) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = why(path);
      close(fd);
      return ReadResult::failed;
    }
    if (n == 0) break;
    text.append(buf, std::size_t(n));
    if (text.size() > limit) {
      error = path + ": too large";
      close(fd);
      return ReadResult::failed;
    }
  }
  close(fd);
  return ReadResult::ok;
}

bool write_file_atomically(const std::string& path, const std::string& text, std::string& error) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) {
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
      error = target.parent_path().string() + ": " + ec.message();
      return false;
    }
  }
  std::string temp = path + ".new-XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = why(path);
    return false;
  }
  const char* p = text.data();
  std::size_t left = text.size();
  bool ok = true;
  while (ok && left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) {
      p += n;
      left -= std::size_t(n);
    }
  }
  // The data must be on the disk before the name points at it.
  ok = ok && fsync(fd) == 0;
  if (!ok) error = why(path);
  if (close(fd) != 0 && ok) {
    error = why(path);
    ok = false;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    error = why(path);
    ok = false;
  }
  if (!ok) unlink(temp.c_str());
  return ok;
}
