// SPDX-License-Identifier: MIT
// The web build packs the console font already unpacked, so the font reader's gz calls only
// ever see a plain file; these read it as zlib does a file without a gzip header.
#pragma once

#include <cstdio>

using gzFile = std::FILE*;

inline gzFile gzopen(const char* path, const char* mode) { return std::fopen(path, mode); }
inline int gzread(gzFile f, void* buf, unsigned len) {
  std::size_t n = std::fread(buf, 1, len, f);
  return std::ferror(f) ? -1 : int(n);
}
inline int gzclose(gzFile f) { return std::fclose(f); }
