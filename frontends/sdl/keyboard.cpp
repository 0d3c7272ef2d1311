// SPDX-License-Identifier: MIT
#include "frontends/sdl/keyboard.h"

#include "core/pc/font.h"
#include "core/pc/key_script.h"

namespace {

bool ctrl_only(Uint16 mod) { return (mod & KMOD_CTRL) && !(mod & KMOD_ALT); }

// Whether the key's character will also come as a text-input event.
bool types_text(const SDL_Keysym& key) {
  SDL_Keycode sym = key.sym;
  switch (sym) {
    case SDLK_KP_DIVIDE:
    case SDLK_KP_MULTIPLY:
    case SDLK_KP_MINUS:
    case SDLK_KP_PLUS: return true;
    case SDLK_KP_0:
    case SDLK_KP_1:
    case SDLK_KP_2:
    case SDLK_KP_3:
    case SDLK_KP_4:
    case SDLK_KP_5:
    case SDLK_KP_6:
    case SDLK_KP_7:
    case SDLK_KP_8:
    case SDLK_KP_9:
    case SDLK_KP_PERIOD: return (key.mod & KMOD_NUM) != 0;
    default: break;
  }
  if (sym >= 0x20 && sym <= 0x7E) return true;
  return sym >= 0x80 && !(sym & SDLK_SCANCODE_MASK);  // a letter of another layout
}

int arrow(SpecialKey k, bool strict_keys) { return key_code(int(k), strict_keys); }

// Decodes one UTF-8 sequence at `s`, advancing it; malformed bytes give U+FFFD.
char32_t next_code_point(const unsigned char*& s) {
  unsigned char c = *s++;
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if ((*s & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (*s++ & 0x3F);
  }
  return cp;
}

}  // namespace

WindowKey window_key(const SDL_Keysym& key) {
  if (key.sym == SDLK_F11) return WindowKey::fullscreen;
  if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT))
    return WindowKey::fullscreen;
  if (key.sym == SDLK_F12) return WindowKey::screenshot;
  if (key.sym == SDLK_F5) return WindowKey::save;
  if (key.sym == SDLK_F9) return WindowKey::load;
  if (key.sym == SDLK_F8) return WindowKey::rewind;
  // Ctrl+M would otherwise type 13, the game's Enter.
  if (key.sym == SDLK_m && ctrl_only(key.mod)) return WindowKey::mute;
  return WindowKey::none;
}

int key_press_code(const SDL_Keysym& key, bool strict_keys) {
  if (window_key(key) != WindowKey::none) return -1;
  const bool numlock = (key.mod & KMOD_NUM) != 0;
  switch (key.sym) {
    case SDLK_ESCAPE: return 27;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return 13;
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_UP: return arrow(SpecialKey::up, strict_keys);
    case SDLK_DOWN: return arrow(SpecialKey::down, strict_keys);
    case SDLK_LEFT: return arrow(SpecialKey::left, strict_keys);
    case SDLK_RIGHT: return arrow(SpecialKey::right, strict_keys);
    // Without Num Lock the keypad is the PC's second set of arrows.
    case SDLK_KP_8:
      if (!numlock) return arrow(SpecialKey::up, strict_keys);
      break;
    case SDLK_KP_2:
      if (!numlock) return arrow(SpecialKey::down, strict_keys);
      break;
    case SDLK_KP_4:
      if (!numlock) return arrow(SpecialKey::left, strict_keys);
      break;
    case SDLK_KP_6:
      if (!numlock) return arrow(SpecialKey::right, strict_keys);
      break;
    default: break;
  }
  if (types_text(key)) {
    // The window drops the text of Ctrl combinations; letters give the control codes.
    if (ctrl_only(key.mod) && key.sym >= 'a' && key.sym <= 'z') return key.sym & 0x1F;
    return -1;
  }
  switch (key.scancode) {
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_SCROLLLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR: return -1;
    default: break;
  }
  // Keys the PC keyboard has (function keys, Insert, Home, ...) give 0; media keys and the
  // modifiers, which lie beyond, give nothing.
  if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_APPLICATION) return 0;
  return -1;
}

void text_codes(const char* utf8, std::vector<std::uint8_t>& out) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
  while (*s) {
    char32_t cp = next_code_point(s);
    if (cp >= 0x20 && cp <= 0x7E) {
      out.push_back(std::uint8_t(cp));
      continue;
    }
    for (int code = 0x80; code < 0x100; ++code) {
      if (CP437_UNICODE[code] == cp) {
        out.push_back(std::uint8_t(code));
        break;
      }
    }
  }
}
