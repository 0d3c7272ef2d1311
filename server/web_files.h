// SPDX-License-Identifier: MIT
// The web edition's files, which the score server serves read-only from one folder on its own
// site: only regular files inside the folder, by plain names, never a listing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What a file is served as, from its name's extension (application/octet-stream unknown).
std::string_view web_content_type(std::string_view name);

// The folder's path with every link resolved; empty with `error` when it is no folder or holds
// no page.
std::string web_folder(const std::string& path, std::string& error);

struct WebFile {
  std::string body;
  std::string_view type;
};

// The file that `path` names below `folder` (a web_folder; "" is the page itself), or nothing
// when there is no such file or it may not be served: a name that is not plain (empty, "..",
// starting with a dot, other than letters, digits, '.', '-', '_'), a link that leads out of
// the folder, a folder, anything but a regular file, or one over `max_bytes`.
std::optional<WebFile> web_file(const std::string& folder, std::string_view path,
                                std::size_t max_bytes);
