// SPDX-License-Identifier: MIT
// The title program: the emblem, the presenter line, a frog hopping along a fixed route with
// its tunes, the credit lines, then six serpents crawling round closed paths that write the
// game's name until a key is pressed, and the hand-over to the game.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/art/emblem_art.h"
#include "core/art/frog_art.h"
#include "core/pc/machine.h"
#include "core/services/directions.h"
#include "core/services/services.h"

// --- Texts ---

inline constexpr char TITLE_PRESENTER[] = "Mirelantic Software Presents";  // row 6, column 5
inline constexpr char TITLE_AUTHOR_CREDIT[] = "by Serpentarius";           // row 18, column 20
inline constexpr char TITLE_CONVERSION_CREDIT[] =
    "Converted by Mirelantic team";                              // row 21, column 5
inline constexpr char TITLE_THIRD_CREDIT[] = "Coilrunner 1984";  // row 23, column 12

// --- The title frog ---

inline constexpr int TITLE_FROG_LEGS = 14;
// One direction letter a leg; no terminator is read.
inline constexpr std::array<std::uint8_t, TITLE_FROG_LEGS> title_frog_path = {
    'r', 'r', 'u', 'r', 'u', 'r', 'r', 'u', 'r', 'u', 'u', 'l', 'l', 'd'};

// Timer divisors of the frog's tunes, 0 = no tone.
inline constexpr std::array<std::uint16_t, 12> title_tones = {0, 5000, 0, 6000, 0, 9000,
                                                              0, 0,    0, 7000, 0, 4000};

// The frog's resting pictures (12 rows x 4 bytes) and the blank one that wipes it.
inline constexpr std::array<std::uint8_t, 2 + 48> TITLE_FROG_BLANK = [] {
  std::array<std::uint8_t, 2 + 48> r{};
  r[0] = 12;
  r[1] = 4;
  return r;
}();
// The picture facing the way of a route letter: "u", "d", "l", "r".
Sprite title_frog_picture(std::uint8_t letter);

struct TitleFrog {
  std::int16_t title_frog_index = 0;        // legs taken, 0..14
  std::int16_t title_frog_steps_left = 9;   // steps still to go in this leg
  std::int16_t title_frog_screen = 0x19F0;  // pixel row 166, column 0
  std::int16_t title_frog_pause_odds = 20;  // sets off again with chance 1 in this, per step
  std::uint8_t title_frog_letter = 'r';
  Sprite title_frog_sprite = FROG_SET_A[3].data();  // facing right
};

// --- The title serpents ---

inline constexpr int TITLE_SERPENTS = 6;
inline constexpr int TITLE_RING_SIZE = 240;
inline constexpr int TITLE_PATH_LEGS = 20;

// A closed path of straight legs: the number of legs, their letters ("u", "d", "l", "r" in
// the low byte) and their step counts. Legs past the count are not read.
struct TitlePath {
  std::int16_t legs;
  std::array<std::int16_t, TITLE_PATH_LEGS> dir;
  std::array<std::int16_t, TITLE_PATH_LEGS> steps;
};

// The segment pictures: colour 2 bodies with colour 3 marks, each with a blank margin on the
// side it leaves behind.
extern const Sprite ts_up;
extern const Sprite ts_down;
extern const Sprite ts_right_odd;
extern const Sprite ts_right_even;
extern const Sprite ts_left_odd;
extern const Sprite ts_left_even;

// The six paths that write the name, one per serpent.
extern const std::array<TitlePath, TITLE_SERPENTS> title_paths;

inline constexpr std::array<std::int16_t, TITLE_SERPENTS> title_start_screen = {
    0x0BE1, 0x10E5, 0x12D5, 0x12E3, 0x12F3, 0x1304};
inline constexpr std::array<std::int16_t, TITLE_SERPENTS> title_target_length = {45, 45, 28,
                                                                                 33, 35, 40};

template <typename T>
using PerTitleSerpent = std::array<T, TITLE_SERPENTS>;
template <typename T>
using TitleRing = std::array<std::array<T, TITLE_RING_SIZE>, TITLE_SERPENTS>;

struct TitleSerpents {
  PerTitleSerpent<const TitlePath*> ts_path = {&title_paths[0], &title_paths[1], &title_paths[2],
                                               &title_paths[3], &title_paths[4], &title_paths[5]};
  PerTitleSerpent<std::int16_t> ts_leg{};
  PerTitleSerpent<std::int16_t> ts_leg_steps{};
  PerTitleSerpent<std::uint8_t> ts_dir{};
  PerTitleSerpent<std::int16_t> ts_phase{};
  PerTitleSerpent<std::int16_t> ts_start = title_start_screen;
  PerTitleSerpent<std::int16_t> ts_length = {1, 1, 1, 1, 1, 1};
  PerTitleSerpent<std::int16_t> ts_target = title_target_length;
  PerTitleSerpent<std::int16_t> ts_turn{};
  PerTitleSerpent<std::int16_t> ts_head{};
  // The head's offset and picture at each past step; a picture never written is null.
  TitleRing<std::int16_t> ts_ring_screen{};
  TitleRing<Sprite> ts_ring_sprite{};
};

// --- The program ---

struct Title {
  explicit Title(Machine& machine) : m(machine) {}
  Title(const Title&) = delete;
  Title& operator=(const Title&) = delete;

  Machine& m;
  TitleFrog frog;
  TitleSerpents serpents;
  // Drawn as the left half, then mirrored in place to draw the right half.
  EmblemRecord emblem_half = EMBLEM_HALF;
  std::uint16_t random_seed = 0;

  // For starting the game, filled in by the run: where the game is, the options it is given,
  // and for a headless run the time that run stops at (a headless game is told what is left).
  std::string game_path = "game";
  std::vector<std::string> game_args;
  bool headless = false;
  std::optional<std::uint64_t> stop_after_ns;
};

// The title's forms of the shared services: no speed adjustment, its own generator.
inline void delay(Title& t, std::uint16_t count) { title_delay(t.m, count); }
inline std::int16_t next_random(Title& t) { return next_random(t.random_seed); }

[[noreturn]] void title_main(Title& t);
void title_sequence(Title& t);
void title_frog_init(Title& t);
void title_frog_step(Title& t);
void title_tone(Title& t, int k);
// Hands over to the game: throws StartProgram (core/pc/machine.h), never returns.
[[noreturn]] void start_game_program(Title& t);

// Reverses each row's bytes and swaps the halves of every byte: a mirror in steps of two
// pixels, each pair keeping its inner order.
void mirror_emblem(EmblemRecord& emblem);

void set_up_title_serpents(Title& t);
void advance_title_serpent(Title& t, int i);
void draw_title_serpent(Title& t, int i);
void title_turn(Title& t, int i, std::uint8_t new_dir);
// The offset correction of a turn from `old_dir` to `new_dir`, 0 for none.
std::int16_t title_turn_offset(std::uint8_t old_dir, std::uint8_t new_dir);
