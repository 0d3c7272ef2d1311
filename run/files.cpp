// SPDX-License-Identifier: MIT
#include "run/files.h"

#include <fcntl.h>
#include <sys/file.h>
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

bool follow_links(const std::string& path, std::string& target, std::string& error) {
  namespace fs = std::filesystem;
  fs::path p(path);
  // The kernel's own limit on links followed in one lookup.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(p, ec);
    if (!fs::is_symlink(st)) {
      target = p.string();
      return true;
    }
    const fs::path next = fs::read_symlink(p, ec);
    if (ec) {
      error = path + ": " + ec.message();
      return false;
    }
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  error = path + ": " + std::strerror(ELOOP);
  return false;
}

FileLock::~FileLock() {
  if (fd_ >= 0) close(fd_);  // closing the descriptor lets the lock go
}

bool FileLock::take(const std::string& path, int wait_ms, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path(), ec);
  // Never through a link, never a FIFO's open that waits; readable is enough for flock.
  const int flags = O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  fd_ = open(path.c_str(), O_RDWR | flags, 0666);
  if (fd_ < 0 && errno == EACCES) fd_ = open(path.c_str(), O_RDONLY | flags, 0666);
  if (fd_ < 0) {
    error = why(path);
    return false;
  }
  struct stat st {};
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = path + ": not a regular file";
    return false;
  }
  constexpr int STEP_MS = 10;
  for (int waited = 0;; waited += STEP_MS) {
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    if (waited >= wait_ms) {
      error = path + ": still locked by another run after " + std::to_string(wait_ms / 1000) + " s";
      return false;
    }
    usleep(STEP_MS * 1000);
  }
  error = why(path);
  return false;
}

namespace {

bool write_all(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= std::size_t(n);
  }
  return true;
}

}  // namespace

bool replace_kept_file(const std::string& path, const std::string& text, std::string& error) {
  struct stat old {};
  if (stat(path.c_str(), &old) != 0) return write_file_atomically(path, text, error);
  std::string temp = path + ".new-XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = why(path);
    return false;
  }
  // Both set before the name points at it, so that no reader ever finds the table private.
  if (fchown(fd, uid_t(-1), old.st_gid) != 0) {
    // Not one of the group's members: the user's own group, as for any new file.
  }
  bool ok = fchmod(fd, old.st_mode & 07777) == 0;
  ok = ok && write_all(fd, text) && fsync(fd) == 0;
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
