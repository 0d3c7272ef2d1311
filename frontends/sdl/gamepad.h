// SPDX-License-Identifier: MIT
// Game controllers as a keyboard: what a controller sends becomes the codes the keyboard would
// put into the type-ahead buffer, so the programs, --record and the replays know no difference.
// The D-pad and the left stick steer as the arrow keys do, Start is ESC, A is Enter, and every
// other button is a key without a character (any key starts a game from the title or a
// demonstration).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

class Gamepads {
 public:
  Gamepads() = default;
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;
  ~Gamepads();

  // Starts SDL's controller support and takes the controllers plugged in; later ones come as
  // events. False when SDL cannot (the window then plays without controllers).
  bool open();
  // Lets every controller go and stops SDL's controller support.
  void close();

  // Handles a controller event: plugged in or out, a button, a stick. Returns whether the event
  // was one; the codes it gives are appended to `codes`.
  bool handle(const SDL_Event& e, bool strict_keys, std::vector<std::uint8_t>& codes);

  int count() const { return int(pads_.size()); }

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    int x = 0, y = 0;  // the left stick
    int stick = -1;    // the direction it gives (a SpecialKey), -1 in the middle
  };
  void add(int device_index);
  Pad* find(SDL_JoystickID id);

  bool up_ = false;
  std::vector<Pad> pads_;
};

// The key (a SpecialKey or a code) a controller button gives, or -1 for none.
int button_key(SDL_GameControllerButton button);

// The direction of the left stick as a SpecialKey, or -1 in the middle. `held` is the direction
// it gave so far: a held direction lets go only well inside the dead zone, so a stick resting
// near its edge does not chatter.
int stick_direction(int x, int y, int held);
