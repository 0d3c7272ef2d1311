// SPDX-License-Identifier: MIT
#include "run/settings.h"

#include <optional>

#include "core/pc/text.h"
#include "run/files.h"

namespace {

// The options a settings file may set (those of the window, the sound and the keyboard), by
// their names without the dashes. Both programs read the one file: a setting of the other
// program is found too, and left to it.
const OptionRow* find_setting(std::string_view name) {
  for (const OptionRow& row : option_table())
    if (row.setting && name == std::string_view(row.name).substr(2)) return &row;
  return nullptr;
}

// A leading "~/" in a file or folder is the home folder.
std::string at_home(std::string value, const OptionRow& row, const std::string& home) {
  const bool is_path = row.kind == ValueKind::file || row.kind == ValueKind::folder;
  if (is_path && !home.empty() && value.rfind("~/", 0) == 0) value = home + value.substr(1);
  return value;
}

}  // namespace

bool apply_settings(std::string_view text, const std::string& file, const std::string& home,
                    const ProgramInfo& info, Options& o, std::string& error) {
  int line_no = 0;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++line_no;
    if (line.empty() || line.front() == '#') continue;
    const std::string where = file + ": line " + std::to_string(line_no) + ": ";

    std::size_t eq = line.find('=');
    const std::string name(trim(line.substr(0, eq)));
    const OptionRow* row = find_setting(name);
    if (!row) {
      error = where + "unknown setting '" + name + "'";
      return false;
    }
    if (!offered(*row, info)) continue;
    std::optional<std::string> value;
    if (eq != std::string_view::npos)
      value = at_home(std::string(trim(line.substr(eq + 1))), *row, home);
    std::string why;
    if (!apply_option(*row, name, value ? &*value : nullptr, o, why)) {
      error = where + printable(why);  // the value quoted may hold any byte
      return false;
    }
  }
  return true;
}

bool read_options(int argc, const char* const* argv, const ProgramInfo& info,
                  const std::string& settings_file, const std::string& home, Options& out,
                  std::string& error) {
  Options given;
  if (!parse_options(argc, argv, info, given, error)) return false;
  if (given.help || given.version || given.headless || given.no_config || settings_file.empty()) {
    out = given;
    return true;
  }
  std::string text;
  InputRules rules;
  rules.what = "the settings file";
  rules.text = true;
  switch (read_input(settings_file, rules, text, error)) {
    case ReadResult::missing: out = given; return true;
    case ReadResult::failed: return false;
    case ReadResult::ok: break;
  }
  Options o;
  if (!apply_settings(text, settings_file, home, info, o, error)) return false;
  if (!parse_options(argc, argv, info, o, error)) return false;
  out = o;
  return true;
}
