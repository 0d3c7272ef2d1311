// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/pc/text.h"

namespace {

TEST(Trim, TakesBlanksFromBothEndsAndADosLineEnd) {
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {" \tscale = 3 \t\r", "scale = 3"},
      {"inner  blanks\tstay", "inner  blanks\tstay"},
      {"\r\n", "\r\n"},  // only a line's end is trimmed, and a newline is no blank
      {"\rlead", "\rlead"},
      {" \t\r", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(trim(c.in), c.out) << '"' << c.in << '"';
}

}  // namespace
