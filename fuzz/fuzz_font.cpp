// SPDX-License-Identifier: MIT
// The font parser on any bytes: it refuses or takes them, and never reads past what it was
// given. Unpacking is zlib's and left to its own fuzzing.
#include <cstdint>
#include <string>

#include "core/pc/font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto font = parse_font({data, size}, "fuzz", error);
  if (!font && error.empty()) __builtin_trap();  // a refusal always says why
  return 0;
}
