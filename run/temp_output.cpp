// SPDX-License-Identifier: MIT
#include "run/temp_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

mode_t new_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool TempFile::create_beside(const std::string& target, std::string& error) {
  discard();
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string pattern = dir + "." + name + ".XXXXXX";
  // mkostemp creates with O_CREAT|O_EXCL: a link in the way fails instead of being followed.
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  const mode_t mode = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)
                          ? mode_t(st.st_mode & 07777)
                          : new_file_mode();
  ::fchmod(fd, mode);
  fd_ = fd;
  path_ = pattern;
  synced_ = false;
  return true;
}

bool TempFile::write(const void* data, std::size_t size, std::string& error) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = std::strerror(n < 0 ? errno : EIO);
      return false;
    }
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

// The data must be on the disk before a name points at it.
bool TempFile::settle(std::string& error) {
  if (synced_) return true;
  if (::fsync(fd_) != 0) {
    error = std::strerror(errno);
    return false;
  }
  synced_ = true;
  return true;
}

// The name still leads to the file this descriptor made: nobody swapped a link or another
// file in for it while it was written.
bool TempFile::still_ours(std::string& error) const {
  struct stat mine {
  }, there{};
  if (::fstat(fd_, &mine) != 0 || ::lstat(path_.c_str(), &there) != 0 ||
      mine.st_dev != there.st_dev || mine.st_ino != there.st_ino) {
    error = "its temporary file " + path_ + " was replaced while it was written";
    return false;
  }
  return true;
}

bool TempFile::replace(const std::string& target, std::string& error) {
  if (fd_ < 0) return false;
  bool ok = settle(error) && still_ours(error);
  // rename never follows a link at either name: a link swapped in is what would move.
  if (ok && std::rename(path_.c_str(), target.c_str()) != 0) {
    error = std::strerror(errno);
    ok = false;
  }
  if (ok) path_.clear();
  discard();
  return ok;
}

bool TempFile::claim(const std::string& target, std::string& error, int* err) {
  if (err) *err = 0;
  if (fd_ < 0) return false;
  if (!settle(error) || !still_ours(error)) {
    discard();
    return false;
  }
  // renameat2 with RENAME_NOREPLACE takes the name only if it is free; a file system without
  // it gets a hard link, which does the same.
#ifdef RENAME_NOREPLACE
  int r = ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
#else
  int r = -1;
  errno = ENOSYS;
#endif
  if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
    r = ::link(path_.c_str(), target.c_str());
    if (r == 0) ::unlink(path_.c_str());
  }
  if (r != 0) {
    if (err) *err = errno;
    error = std::strerror(errno);
    if (errno != EEXIST) discard();
    return false;
  }
  path_.clear();
  discard();
  return true;
}

void TempFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}
