// SPDX-License-Identifier: MIT
// The score server's address as the player gives it (--scores-server): checked when the options
// are read, split when a game is sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The address split into what the client connects to and the path the runs go to.
struct ServerAddress {
  std::string scheme_host_port;  // "http://host:port"
  std::string path;              // "/api/v1/runs" under the URL's own path
};

// "http://HOST[:PORT][/PATH]"; nothing, with why, for anything else (another scheme, https
// among them, a query, a user name, no host).
std::optional<ServerAddress> split_address(std::string_view url, std::string& why);

// Whether `url` is such an address; false with why.
inline bool check_scores_server(std::string_view url, std::string& why) {
  return split_address(url, why).has_value();
}
