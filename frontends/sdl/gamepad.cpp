// SPDX-License-Identifier: MIT
#include "frontends/sdl/gamepad.h"

#include <algorithm>
#include <cstdlib>

#include "core/pc/key_script.h"

namespace {

// Of the stick's 32 767: past this it steers, and a held direction lets go below the second.
constexpr int DEAD_ZONE = 16000;
constexpr int RELEASE = 11000;

constexpr std::uint8_t ESC = 27;
constexpr std::uint8_t ENTER = 13;

}  // namespace

int button_key(SDL_GameControllerButton button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return int(SpecialKey::up);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return int(SpecialKey::down);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return int(SpecialKey::left);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return int(SpecialKey::right);
    case SDL_CONTROLLER_BUTTON_START: return ESC;
    case SDL_CONTROLLER_BUTTON_A: return ENTER;
    case SDL_CONTROLLER_BUTTON_INVALID: return -1;
    // Unlike -1, 0 passes the key >= 0 test in handle() and so still types a code.
    default: return 0;
  }
}

int stick_direction(int x, int y, int held) {
  // The axis values come as 16-bit numbers; as int, even -32768 has an absolute value that fits.
  const int ax = std::abs(x), ay = std::abs(y);
  const int reach = std::max(ax, ay);
  // A reach of 12000 keeps a held direction but does not start one; 10999 lets go either way.
  if (reach < RELEASE || (held < 0 && reach < DEAD_ZONE)) return -1;
  // Along the axis it leans on most, and near the diagonal along the one it held; SDL's y
  // grows downwards.
  const bool held_vertical = held == int(SpecialKey::up) || held == int(SpecialKey::down);
  const bool held_across = held == int(SpecialKey::left) || held == int(SpecialKey::right);
  // With nothing held, an exact diagonal counts as vertical.
  bool vertical = ay >= ax;
  // The other axis must lead by more than a quarter to take over. Holding up with x at 20000, y at
  // 17000 stays vertical (85000 >= 80000), while 15000 turns across (75000).
  if (held_vertical) vertical = ay * 5 >= ax * 4;
  // The same margin the other way: with x at 17000, y at 20000 stays across (80000 against 85000),
  // and 22000 turns vertical (88000).
  if (held_across) vertical = ay * 4 > ax * 5;
  if (vertical) return int(y < 0 ? SpecialKey::up : SpecialKey::down);
  return int(x < 0 ? SpecialKey::left : SpecialKey::right);
}

Gamepads::~Gamepads() { close(); }

bool Gamepads::open() {
  if (up_) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  // Set only after SDL's start succeeded, so that close() gives back exactly the one start made
  // here.
  up_ = true;
  for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) add(i);
  return true;
}

void Gamepads::close() {
  for (Pad& p : pads_) SDL_GameControllerClose(p.controller);
  // Emptied along with up_, so the destructor's close() after an explicit one does nothing.
  pads_.clear();
  if (up_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  up_ = false;
}

void Gamepads::add(int device_index) {
  if (!SDL_IsGameController(device_index)) return;
  // SDL also announces the controllers present at the start as events, so open() and handle() may
  // both offer the same one.
  if (find(SDL_JoystickGetDeviceInstanceID(device_index))) return;  // already taken
  SDL_GameController* c = SDL_GameControllerOpen(device_index);
  if (!c) return;
  Pad p;
  p.controller = c;
  // Later events name a controller by this instance id, not by the device index, which shifts as
  // devices come and go.
  p.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  pads_.push_back(p);
}

Gamepads::Pad* Gamepads::find(SDL_JoystickID id) {
  for (Pad& p : pads_)
    if (p.id == id) return &p;
  return nullptr;
}

bool Gamepads::handle(const SDL_Event& e, bool strict_keys, std::vector<std::uint8_t>& codes) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index; in the other controller events it is an instance id.
      if (up_) add(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto gone = std::find_if(pads_.begin(), pads_.end(),
                               [&](const Pad& p) { return p.id == e.cdevice.which; });
      if (gone != pads_.end()) {
        SDL_GameControllerClose(gone->controller);
        pads_.erase(gone);
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN: {
      // An event from a controller not in the list types nothing but still counts as handled.
      if (!find(e.cbutton.which)) return true;
      int key = button_key(SDL_GameControllerButton(e.cbutton.button));
      if (key >= 0) codes.push_back(key_code(key, strict_keys));
      return true;
    }
    case SDL_CONTROLLERBUTTONUP: return true;
    case SDL_CONTROLLERAXISMOTION: {
      Pad* p = find(e.caxis.which);
      if (!p) return true;
      // Each event carries one axis, so the pad keeps both and the direction is worked out from
      // the pair.
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        p->x = e.caxis.value;
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        p->y = e.caxis.value;
      else
        return true;
      // A new direction is one press of that arrow; holding it gives no more.
      int dir = stick_direction(p->x, p->y, p->stick);
      if (dir >= 0 && dir != p->stick) codes.push_back(key_code(dir, strict_keys));
      // Stored even when -1: after a return to the middle, the same direction is a new press.
      p->stick = dir;
      return true;
    }
    case SDL_CONTROLLERDEVICEREMAPPED: return true;
    default: return false;
  }
}
