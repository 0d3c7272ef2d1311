// SPDX-License-Identifier: MIT
// The title program from start to hand-over: set-up, the emblem and presenter line, the frog
// hopping its route to short tunes, the credit lines, the serpents' crawl, and the start of
// the game on a key press.
#include <cstdint>
#include <utility>

#include "core/pc/key_script.h"
#include "core/title/title.h"

// The lines fill their places on the screen exactly.
static_assert(sizeof TITLE_PRESENTER - 1 == 28);
static_assert(sizeof TITLE_AUTHOR_CREDIT - 1 == 15);
static_assert(sizeof TITLE_CONVERSION_CREDIT - 1 == 28);
static_assert(sizeof TITLE_THIRD_CREDIT - 1 == 15);

Sprite title_frog_picture(std::uint8_t letter) {
  switch (letter) {
    case TITLE_UP: return FROG_SET_A[0].data();
    case TITLE_DOWN: return FROG_SET_A[1].data();
    case TITLE_LEFT: return FROG_SET_A[2].data();
    default: return FROG_SET_A[3].data();
  }
}

void title_main(Title& t) {
  Machine& m = t.m;
  while (key_waiting(m)) read_key(m);  // keys typed before the title do not end it
  set_up_title_serpents(t);
  title_frog_init(t);
  init_video(m);
  select_palette(m, 0);
  title_sequence(t);
  while (!key_waiting(m))
    for (int i = 0; i < TITLE_SERPENTS; ++i) advance_title_serpent(t, i);
  // The key stays in the buffer; the game throws away whatever is waiting when it starts.
  start_game_program(t);
}

void title_sequence(Title& t) {
  Machine& m = t.m;
  for (int i = 0; i < 10; ++i) delay(t, 1000);

  blit_copy(m, t.emblem_half.data(), 27);
  mirror_emblem(t.emblem_half);
  blit_copy(m, t.emblem_half.data(), 39);
  print_at(m, TITLE_PRESENTER, 6, 5);
  for (int i = 0; i < 10; ++i) delay(t, 2000);

  while (t.frog.title_frog_index < TITLE_FROG_LEGS) {
    title_frog_step(t);
    delay(t, 600);
    if (key_waiting(m)) return;
  }
  for (int i = 0; i < 10; ++i) delay(t, 20000);
  if (key_waiting(m)) return;

  print_at(m, TITLE_AUTHOR_CREDIT, 18, 20);
  print_at(m, TITLE_CONVERSION_CREDIT, 21, 5);
  print_at(m, TITLE_THIRD_CREDIT, 23, 12);
}

void mirror_emblem(EmblemRecord& emblem) {
  const int rows = emblem[0];
  const int width = emblem[1];
  for (int r = 0; r < rows; ++r) {
    std::uint8_t* row = emblem.data() + 2 + r * width;
    for (int a = 0, b = width - 1; a < b; ++a, --b) std::swap(row[a], row[b]);
    for (int j = 0; j < width; ++j) row[j] = std::uint8_t((row[j] << 4) | (row[j] >> 4));
  }
}

void title_frog_init(Title& t) {
  t.frog = TitleFrog{};
  t.frog.title_frog_sprite = title_frog_picture(title_frog_path[0]);
  seed_random(t.random_seed, std::uint16_t(abs_of(std::int16_t(read_clock_ticks(t.m)))));
}

void title_frog_step(Title& t) {
  TitleFrog& f = t.frog;
  if (f.title_frog_steps_left == 0) {  // at the end of a leg
    if (f.title_frog_index >= TITLE_FROG_LEGS) return;
    if (next_random(t) % f.title_frog_pause_odds != 0) {  // sits a while
      blit_copy(t.m, f.title_frog_sprite, std::uint16_t(f.title_frog_screen));
      return;
    }
    f.title_frog_letter = title_frog_path[f.title_frog_index];
    ++f.title_frog_index;
    f.title_frog_steps_left = 9;
    if (f.title_frog_index >= 12) f.title_frog_steps_left = 4;
    if (f.title_frog_letter == TITLE_DOWN) f.title_frog_steps_left = 1;
    f.title_frog_sprite = title_frog_picture(f.title_frog_letter);
  } else {
    --f.title_frog_steps_left;
  }

  blit_copy(t.m, TITLE_FROG_BLANK.data(), std::uint16_t(f.title_frog_screen));
  int o = f.title_frog_screen;
  switch (f.title_frog_letter) {
    case TITLE_UP: o -= TWO_ROWS; break;
    case TITLE_DOWN: o += TWO_ROWS; break;
    case TITLE_RIGHT: o += 1; break;
    default: o -= 1; break;  // left
  }
  f.title_frog_screen = std::int16_t(o);
  blit_copy(t.m, f.title_frog_sprite, std::uint16_t(f.title_frog_screen));

  if (f.title_frog_index % 4 == 0 && f.title_frog_index < 11 && f.title_frog_steps_left > 0 &&
      f.title_frog_steps_left < 12)
    title_tone(t, 12 - f.title_frog_steps_left);
}

void title_tone(Title& t, int k) {
  if (k < 0 || k >= int(title_tones.size())) return;
  const std::uint16_t d = title_tones[std::size_t(k)];
  if (d != 0) sound_tone(t.m, 30, d);
}

void start_game_program(Title& t) {
  // Replacing this process frees everything it holds, so there is nothing to release first.
  StartProgram start{t.game_path, t.game_args};
  // A headless game must be told when to end, and the two programs' emulated clocks are
  // separate: it gets what is left of this run's --stop-after. A run that had none (it ends by
  // its key script) hands over a game that ends at once, rather than one that refuses to start.
  if (t.headless) {
    std::uint64_t left = 0;
    if (t.stop_after_ns && *t.stop_after_ns > t.m.now_ns()) left = *t.stop_after_ns - t.m.now_ns();
    start.args.push_back("--stop-after");
    start.args.push_back(format_seconds(left));
  }
  throw start;
}
