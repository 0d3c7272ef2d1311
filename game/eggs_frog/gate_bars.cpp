// Not built yet: every operation here does nothing until its subsystem is written.
#include "game/game.h"

void draw_bar(Game&, std::uint16_t, int) {}
void draw_closing_bar(Game&, std::uint16_t, int) {}
void open_bar_slowly(Game&, std::uint16_t) {}
void close_gate_bars(Game&) {}
void animate_enemy_entry_bars(Game&, std::int16_t) {}
void draw_side_door(Game&, int) {}
namespace {
constexpr std::array<std::uint8_t, 14> PIECE_RIGHT = {12, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
constexpr std::array<std::uint8_t, 14> PIECE_LEFT = {12, 1, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                                     0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
}  // namespace
const Sprite wall_piece_right = PIECE_RIGHT.data();
const Sprite wall_piece_left = PIECE_LEFT.data();
