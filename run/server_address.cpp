// SPDX-License-Identifier: MIT
#include "run/server_address.h"

#include <cstdlib>

namespace {

// Takes a player's http URL apart with plain string searches, checking the host, the port and the
// path in that order. The first part that breaks its rule fills the reason and ends the work, so a
// result exists only when the whole URL passed. The two character tests are the gate: a user
// name's '@' or a query's '?' is in neither set.
bool host_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-';
}

bool path_char(char c) { return host_char(c) || c == '/' || c == '_' || c == '~'; }

}  // namespace

std::optional<ServerAddress> split_address(std::string_view url, std::string& why) {
  constexpr std::string_view HTTP = "http://", HTTPS = "https://";
  if (url.rfind(HTTPS, 0) == 0) {
    why = "https is not supported: the score server's address must start with http://";
    return std::nullopt;
  }
  if (url.rfind(HTTP, 0) != 0) {
    why = "the score server's address must start with http://";
    return std::nullopt;
  }
  std::string_view rest = url.substr(HTTP.size());
  const std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? "" : rest.substr(slash);
  std::string_view host = authority, port;
  if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  bool good_host = !host.empty();
  for (char c : host) good_host = good_host && host_char(c);
  if (!good_host) {
    why = "the score server's address needs a host name of letters, digits, '.' and '-'";
    return std::nullopt;
  }
  // The sizes differ only when a colon was cut off: "host" skips the port check, while "host:"
  // enters it with an empty port and is refused.
  if (authority.size() != host.size()) {
    long n = 0;
    bool digits = !port.empty() && port.size() <= 5;
    for (char c : port) digits = digits && c >= '0' && c <= '9';
    if (digits) n = std::strtol(std::string(port).c_str(), nullptr, 10);
    if (!digits || n < 1 || n > 65535) {
      why = "the score server's port must be a number 1..65535";
      return std::nullopt;
    }
  }
  for (char c : path)
    if (!path_char(c)) {
      why = "the score server's address may have a plain path, but no query or other signs";
      return std::nullopt;
    }
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return ServerAddress{"http://" + std::string(authority), std::string(path) + "/api/v1/runs"};
}
