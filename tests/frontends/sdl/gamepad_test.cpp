// SPDX-License-Identifier: MIT
// Game controllers, driven through SDL's virtual joystick.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "core/pc/key_script.h"
#include "frontends/sdl/gamepad.h"
#include "frontends/sdl/sdl_test_support.h"

namespace {

// Checks first the plain mappings from button to key and from stick position to direction, then
// the whole path: a virtual controller makes SDL events, codes_from() hands them to Gamepads, and
// the resulting key codes are compared. A controller counts as plugged in or gone only after its
// event has been handled, so the tests drain the queue after each such change.
constexpr int UP = int(SpecialKey::up), DOWN = int(SpecialKey::down), LEFT = int(SpecialKey::left),
              RIGHT = int(SpecialKey::right);

TEST(Gamepad, ButtonsAreTheKeysOfTheGame) {
  EXPECT_EQ(button_key(SDL_CONTROLLER_BUTTON_DPAD_UP), UP);
  EXPECT_EQ(button_key(SDL_CONTROLLER_BUTTON_DPAD_DOWN), DOWN);
  EXPECT_EQ(button_key(SDL_CONTROLLER_BUTTON_DPAD_LEFT), LEFT);
  EXPECT_EQ(button_key(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), RIGHT);
  EXPECT_EQ(button_key(SDL_CONTROLLER_BUTTON_START), 27);
  EXPECT_EQ(button_key(SDL_CONTROLLER_BUTTON_A), 13);
  for (auto b : {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
                 SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_GUIDE,
                 SDL_CONTROLLER_BUTTON_LEFTSHOULDER})
    EXPECT_EQ(button_key(b), 0) << b;
}

TEST(Gamepad, TheStickSteersOutsideItsDeadZone) {
  struct Case {
    int x, y, held, expected;
  };
  // An expected -1 means no direction. The answer depends on what is held: x = 12000 keeps RIGHT
  // but 10000 drops it. Near the diagonal, y ahead by 2000 leaves LEFT in place, while 6000 ahead
  // turns it to UP.
  const Case cases[] = {
      {0, 0, -1, -1},
      {10000, 10000, -1, -1},  // resting, or leaning a little
      {0, -20000, -1, UP},
      {0, 32767, -1, DOWN},
      {-32768, 0, -1, LEFT},
      {20000, 5000, -1, RIGHT},
      {12000, 0, RIGHT, RIGHT},  // held: lets go only further in
      {10000, 0, RIGHT, -1},
      {-20000, 0, RIGHT, LEFT},  // straight across
      // Near the diagonal the axis held stays.
      {-20000, -22000, LEFT, LEFT},
      {-20000, -22000, -1, UP},
      {-20000, -26000, LEFT, UP},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stick_direction(c.x, c.y, c.held), c.expected) << c.x << " " << c.y << " " << c.held;
}

// Everything the pending events give.
std::vector<std::uint8_t> codes_from(Gamepads& pads, bool strict = false) {
  // Empties the queue, so a call whose result is ignored keeps earlier events out of the next
  // check.
  SDL_PumpEvents();
  std::vector<std::uint8_t> codes;
  SDL_Event e;
  while (SDL_PollEvent(&e)) pads.handle(e, strict, codes);
  return codes;
}

class GamepadTest : public WindowTest {
 protected:
  // The base class has already chosen the dummy drivers in its member's constructor, so no real
  // display is opened here.
  void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST_F(GamepadTest, AVirtualControllerGivesTheKeysOfTheArrowsEscAndEnter) {
  Gamepads pads;
  ASSERT_TRUE(pads.open()) << SDL_GetError();
  codes_from(pads);
  VirtualPad pad;
  ASSERT_GE(pad.index, 0) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(pad.index));
  codes_from(pads);  // plugged in while playing
  ASSERT_EQ(pads.count(), 1);

  for (auto b : {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                 SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_Y})
    pad.press(b);
  // Each press() is a down and an up; five codes for five presses show that releases add none. Y
  // has no key and arrives as 0.
  EXPECT_EQ(codes_from(pads), (std::vector<std::uint8_t>{'a', 'k', 27, 13, 0}));
  pad.press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  // With strict set, the right button gives 0 instead of its letter 'l'.
  EXPECT_EQ(codes_from(pads, true), (std::vector<std::uint8_t>{0}));

  // The stick: one key a new direction, none while it is held or back in the middle.
  pad.stick(0, 30000);
  pad.stick(0, 31000);
  pad.stick(0, 0);
  pad.stick(32767, 0);
  // 30000 gives 'z', 31000 is still down and adds nothing, the middle adds nothing, and 32767
  // gives 'l'.
  EXPECT_EQ(codes_from(pads), (std::vector<std::uint8_t>{'z', 'l'}));
  pad.stick(0, 0);
  codes_from(pads);

  // The destructor unplugs again, which does nothing once the joystick is null and the index -1.
  pad.unplug();
  codes_from(pads);
  EXPECT_EQ(pads.count(), 0);
  pads.close();
}

TEST_F(GamepadTest, AControllerPluggedInBeforeTheStartIsTaken) {
  VirtualPad pad;
  ASSERT_GE(pad.index, 0) << SDL_GetError();
  Gamepads pads;
  ASSERT_TRUE(pads.open());
  codes_from(pads);  // the added event of a controller already taken changes nothing
  EXPECT_EQ(pads.count(), 1);
  pad.press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(codes_from(pads), (std::vector<std::uint8_t>{0}));
  pads.close();
}

}  // namespace
