// SPDX-License-Identifier: MIT
#include "support/json.h"

#include <cstdlib>
#include <fstream>

namespace {

// Recursive descent over one borrowed string, with a single position that every step leaves just
// past what it has read. The next character that is not a blank picks the kind of value, and
// arrays and objects call back into the same step for their members. The string must outlive the
// parser, which holds only a reference to it.
struct Parser {
  const std::string& s;
  std::size_t i = 0;

  void ws() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\t' || s[i] == '\r')) ++i;
  }
  char peek() {
    ws();
    if (i >= s.size()) throw std::runtime_error("unexpected end of JSON");
    return s[i];
  }
  void expect(char c) {
    if (peek() != c)
      throw std::runtime_error(std::string("expected ") + c + " at " + std::to_string(i));
    ++i;
  }
  std::string text() {
    expect('"');
    std::string out;
    while (i < s.size() && s[i] != '"') {
      if (s[i] == '\\') {
        ++i;
        if (s[i] == 'u') {
          out += char(std::strtol(s.substr(i + 1, 4).c_str(), nullptr, 16));
          i += 5;
          continue;
        }
        out += s[i] == 'n' ? '\n' : s[i];
        ++i;
        continue;
      }
      out += s[i++];
    }
    ++i;
    return out;
  }
  Json value() {
    Json v;
    char c = peek();
    if (c == '{') {
      v.kind = Json::object;
      ++i;
      // An empty object is settled before the loop, which demands a key first and so rejects a
      // comma before the closing brace.
      if (peek() == '}') return ++i, v;
      while (true) {
        std::string key = text();
        expect(':');
        // A repeated key keeps its last value.
        v.fields[key] = value();
        if (peek() == ',') {
          ++i;
          continue;
        }
        expect('}');
        return v;
      }
    }
    if (c == '[') {
      v.kind = Json::array;
      ++i;
      if (peek() == ']') return ++i, v;
      while (true) {
        v.items.push_back(value());
        if (peek() == ',') {
          ++i;
          continue;
        }
        expect(']');
        return v;
      }
    }
    if (c == '"') {
      v.kind = Json::string;
      v.str = text();
      return v;
    }
    if (s.compare(i, 4, "true") == 0 || s.compare(i, 5, "false") == 0) {
      v.kind = Json::boolean;
      // True is also stored as 1 and false as 0, so as_int works on booleans.
      v.num = s[i] == 't';
      i += s[i] == 't' ? 4 : 5;
      return v;
    }
    if (s.compare(i, 4, "null") == 0) {
      i += 4;
      return v;
    }
    char* end = nullptr;
    v.kind = Json::number;
    // strtod stops at the first character outside the number; an unmoved end means there was none.
    v.num = std::strtod(s.c_str() + i, &end);
    if (end == s.c_str() + i) throw std::runtime_error("bad JSON at " + std::to_string(i));
    i = std::size_t(end - s.c_str());
    return v;
  }
};

}  // namespace

Json Json::parse(const std::string& text) {
  Parser p{text};
  return p.value();
}

std::vector<Json> read_json_lines(const std::string& path) {
  std::vector<Json> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) out.push_back(Json::parse(line));
  return out;
}
