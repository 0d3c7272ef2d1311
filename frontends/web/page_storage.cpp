// SPDX-License-Identifier: MIT
#include "frontends/web/page_storage.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

EM_JS(char*, page_stored, (const char* key), {
  const text = CoilPage.stored(UTF8ToString(key));
  return text == null ? 0 : allocateUTF8(text);  // null or undefined: none kept
});
EM_JS(int, page_store, (const char* key, const char* text),
      { return CoilPage.store(UTF8ToString(key), UTF8ToString(text)) ? 1 : 0; });
// The keys one a line: none holds a line break.
EM_JS(char*, page_stored_keys, (const char* prefix),
      { return allocateUTF8(CoilPage.storedKeys(UTF8ToString(prefix)).join('\n')); });

// Takes a string the page made.
std::optional<std::string> taken(char* text) {
  // Null alone means nothing was kept; an empty text arrives as a pointer to a zero byte and
  // becomes an empty string.
  if (!text) return std::nullopt;
  std::string s = text;
  // allocateUTF8 took the buffer from the C heap, so it is freed here, after the copy is made.
  std::free(text);
  return s;
}

}  // namespace

std::optional<std::string> stored_text(const std::string& key) {
  return taken(page_stored(key.c_str()));
}

bool store_text(const std::string& key, const std::string& text) {
  return page_store(key.c_str(), text.c_str()) != 0;
}

std::vector<std::string> stored_keys(const std::string& prefix) {
  std::vector<std::string> keys;
  const std::string all = taken(page_stored_keys(prefix.c_str())).value_or("");
  for (std::size_t at = 0; at < all.size();) {
    std::size_t end = all.find('\n', at);
    // The last key has no line break after it. With "a\nbc", the first pass takes [0, 1), the
    // second [2, 4), and `at` becomes 5, past the size of 4, which ends the loop.
    if (end == std::string::npos) end = all.size();
    if (end > at) keys.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  return keys;
}
