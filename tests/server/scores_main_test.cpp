// SPDX-License-Identifier: MIT
// coilrunner-scores' options: numbers out of their range are refused before anything starts.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

// Starts the program once for each bad option and expects exit status 2 with "bad option" in its
// error output, then checks that --help exits with 0 and names --lease-seconds.
TEST(ScoresMain, RefusesNumbersOutOfRange) {
  // The bare "--lease-seconds" is followed by "--database" on the finished command line, so a word
  // stands where the number should be.
  for (const char* bad :
       {"--workers 0", "--workers 100", "--workers -1", "--lease-seconds 0", "--lease-seconds 3601",
        "--lease-seconds 1.5", "--lease-seconds", "--lease-seconds ''"}) {
    std::string err;
    EXPECT_EQ(
        run_program_file(COIL_SCORES_EXE, std::string(bad) + " --database sqlite:/nowhere/x", &err),
        2)
        << bad;
    EXPECT_NE(err.find("bad option"), std::string::npos) << bad << ": " << err;
  }
  std::string help = temp_path("scores-help.txt");
  ASSERT_EQ(run_command("'" COIL_SCORES_EXE "' --help >'" + help + "'"), 0);
  EXPECT_NE(read_text_file(help).find("--lease-seconds N"), std::string::npos);
}

}  // namespace
