// SPDX-License-Identifier: MIT
#include "run/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

std::string write_error(const std::string& path, int err) {
  return "cannot write " + (path == "-" ? std::string("standard output") : path) + ": " +
         std::strerror(err ? err : EIO);
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
  if (!file_) return;
  if (is_stdout())
    std::fflush(file_);
  else
    std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool OutputFile::open(const std::string& path, std::string& error) {
  path_ = path;
  if (path == "-") {
    file_ = stdout;
    struct stat st {};
    seekable_ = fstat(1, &st) == 0 && S_ISREG(st.st_mode);
    return true;
  }
  struct stat st {};
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    error = write_error(path, EISDIR);
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe: there is nothing to keep whole, and nothing to rename over.
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
      error = write_error(path, errno);
      return false;
    }
    return true;
  }
  fs::path target(path);
  fs::path dir = target.parent_path();
  std::string name = "." + target.filename().string() + ".XXXXXX";
  std::string temp = (dir.empty() ? fs::path(name) : dir / name).string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = write_error(path, errno);
    return false;
  }
  // The finished file gets the mode the target has, or the one a new file would get.
  mode_t mode = st.st_mode & 07777;
  if (!exists) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    error = write_error(path, errno);
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  // The buffer is given: without one the C library keeps its own of a block's size and passes
  // every few kilobytes to the kernel in a system call of their own.
  buffer_ = std::make_unique<char[]>(BUFFER_BYTES);
  std::setvbuf(file_, buffer_.get(), _IOFBF, BUFFER_BYTES);
  temp_ = temp;
  seekable_ = true;
  return true;
}

bool OutputFile::restart_at(std::uint64_t bytes) {
  if (!file_) return true;
  if (temp_.empty()) return false;
  errno = 0;
  if (std::fflush(file_) != 0 || ::ftruncate(::fileno(file_), off_t(bytes)) != 0 ||
      std::fseek(file_, long(bytes), SEEK_SET) != 0)
    note_failure();
  return error_ == 0;
}

void OutputFile::note_failure() {
  if (error_ == 0) error_ = errno ? errno : EIO;
}

bool OutputFile::write(const void* data, std::size_t size) {
  if (!file_) return false;
  if (size != 0 && std::fwrite(data, 1, size, file_) != size) note_failure();
  return error_ == 0;
}

bool OutputFile::finish(std::string& error) {
  if (!file_) return error_ == 0;
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_)) note_failure();
  if (!is_stdout() && std::fclose(file_) != 0) note_failure();
  file_ = nullptr;
  if (!temp_.empty()) {
    if (error_ == 0 && std::rename(temp_.c_str(), path_.c_str()) != 0) note_failure();
    if (error_ != 0) ::unlink(temp_.c_str());
    temp_.clear();
  }
  if (error_ != 0) error = write_error(path_, error_);
  return error_ == 0;
}

bool same_output(const std::string& a, const std::string& b) {
  if (a == "-" || b == "-") return a == b;
  std::error_code ec;
  // Writing twice to a device (a terminal, /dev/null) loses nothing.
  auto device = [&](const std::string& p) {
    auto s = fs::status(p, ec);
    return fs::exists(s) && !fs::is_regular_file(s) && !fs::is_directory(s);
  };
  if (device(a) || device(b)) return false;
  auto resolved = [&](const std::string& p) {
    fs::path full = fs::absolute(p, ec);
    fs::path r = fs::weakly_canonical(full, ec);
    return (ec ? full : r).lexically_normal();
  };
  if (resolved(a) == resolved(b)) return true;
  return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec);
}
