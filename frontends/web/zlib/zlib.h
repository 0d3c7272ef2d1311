// SPDX-License-Identifier: MIT
// The web build packs the console font already unpacked, so the font reader's gz calls only
// ever see a plain file; these read it as zlib does a file without a gzip header.
#pragma once

#include <cstdio>

using gzFile = std::FILE*;

// zlib's codes, with its values; a plain file only ever fails with errno set.
inline constexpr int Z_OK = 0;
inline constexpr int Z_ERRNO = -1;
inline constexpr int Z_BUF_ERROR = -5;

inline gzFile gzopen(const char* path, const char* mode) { return std::fopen(path, mode); }
inline int gzread(gzFile f, void* buf, unsigned len) {
  std::size_t n = std::fread(buf, 1, len, f);
  return std::ferror(f) ? -1 : int(n);
}
inline const char* gzerror(gzFile f, int* code) {
  *code = std::ferror(f) ? Z_ERRNO : Z_OK;
  return "";
}
inline int gzclose(gzFile f) { return std::fclose(f) == 0 ? Z_OK : Z_ERRNO; }
