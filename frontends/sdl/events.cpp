// SPDX-License-Identifier: MIT
#include "frontends/sdl/events.h"

#include <vector>

#include "core/pc/machine.h"

void handle_event(const SDL_Event& e, bool strict_keys, WindowActivity& activity,
                  const EventHandlers& handlers) {
  switch (e.type) {
    // The exception leaves through the caller's event loop, so events still waiting there are not
    // handled by this call.
    case SDL_QUIT: throw RunEnded{0};
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: activity.focused = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: activity.focused = false; break;
        case SDL_WINDOWEVENT_MINIMIZED:
        // Hidden counts as minimized; focus is tracked apart, so showing the window again does not
        // mark it focused.
        case SDL_WINDOWEVENT_HIDDEN: activity.minimized = true; break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          activity.minimized = false;
          activity.redraw = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: activity.redraw = true; break;
        default: break;
      }
      break;
    case SDL_KEYDOWN: {
      // The window's own keys are taken first and leave the switch even as repeats, so they never
      // reach handlers.key from here.
      if (WindowKey key = window_key(e.key.keysym); key != WindowKey::none) {
        // Held down, these would flicker, pile up files or chatter: once a press.
        if (!e.key.repeat) handlers.command(key);
        break;
      }
      int code = key_press_code(e.key.keysym, strict_keys);
      // A negative code types nothing. Repeats are not filtered on this path.
      if (code >= 0) handlers.key(std::uint8_t(code));
      break;
    }
    case SDL_TEXTINPUT: {
      // Ctrl combinations are the key press's business (Ctrl+letter gives a control code).
      SDL_Keymod mod = SDL_GetModState();
      // Ctrl with Alt passes, since Windows reports AltGr that way and AltGr types characters.
      if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT)) break;
      std::vector<std::uint8_t> codes;
      // One text event can carry several characters, hence a list.
      text_codes(e.text.text, codes);
      for (std::uint8_t c : codes) handlers.key(c);
      break;
    }
    default: break;
  }
}
