// SPDX-License-Identifier: MIT
#include "run/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "run/temp_output.h"

namespace {

// Reads input files under one set of limits and replaces small output files whole. open_input()
// opens first and then examines the descriptor with fstat(), so the type and size it judges belong
// to the file that is read. read_input() drains that descriptor and counts the bytes again, since
// the size seen at opening does not bind later reads. write_file_atomically() stands apart: it
// makes the folders, then has a TempFile created, written and moved into place, in that order.
std::string named(const std::string& path, const InputRules& rules) {
  const std::string name = rules.standard_input && path == "-" ? "standard input" : path;
  return rules.what.empty() ? name : rules.what + " " + name;
}

std::string cannot_read(const std::string& path, const InputRules& rules, const char* reason) {
  return "cannot read " + named(path, rules) + ": " + reason;
}

std::string too_large(const std::string& path, const InputRules& rules) {
  return named(path, rules) + " is larger than " + size_text(rules.limit);
}

}  // namespace

std::string size_text(std::size_t bytes) {
  // Only exact multiples get the larger unit, so nothing is rounded: 2048 is "2 KiB" but 1536
  // stays "1536 bytes".
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

int open_input(const std::string& path, const InputRules& rules, std::string& error,
               bool* missing) {
  if (missing) *missing = false;
  // Standard input skips the type and size checks because it may be a pipe; read_input() still
  // applies the limit as it reads, and leaves descriptor 0 open.
  if (rules.standard_input && path == "-") return 0;
  // O_NONBLOCK: opening a FIFO would wait for a writer; the check below refuses it first.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (missing && errno == ENOENT) *missing = true;
    error = cannot_read(path, rules, std::strerror(errno));
    return -1;
  }
  struct stat st {};
  const char* refused = nullptr;
  if (::fstat(fd, &st) != 0)
    refused = std::strerror(errno);
  else if (S_ISDIR(st.st_mode))
    refused = std::strerror(EISDIR);
  else if (!S_ISREG(st.st_mode))
    refused = "not a regular file";
  else if (std::uint64_t(st.st_size) > rules.limit) {
    error = too_large(path, rules);
    ::close(fd);
    return -1;
  }
  // Only the open had to be non-blocking. Reading the flags first keeps the descriptor's others as
  // they are.
  if (!refused && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    refused = std::strerror(errno);
  if (refused) {
    error = cannot_read(path, rules, refused);
    ::close(fd);
    return -1;
  }
  return fd;
}

ReadResult read_input(const std::string& path, const InputRules& rules, std::string& text,
                      std::string& error) {
  text.clear();
  bool missing = false;
  const int fd = open_input(path, rules, error, &missing);
  if (fd < 0) return missing ? ReadResult::missing : ReadResult::failed;
  char buf[1 << 16];
  ReadResult result = ReadResult::ok;
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal that arrives before any data is no failure, so the read is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = cannot_read(path, rules, std::strerror(errno));
      result = ReadResult::failed;
      break;
    }
    if (n == 0) break;
    // A file that grows while it is read, or an endless stream, stops at the limit.
    if (text.size() + std::size_t(n) > rules.limit) {
      error = too_large(path, rules);
      result = ReadResult::failed;
      break;
    }
    text.append(buf, std::size_t(n));
  }
  if (fd != 0) ::close(fd);
  if (result != ReadResult::ok) {
    // What was read before the failure is dropped, so a caller does not get part of a file as
    // text.
    text.clear();
    return result;
  }
  if (rules.text && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return ReadResult::ok;
}

ReadResult read_small_file(const std::string& path, std::string& text, std::string& error,
                           std::size_t limit) {
  InputRules rules;
  rules.limit = limit;
  return read_input(path, rules, text, error);
}

bool write_file_atomically(const std::string& path, const std::string& text, std::string& error) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  std::error_code ec;
  // A bare file name has no parent path, and there is then no folder to make.
  if (target.has_parent_path()) {
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
      error = target.parent_path().string() + ": " + ec.message();
      return false;
    }
  }
  TempFile temp;
  std::string why;
  // The chain stops at the first step that fails, so replace() runs only after a complete write
  // and `why` holds that step's reason.
  bool ok = temp.create_beside(path, why) && temp.write(text.data(), text.size(), why) &&
            temp.replace(path, why);
  if (!ok) error = path + ": " + why;
  return ok;
}
