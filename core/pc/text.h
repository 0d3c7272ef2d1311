// SPDX-License-Identifier: MIT
// Text the programs show the person running them (messages on the terminal), and the lines of
// the plain-text files they read.
#pragma once

#include <string>
#include <string_view>

// Text for a message on the terminal: control bytes and bytes that are not UTF-8 shown as \xNN.
std::string printable(std::string_view text);

// A line without the blanks around it: spaces and tabs at either end, and a carriage return
// left at its end by a file written with DOS line ends.
constexpr std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}
