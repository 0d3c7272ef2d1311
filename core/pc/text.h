// SPDX-License-Identifier: MIT
// Small helpers for the plain-text files the programs read.
#pragma once

#include <string_view>

// A line without the blanks around it: spaces and tabs at either end, and a carriage return
// left at its end by a file written with DOS line ends.
constexpr std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}
