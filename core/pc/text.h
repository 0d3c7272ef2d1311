// SPDX-License-Identifier: MIT
// Text the programs show the person running them (messages on the terminal and over the
// window's picture), and the lines of the plain-text files they read. A path or a file's text
// may hold any byte; shown raw, an escape sequence in it would speak to the terminal itself.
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

// Text for the window's own font, which has letters only for printable ASCII: every other byte
// shown as \xNN.
std::string printable_ascii(std::string_view text);

// One message on standard error, "PROGRAM: LINE", both made printable: the one way the
// programs say anything that may hold a path or a file's text.
void say(std::string_view program, std::string_view line);
