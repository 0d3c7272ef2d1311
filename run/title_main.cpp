// SPDX-License-Identifier: MIT
// The title program: shows the title until a key is pressed, then starts the game.
#include "run/bodies.h"

namespace {

constexpr ProgramInfo TITLE_INFO = {
    "title", "Coilrunner title: shows the title, then starts the game when a key is pressed.",
    false, true, nullptr};

}  // namespace

int main(int argc, char** argv) { return run_program(argc, argv, TITLE_INFO, title_body); }
