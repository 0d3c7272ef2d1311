// SPDX-License-Identifier: MIT
// The server's replay of a recording: what a finished game reached, read from the game's own
// tables, and every way a recording is no finished game.
#include <gtest/gtest.h>

#include "server/replay.h"
#include "tests/server/server_support.h"

namespace {

TEST(ScoresReplay, GoldenPlayedGame) {
  std::string why;
  const std::string keys = finished_played_game();
  auto game = verify_recording(keys, test_font(), ReplayLimits{}, why);
  ASSERT_TRUE(game) << why;
  EXPECT_GT(game->score, 0);
  std::cerr << "score " << game->score << " level " << game->level << " initials "
            << game->initials << " length " << game->length_ns << "\n";
}

}  // namespace
