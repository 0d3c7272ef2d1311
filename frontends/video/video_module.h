// SPDX-License-Identifier: MIT
// The video encoder is a module beside the programs, loaded only when a run writes a video:
// FFmpeg's libraries and the codecs they pull in would otherwise be mapped into every start
// (about 26 MB resident and 0.06 s of binding).
#pragma once

#include <memory>
#include <string>

#include "frontends/video/video_writer.h"

inline constexpr const char* VIDEO_MODULE = "coilrunner-video.so";

// A new encoder from the module in `dir`; null with `error`, which names the module's file.
std::unique_ptr<VideoWriter> load_video_writer(const std::string& dir, std::string& error);
