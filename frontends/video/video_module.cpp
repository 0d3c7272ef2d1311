// SPDX-License-Identifier: MIT
#include "frontends/video/video_module.h"

#include <dlfcn.h>

std::unique_ptr<VideoWriter> load_video_writer(const std::string& dir, std::string& error) {
  const std::string file = dir + "/" + VIDEO_MODULE;
  if (dir.empty() || dir[0] != '/') {
    error = "cannot tell which folder the program was started from, so not where " +
            std::string(VIDEO_MODULE) + " is";
    return nullptr;
  }
  // Never closed: the encoder's code and FFmpeg's threads must outlive every writer, and the
  // process ends soon after the video does anyway.
  void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    error = "cannot load the video export: " + std::string(why ? why : file);
    return nullptr;
  }
  auto make = reinterpret_cast<VideoWriter* (*)(int)>(dlsym(module, VIDEO_WRITER_ENTRY));
  VideoWriter* writer = make ? make(VIDEO_WRITER_VERSION) : nullptr;
  if (!writer) {
    error = "cannot load the video export: " + file +
            (make ? " is of another version of the program" : " has no video encoder in it");
    return nullptr;
  }
  return std::unique_ptr<VideoWriter>(writer);
}
