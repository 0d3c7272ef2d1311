// SPDX-License-Identifier: MIT
#include "run/program_place.h"

#include <cstring>
#include <filesystem>
#include <system_error>

std::string program_name(const char* argv0, const char* fallback) {
  const std::string started = argv0 ? argv0 : "";
  const std::string name = started.substr(started.rfind('/') + 1);
  return name.empty() ? fallback : name;
}

std::string own_directory(const char* argv0, const char* self_link) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink(self_link, ec);
  if (!ec && self.is_absolute()) return self.parent_path().string();
  // A name without a slash was found through PATH: the folder it came from is unknown, and
  // the current directory is no guess for it.
  if (!argv0 || !std::strchr(argv0, '/')) return {};
  self = std::filesystem::absolute(argv0, ec);
  if (ec) return {};
  return self.lexically_normal().parent_path().string();
}
