// SPDX-License-Identifier: MIT
// Text the programs show the person running them (messages on the terminal).
#pragma once

#include <string>
#include <string_view>

// Text for a message on the terminal: control bytes and bytes that are not UTF-8 shown as \xNN.
std::string printable(std::string_view text);
