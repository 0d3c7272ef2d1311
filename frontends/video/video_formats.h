// SPDX-License-Identifier: MIT
// The kinds of file --video writes, told by the name's ending (in any case). Kept apart from
// the encoder so that the option parser needs none of FFmpeg.
#pragma once

#include <array>
#include <cctype>
#include <string>
#include <string_view>

inline constexpr std::array<std::string_view, 3> VIDEO_ENDINGS = {".mp4", ".webm", ".webp"};

// The index of the file's ending in VIDEO_ENDINGS, or -1.
inline int video_ending(const std::string& path) {
  for (std::size_t i = 0; i < VIDEO_ENDINGS.size(); ++i) {
    const std::string_view ext = VIDEO_ENDINGS[i];
    if (path.size() <= ext.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < ext.size(); ++k)
      same = same &&
             std::tolower(static_cast<unsigned char>(path[path.size() - ext.size() + k])) == ext[k];
    if (same) return int(i);
  }
  return -1;
}

inline bool video_format_known(const std::string& path) { return video_ending(path) >= 0; }
