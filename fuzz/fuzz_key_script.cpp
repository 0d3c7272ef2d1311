// SPDX-License-Identifier: MIT
// The key-script parser on any text: a script whose times never go backwards and stay within
// the limit, or an error naming a line, with no control byte in it.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/pc/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto script =
      parse_key_script(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!script) {
    if (error.rfind("line ", 0) != 0) __builtin_trap();
    for (char c : error)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
    return 0;
  }
  std::uint64_t last = 0;
  for (const ScriptedKey& k : script->keys) {
    if (k.t_ns < last || k.t_ns > MAX_KEY_SECONDS * 1'000'000'000ULL) __builtin_trap();
    if (k.key < 0 || (k.key > 255 && k.key > int(SpecialKey::f1))) __builtin_trap();
    last = k.t_ns;
  }
  return 0;
}
