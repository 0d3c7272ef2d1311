// SPDX-License-Identifier: MIT
#include "run/font_file.h"

#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "run/files.h"

namespace {

// zlib's reason for the last failure on `f`, or the system's when it was a system call's.
std::string gz_reason(gzFile f) {
  int code = 0;
  const char* text = gzerror(f, &code);
  return code == Z_ERRNO ? std::string(std::strerror(errno)) : std::string(text);
}

// Why closing a gzip stream failed: a stream cut short reads like the end of the file, and
// only closing tells.
std::string gz_close_reason(int closed) {
  return closed == Z_BUF_ERROR ? std::string("the compressed data is cut short")
         : closed == Z_ERRNO   ? std::string(std::strerror(errno))
                               : "the compressed data is damaged";
}

// Reads the whole file, decompressing a gzip stream (zlib reads a plain file as it is); at
// most MAX_FONT_BYTES.
bool read_font_bytes(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
  const std::string cannot = "cannot read font file " + path + ": ";
  InputRules rules;
  rules.what = "font file";
  rules.limit = MAX_FONT_BYTES;
  // Checked like every input before zlib reads it; the limit holds again after decompression.
  const int fd = open_input(path, rules, error);
  if (fd < 0) return false;
  errno = 0;
  gzFile f = gzdopen(fd, "rb");
  if (!f) {
    error = cannot + std::strerror(errno ? errno : ENOMEM);
    ::close(fd);
    return false;
  }
  std::uint8_t buf[4096];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) {
    if (out.size() + std::size_t(n) > MAX_FONT_BYTES) {
      gzclose(f);
      error = "font file " + path + " is larger than " + size_text(MAX_FONT_BYTES);
      return false;
    }
    out.insert(out.end(), buf, buf + n);
  }
  if (n < 0) {
    error = cannot + gz_reason(f);
    gzclose(f);
    return false;
  }
  if (int closed = gzclose(f); closed != Z_OK) {
    error = cannot + gz_close_reason(closed);
    return false;
  }
  return true;
}

}  // namespace

std::optional<Font> load_font(const std::string& path, std::string& error) {
  std::vector<std::uint8_t> data;
  if (!read_font_bytes(path, data, error)) return std::nullopt;
  return parse_font(data, path, error);
}

std::string find_console_font() {
  for (const char* dir :
       {"/usr/share/consolefonts", "/usr/share/kbd/consolefonts", "/usr/lib/kbd/consolefonts"}) {
    for (const char* name : {"Lat15-VGA8.psf.gz", "Lat15-VGA8.psf"}) {
      std::filesystem::path p = std::filesystem::path(dir) / name;
      std::error_code ec;
      if (std::filesystem::exists(p, ec)) return p.string();
    }
  }
  return {};
}

std::string missing_font_message() {
  return "the 8x8 console font Lat15-VGA8.psf.gz was not found; install the package "
         "console-setup-linux (apt-get install console-setup-linux) or name a font with --font "
         "FILE";
}
