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
  temp_.discard();
}

namespace {

// A target that is a device or a pipe, opened to be written in place; -1 when it is no such
// thing (not there, a regular file, or not to be opened), with `err` set when it must not be
// written at all. The open never waits: a FIFO nobody reads fails at once.
int open_in_place(const std::string& path, int& err) {
  err = 0;
  int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == EISDIR || errno == ENXIO) err = errno;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) err = EISDIR;
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

bool OutputFile::open(const std::string& path, std::string& error) {
  path_ = path;
  if (path == "-") {
    file_ = stdout;
    struct stat st {};
    seekable_ = fstat(1, &st) == 0 && S_ISREG(st.st_mode);
    return true;
  }
  int err = 0;
  if (int fd = open_in_place(path, err); fd >= 0) {
    // A device or a pipe: there is nothing to keep whole, and nothing to rename over.
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
      error = write_error(path, errno);
      ::close(fd);
      return false;
    }
    return true;
  }
  if (err != 0) {
    error = write_error(path, err);
    return false;
  }
  std::string why;
  if (!temp_.create_beside(path, why)) {
    error = "cannot write " + path + ": " + why;
    return false;
  }
  // The stream writes through a descriptor of its own onto the same open file; the temporary
  // file's is kept to sync it and to check, at the end, that its name still leads to it.
  const int fd = ::dup(temp_.fd());
  file_ = fd < 0 ? nullptr : ::fdopen(fd, "w+b");
  if (!file_) {
    error = write_error(path, errno);
    if (fd >= 0) ::close(fd);
    temp_.discard();
    return false;
  }
  // The buffer is given: without one the C library keeps its own of a block's size and passes
  // every few kilobytes to the kernel in a system call of their own.
  buffer_ = std::make_unique<char[]>(BUFFER_BYTES);
  std::setvbuf(file_, buffer_.get(), _IOFBF, BUFFER_BYTES);
  seekable_ = true;
  return true;
}

bool OutputFile::restart_at(std::uint64_t bytes) {
  if (!file_) return true;
  if (temp_.fd() < 0) return false;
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
  if (error_ != 0) {
    temp_.discard();
    error = write_error(path_, error_);
    return false;
  }
  std::string why;
  if (temp_.fd() >= 0 && !temp_.replace(path_, why)) {
    error_ = EIO;
    error = "cannot write " + path_ + ": " + why;
    return false;
  }
  return true;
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
