// SPDX-License-Identifier: MIT
// The initials with the pad alone: the same keys reach the game as from the keyboard, so the
// table, the recording and the trace are the same; the character being chosen is in the picture
// handed over only while the entry waits, and never in the game's screen.
#include <libretro.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/game/scores/scores.h"
#include "core/pc/display.h"
#include "core/pc/frames.h"
#include "frontends/libretro/headless_run.h"
#include "frontends/libretro/pad_initials.h"
#include "frontends/libretro/retro_host.h"
#include "gtest/gtest.h"
#include "run/font_file.h"
#include "support/test_support.h"

namespace {

const std::string CORE = COIL_LIBRETRO_CORE;
const std::string PLAYED = COIL_TEST_DATA "/golden/played.keys";
constexpr int CELL = 8;

constexpr std::uint16_t bit(unsigned id) { return std::uint16_t(1u << id); }
const std::uint16_t UP = bit(RETRO_DEVICE_ID_JOYPAD_UP), DOWN = bit(RETRO_DEVICE_ID_JOYPAD_DOWN),
                    A = bit(RETRO_DEVICE_ID_JOYPAD_A), START = bit(RETRO_DEVICE_ID_JOYPAD_START);

const Font& console_font() {
  static const Font font = [] {
    std::string error;
    auto f = load_font(find_console_font(), error);
    if (!f) throw std::runtime_error(error);
    return *f;
  }();
  return font;
}

bool in_cell(std::size_t pixel, int column) {
  const int x = int(pixel % SCREEN_W), y = int(pixel / SCREEN_W);
  return x / CELL == column && y / CELL == ENTRY_ROW;
}

// The character of the choice drawn in the picture over the entry's place at `column` (in the
// palette's colour 2 on black), or 0.
char chosen_shown(const std::vector<std::uint32_t>& picture, int column) {
  if (picture.size() != std::size_t(SCREEN_W * SCREEN_H)) return 0;
  for (const Colours& colours : PALETTE_RGB)
    for (char c : INITIALS_CHOICE) {
      if (c == ' ') continue;
      const auto& glyph = console_font().glyphs[std::uint8_t(c)];
      bool all = true;
      for (int i = 0; i < CELL && all; ++i)
        for (int b = 0; b < CELL && all; ++b)
          all = picture[(ENTRY_ROW * CELL + i) * SCREEN_W + column * CELL + b] ==
                colours[glyph[i] & (0x80 >> b) ? 2 : 0];
      if (all) return c;
    }
  return 0;
}

// The played game, left alone where its recording ends, until it is over and its entry of
// initials waits (the choice shows at the first place). The picture of the frame before is
// kept in `before`.
void until_the_entry(RetroHost& host, std::vector<std::uint32_t>* before = nullptr) {
  ASSERT_TRUE(host.load(PLAYED));
  for (int i = 0; i < 60 * 600 && chosen_shown(host.picture, ENTRY_COL) != 'A'; ++i) {
    if (before) *before = host.picture;
    host.run();
  }
  ASSERT_EQ(chosen_shown(host.picture, ENTRY_COL), 'A');
}

// Initials "C9" and Enter from the pad: up twice to C, given; down four times past A and the
// blank round to 9, given; Start. Each button is held for a frame and let go for one. Or the
// same keys typed on the keyboard at the same frames.
struct Press {
  std::uint16_t buttons;
  std::uint32_t typed;  // what the keyboard types instead, if anything
};
const std::vector<Press> C9 = {{UP, 0},   {UP, 0},   {A, 'C'}, {DOWN, 0},  {DOWN, 0},
                               {DOWN, 0}, {DOWN, 0}, {A, '9'}, {START, 13}};

void press(RetroHost& host, const Press& p, bool pad) {
  if (pad)
    host.pad = p.buttons;
  else if (p.typed)
    host.type(p.typed == 13 ? RETROK_RETURN : RETROK_UNKNOWN, p.typed);
  host.run();
  host.pad = 0;
  host.run();
}

struct Entered {
  std::string state;  // the recording and its trace's digest
  std::string table;  // the save folder's file
};

Entered enter_c9(bool pad) {
  const std::string dir = fresh_dir(pad ? "libretro-pad-initials" : "libretro-typed-initials");
  const std::string table = dir + "/coilrunner-high-scores";
  RetroHost host(CORE, dir);
  until_the_entry(host);
  for (const Press& p : C9) press(host, p, pad);
  for (int i = 0; i < 60 * 30 && !std::filesystem::exists(table); ++i) host.run();
  host.run(60);
  return {host.state_text(), std::filesystem::exists(table) ? read_text_file(table) : ""};
}

KeyScript script_of(const std::string& state) {
  std::string error;
  auto script = parse_key_script(state, error);
  if (!script) throw std::runtime_error(error);
  return *script;
}

}  // namespace

TEST(PadInitials, EnterTheSameTableRecordingAndTraceAsTypedKeys) {
  const Entered pad = enter_c9(true);
  const Entered typed = enter_c9(false);
  EXPECT_NE(pad.table.find("\"C9\""), std::string::npos) << pad.table;
  EXPECT_EQ(pad.table, typed.table);
  // The state holds every key that reached the game and the SHA-256 of the trace.
  EXPECT_FALSE(pad.state.empty());
  EXPECT_EQ(pad.state, typed.state);
}

// Held against the headless game playing the same keys: the frame before the entry waits and
// the frames after it are the game's screen as it is; while it waits, only the cell of the
// place being typed differs, showing the choice where the game's screen has its dash.
TEST(PadInitials, TheChoiceIsDrawnOverThePictureOnlyWhileTheEntryWaits) {
  RetroHost host(CORE, fresh_dir("libretro-pad-overlay"));
  std::vector<std::uint32_t> before;
  until_the_entry(host, &before);
  const std::uint64_t waiting = host.frames;
  press(host, C9[0], true);
  press(host, C9[1], true);
  const std::uint64_t chose_c = host.frames;
  const std::vector<std::uint32_t> with_c = host.picture;
  for (const Press& p : C9) press(host, p, true);
  host.run(60 * 5);  // the table is shown
  const std::uint64_t after = host.frames;
  const std::vector<std::uint32_t> later = host.picture;
  const KeyScript script = script_of(host.state_text());

  EXPECT_TRUE(before == headless_game(script, frame_time_ns(waiting - 1)).picture);
  EXPECT_TRUE(later == headless_game(script, frame_time_ns(after)).picture);
  const std::vector<std::uint32_t> game = headless_game(script, frame_time_ns(chose_c)).picture;
  EXPECT_EQ(chosen_shown(with_c, ENTRY_COL), 'C');
  EXPECT_EQ(chosen_shown(game, ENTRY_COL), 0);
  std::size_t differ = 0;
  for (std::size_t i = 0; i < game.size(); ++i) {
    if (with_c[i] == game[i]) continue;
    ++differ;
    EXPECT_TRUE(in_cell(i, ENTRY_COL)) << "pixel " << i;
  }
  EXPECT_GT(differ, 0u);
}

// Frame by frame: while the entry waits up and down choose (held, they go on by themselves), A
// types the choice and Start Enter, the other buttons type nothing, and what was held before it
// began does nothing; otherwise the buttons type the game's keys, and the next entry starts
// from A again.
TEST(PadInitials, ButtonsWhileTheEntryWaits) {
  PadKeys keys;
  EXPECT_EQ(keys.presses(UP | A, false), (std::vector<int>{int(SpecialKey::up), 's'}));
  // Held since before the entry: nothing, until let go.
  for (int i = 0; i < 60; ++i) EXPECT_EQ(keys.presses(UP | A, true), std::vector<int>{});
  EXPECT_EQ(keys.chosen(), 'A');
  EXPECT_EQ(keys.presses(0, true), std::vector<int>{});
  EXPECT_EQ(keys.presses(DOWN, true), std::vector<int>{});
  EXPECT_EQ(keys.chosen(), ' ');  // round from A to the end of the choice
  EXPECT_EQ(keys.presses(DOWN | A, true), std::vector<int>{' '});
  EXPECT_EQ(keys.presses(UP, true), std::vector<int>{});
  EXPECT_EQ(keys.chosen(), 'A');
  // Held: a quarter of a second, then five steps a second.
  for (int i = 1; i < 15 + 12 + 1; ++i) keys.presses(UP, true);
  EXPECT_EQ(keys.chosen(), 'C');
  const std::uint16_t others = bit(RETRO_DEVICE_ID_JOYPAD_B) | bit(RETRO_DEVICE_ID_JOYPAD_Y) |
                               bit(RETRO_DEVICE_ID_JOYPAD_SELECT) | bit(RETRO_DEVICE_ID_JOYPAD_L) |
                               bit(RETRO_DEVICE_ID_JOYPAD_R);
  EXPECT_EQ(keys.presses(others, true), std::vector<int>{});
  EXPECT_EQ(keys.presses(A | START, true), (std::vector<int>{'C', 13}));
  EXPECT_EQ(keys.presses(0, false), std::vector<int>{});
  EXPECT_EQ(keys.presses(A, false), std::vector<int>{'s'});
  EXPECT_EQ(keys.chosen(), 'A');
}
