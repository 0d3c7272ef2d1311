// SPDX-License-Identifier: MIT
#include "server/web_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <utility>

namespace {

// What `/play/` serves: the page scripts/web builds.
constexpr std::string_view PAGE = "coilrunner.html";
// Deep enough for any layout of the page; a longer path is no file of ours.
constexpr std::size_t MAX_PATH = 256;

// Refusing a leading dot rules out "." and ".." along with hidden files. The ranges are spelled
// out so that the locale has no say.
bool plain_name(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '-' || c == '_'))
      return false;
  return true;
}

// Every part of `path` between its slashes is a plain name.
bool plain_path(std::string_view path) {
  if (path.empty() || path.size() > MAX_PATH) return false;
  for (std::size_t at = 0;;) {
    // For the last part slash is npos, and the count npos - at then reaches past the end, so
    // substr takes the rest. An empty part, as in "a//b" or "a/", fails plain_name.
    const std::size_t slash = path.find('/', at);
    if (!plain_name(path.substr(at, slash - at))) return false;
    if (slash == std::string_view::npos) return true;
    at = slash + 1;
  }
}

// Reads a regular file of at most `max_bytes` that `fd` holds open; closes it.
std::optional<std::string> read_regular(int fd, std::size_t max_bytes) {
  std::optional<std::string> out;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) <= max_bytes) {
    std::string body;
    std::array<char, 65536> buf;
    ssize_t n = 0;
    // The file may grow after fstat, so the size is checked while reading too; body passes
    // max_bytes by one buffer at the most.
    while (body.size() <= max_bytes && (n = ::read(fd, buf.data(), buf.size())) > 0)
      body.append(buf.data(), std::size_t(n));
    // n is 0 only at the end of the file: a failed read leaves -1, and stopping for size leaves a
    // positive n.
    if (n == 0 && body.size() <= max_bytes) out = std::move(body);
  }
  ::close(fd);
  return out;
}

}  // namespace

std::string_view web_content_type(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> TYPES[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
      {".keys", "text/plain; charset=utf-8"},
  };
  // The comparison minds case, so "A.PNG" gets the fallback type, and a name that is only an
  // extension matches nothing.
  for (const auto& [ext, type] : TYPES)
    if (name.size() > ext.size() && name.substr(name.size() - ext.size()) == ext) return type;
  return "application/octet-stream";
}

std::string web_folder(const std::string& path, std::string& error) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(path, ec);
  if (ec) {
    error = path + ": " + ec.message();
    return "";
  }
  if (!std::filesystem::is_directory(real, ec)) {
    error = path + ": not a folder";
    return "";
  }
  if (real == real.root_path()) {
    error = path + ": the whole file system is no web edition";
    return "";
  }
  if (!std::filesystem::is_regular_file(real / PAGE, ec)) {
    error = path + ": no " + std::string(PAGE) + " in it (scripts/web builds the web edition)";
    return "";
  }
  // web_file compares this string as a prefix of resolved paths, so it has to be the resolved
  // form.
  return real.string();
}

std::optional<WebFile> web_file(const std::string& folder, std::string_view path,
                                std::size_t max_bytes) {
  if (path.empty()) path = PAGE;
  if (folder.empty() || !plain_path(path)) return std::nullopt;
  // A link may lead anywhere inside the folder, never out of it.
  std::error_code ec;
  const std::string real = std::filesystem::canonical(folder + "/" + std::string(path), ec);
  // The slash is tested as well as the prefix: with the folder "/srv/web", a link to "/srv/web2/a"
  // matches the prefix but has '2' where the slash must be. The size test comes first so that this
  // index exists.
  if (ec || real.size() <= folder.size() + 1 || real.compare(0, folder.size(), folder) != 0 ||
      real[folder.size()] != '/')
    return std::nullopt;
  // O_NOFOLLOW refuses a link put in the last part's place since canonical ran; O_NONBLOCK keeps a
  // FIFO from blocking the open before read_regular can turn it down.
  const int fd = ::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  auto body = read_regular(fd, max_bytes);
  if (!body) return std::nullopt;
  // The type follows the name asked for, not the one a link resolves to.
  return WebFile{std::move(*body), web_content_type(path)};
}
