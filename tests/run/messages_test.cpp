// SPDX-License-Identifier: MIT
// Every message that shows a path the player gave shows its control bytes escaped, whichever
// option named it and wherever in the run it is said.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

const std::string GAME = COIL_GAME_EXE;

// The shell's printf makes the path: an ESC and a newline in a file name under a file, which
// no option can use.
const std::string PATH = "\"$(printf '/dev/null/a\\033[31mred\\nb')\"";
const std::string SHOWN = "/dev/null/a\\x1B[31mred\\x0Ab";

TEST(Messages, APathWithControlBytesIsEchoedEscaped) {
  const char* cases[] = {"--keys",   "--load",  "--font", "--scores",
                         "--record", "--trace", "--wav",  "--screenshot"};
  for (const char* option : cases) {
    std::string err;
    run_program_file(GAME, std::string("--headless --stop-after 1 ") + option + " " + PATH, &err);
    EXPECT_NE(err.find(SHOWN), std::string::npos) << option << ": " << err;
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << option << ": " << err;
    // One line a message: the newline in the path is no line's end.
    EXPECT_EQ(err.find("red\n"), std::string::npos) << option << ": " << err;
  }
}

}  // namespace
