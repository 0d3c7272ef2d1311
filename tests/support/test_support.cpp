// SPDX-License-Identifier: MIT
#include "support/test_support.h"

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifdef COIL_WITH_GTEST
#include <gtest/gtest.h>
#endif

#include "core/pc/font.h"

namespace {

// The programs and windows the tests start would read the player's settings and keep high
// scores, the window and screenshots in the player's folders: they get empty folders of their
// own instead.
[[maybe_unused]] const bool private_user_dirs = [] {
  // Runs while the program's static objects are set up, before main, so every program started from
  // a test inherits these folders. The 1 replaces values already set.
  setenv("HOME", temp_path("home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", temp_path("config").c_str(), 1);
  setenv("XDG_STATE_HOME", temp_path("state").c_str(), 1);
  return true;
}();

Font console_font() {
  std::string error;
  auto font = parse_font(console_font_bytes(), "the console font", error);
  if (!font) throw std::runtime_error(error);
  return *font;
}
}  // namespace

SmallTmpfs::SmallTmpfs(const std::string& dir, const std::string& size) : dir_(dir) {
  std::filesystem::create_directories(dir);
  // Without root the mount is not tried: `dir` stays an ordinary folder and `mounted_` false, so
  // the destructor leaves it alone.
  mounted_ =
      geteuid() == 0 && mount("tmpfs", dir.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
}

SmallTmpfs::~SmallTmpfs() {
  if (mounted_) umount(dir_.c_str());
}

// Call it only when `mounted()` is true: in an ordinary folder the loop would go on until the disk
// behind it was full.
void SmallTmpfs::fill() const {
  std::FILE* f = std::fopen((dir_ + "/filler").c_str(), "wb");
  if (!f) return;
  const std::string block(4096, 'x');
  // Flushed after each block, because `fwrite` alone may only reach the stream's buffer and
  // succeed when no room is left.
  while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
  }
  std::fclose(f);
}

// Unpacked by gzip: the core's tests link no zlib.
std::vector<std::uint8_t> console_font_bytes() {
  for (const char* path : {"/usr/share/consolefonts/Lat15-VGA8.psf.gz",
                           "/usr/share/kbd/consolefonts/Lat15-VGA8.psf.gz"}) {
    // The first readable path decides: if unpacking it fails, the other is not tried and the
    // function throws.
    if (access(path, R_OK) != 0) continue;
    std::vector<std::uint8_t> bytes;
    std::FILE* p = popen(("gzip -dc " + std::string(path)).c_str(), "r");
    if (!p) break;
    std::uint8_t chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, p)) > 0;)
      bytes.insert(bytes.end(), chunk, chunk + n);
    // gzip's exit status is known only here; a damaged file may have given some bytes already, and
    // they are dropped.
    if (pclose(p) == 0) return bytes;
    break;
  }
  throw std::runtime_error("the console font Lat15-VGA8.psf.gz is missing (console-setup-linux)");
}

TestMachine::TestMachine() : TestMachine(std::vector<ScriptedKey>{}) {}

TestMachine::TestMachine(std::vector<ScriptedKey> keys, std::optional<std::uint64_t> stop_after_ns)
    : HeadlessMachine(std::move(keys), stop_after_ns, false) {
  // Parsed once, at the first machine, and used for all later ones, which saves running gzip each
  // time.
  static const Font font = console_font();
  set_font(font);
}

int run_command(const std::string& command) {
  int status = std::system(command.c_str());
  // `system` returns a wait status, not the exit code: a command that exits with 3 gives 3 here,
  // and one ended by a signal gives -1.
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int run_program_file(const std::string& exe, const std::string& args, std::string* err) {
  std::string err_path = temp_path("stderr.txt");
  // The program's path is quoted but `args` is not, so the shell splits it into words. The error
  // file is shared by all calls, each overwriting the last.
  int status = run_command("'" + exe + "' " + args + " 2>'" + err_path + "'");
  if (err) *err = read_text_file(err_path);
  return status;
}

std::string temp_path(const std::string& name) {
  // Made at the first call and kept for the life of the process, so the same name always gives the
  // same path.
  static const std::string dir = [] {
    std::string templ = (std::filesystem::temp_directory_path() / "coiltest-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    // Static because `atexit` takes a plain function, and a lambda that captures can't become one.
    static const std::string made = templ;
    std::atexit([] {  // leave nothing behind, unless a failing test left something to look at
#ifdef COIL_WITH_GTEST
      if (!testing::UnitTest::GetInstance()->Passed()) return;
#endif
      // With an error code `remove_all` reports failure without throwing; an exception leaving an
      // exit handler would end the process.
      std::error_code ec;
      std::filesystem::remove_all(made, ec);
    });
    return templ;
  }();
  return dir + "/" + name;
}

std::vector<std::uint8_t> read_file(const std::string& path) {
  // A file that can't be opened reads as empty, with no error.
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
}

std::string read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_text_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string screen_text(const std::vector<std::uint8_t>& screen, int row, int column, int count) {
  static const Font font = console_font();
  std::string out;
  for (int c = column; c < column + count; ++c) {
    // Also the mark for "not found yet" that keeps the search going, so the lowest matching code
    // wins.
    char found = '?';
    for (int ch = 32; ch < 256 && found == '?'; ++ch) {
      bool same = true;
      for (int i = 0; i < 8 && same; ++i)
        for (int b = 0; b < 8 && same; ++b) {
          // The top bit is the leftmost pixel: a glyph row of 0x18 wants colour 3 at b = 3 and 4,
          // and 0 elsewhere.
          int want = (font.glyphs[std::size_t(ch)][std::size_t(i)] & (0x80 >> b)) ? 3 : 0;
          same = screen_pixel(screen, c * 8 + b, row * 8 + i) == want;
        }
      if (same) found = char(ch);
    }
    out += found;
  }
  return out;
}

std::string screen_text(const Machine& m, int row, int column, int count) {
  return screen_text(std::vector<std::uint8_t>(m.screen().begin(), m.screen().end()), row, column,
                     count);
}

int screen_pixel(const std::vector<std::uint8_t>& screen, int x, int y) {
  // Even rows lie from 0 and odd rows from 0x2000, 80 bytes a row and four pixels a byte, leftmost
  // in the top bits. For (5, 3) that is byte 8192 + 80 + 1 = 8273, shifted right by 4. `at` throws
  // beyond the image's end.
  std::uint8_t b = screen.at(std::size_t((y % 2) * 0x2000 + (y / 2) * 80 + x / 4));
  return (b >> (6 - 2 * (x % 4))) & 3;
}

KeyScript key_script_file(const std::string& path) {
  std::string error;
  auto script = parse_key_script(read_text_file(path), error);
  if (!script) throw std::runtime_error(path + ": " + error);
  return *script;
}
