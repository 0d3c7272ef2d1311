// SPDX-License-Identifier: MIT
// A small JSON reader for the game's trace lines: objects, arrays, numbers, strings, booleans.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct Json {
  enum Kind { null, number, string, array, object, boolean } kind = null;
  double num = 0;
  std::string str;
  std::vector<Json> items;
  std::map<std::string, Json> fields;

  const Json& operator[](const std::string& key) const {
    auto it = fields.find(key);
    if (it == fields.end()) throw std::runtime_error("no field " + key);
    return it->second;
  }
  const Json& operator[](std::size_t i) const { return items.at(i); }
  long as_int() const { return long(num); }
  bool has(const std::string& key) const { return fields.count(key) != 0; }

  static Json parse(const std::string& text);
};

// Every line of a JSON-lines file.
std::vector<Json> read_json_lines(const std::string& path);
