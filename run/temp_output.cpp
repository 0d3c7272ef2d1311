// SPDX-License-Identifier: MIT
#include "run/temp_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

std::string temporary_beside(const std::string& target, std::string& error) {
  // Never rename over a device or a pipe (/dev/null): such a target is refused.
  if (struct stat st; ::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = "not a regular file";
    return {};
  }
  std::size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string pattern = dir + "." + name + ".XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  int fd = mkstemp(buf.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return {};
  }
  // mkstemp makes the file private; the finished output gets the usual permissions.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  return buf.data();
}

bool move_into_place(const std::string& temporary, const std::string& target, std::string& error) {
  if (std::rename(temporary.c_str(), target.c_str()) == 0) return true;
  error = std::strerror(errno);
  std::remove(temporary.c_str());
  return false;
}

bool write_whole_file(const std::string& path, const std::string& text, std::string& error) {
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  int err = errno;
  if (f && std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) error = std::strerror(err ? err : EIO);
  return ok;
}
