// The game program. Until the game flow exists it sets up the display and shows the keys it
// reads, so that the keyboard path can be seen end to end.
#include <cstdio>

#include "game/game.h"
#include "platform/run.h"

namespace {

constexpr ProgramInfo GAME_INFO = {
    "game", "Coilrunner: steer your serpent through twenty mazes.", true, false, nullptr};

void placeholder(Game& g) {
  Machine& m = g.m;
  while (key_waiting(m)) read_key(m);
  g.state.sound_on = 1;
  g.state.first_start = 1;
  g.state.attract_interrupted = 0;
  g.state.attract_mode = 0;
  init_video(m);
  select_palette(m, 0);
  draw_playfield_frame(m);
  print_at(m, "COILRUNNER  press a key", 1, 2);
  while (true) {
    if (!key_waiting(m)) {
      delay(g, 1000);
      continue;
    }
    std::uint8_t k = read_key(m);
    char text[24];
    std::snprintf(text, sizeof text, "KEY %3d %c", k, (k >= 32 && k < 127) ? k : ' ');
    print_at(m, text, 1, 28);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return run_program(argc, argv, GAME_INFO, [](RunContext& ctx) {
    Game g(ctx.machine);
    g.trace = ctx.trace;
    placeholder(g);
  });
}
