// SPDX-License-Identifier: MIT
// Text shown to the player (on the terminal through say(), over the picture in the font's
// letters only), and the lines of the files the programs read.
#include "core/pc/text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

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
TEST(Text, TheWindowsFontShowsOnlyPrintableAscii) {
  const std::pair<std::string, std::string> cases[] = {
      {"Saved 20261222-091821.save", "Saved 20261222-091821.save"},
      {"a\x1b[31mb\nc", "a\\x1B[31mb\\x0Ac"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"caf\xC3\xA9", "caf\\xC3\\xA9"},  // no letters for it: escaped, UTF-8 or not
      {"\x7F\xFF", "\\x7F\\xFF"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(printable_ascii(in), out) << in;
}

TEST(Text, SayEscapesTheProgramAndTheLineAndEndsTheLine) {
  testing::internal::CaptureStderr();
  say("ga\x1bme", "cannot read /tmp/a\x1b]0;x\x07\nb: No such file or directory");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ga\\x1Bme: cannot read /tmp/a\\x1B]0;x\\x07\\x0Ab: No such file or directory\n");
}
