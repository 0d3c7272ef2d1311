// SPDX-License-Identifier: MIT
// The game program.
#include "run/bodies.h"

namespace {

// Starts the game by handing run_program() the command line, game_body to run and GAME_INFO,
// through which the key help reaches the runner; what run_program() returns becomes the exit
// status.
constexpr const char* KEYS_HELP =
    "Keys during a game:\n"
    "  a z k l        steer up, down, left, right (the arrow keys too)\n"
    "  h              show the high-score table\n"
    "  s              sound on or off\n"
    "  -  +           slower, faster again\n"
    "  p              the other colour scheme\n"
    "  n              abandon the game and start a new one\n"
    "  Esc            pause until the next key\n"
    "In a demonstration any key starts a game; h shows the table.\n";

constexpr ProgramInfo GAME_INFO = {"game", "Coilrunner: steer your serpent through twenty mazes.",
                                   true, false, KEYS_HELP};

}  // namespace

int main(int argc, char** argv) { return run_program(argc, argv, GAME_INFO, game_body); }
