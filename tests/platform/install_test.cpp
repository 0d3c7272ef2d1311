// SPDX-License-Identifier: MIT
// The installed product: `cmake --install` of this build tree into a fresh prefix, then the
// command, the hand-over from title to game, the desktop entry, the icons and the manual page
// as a user's system would find them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display.h"
#include "support/test_support.h"
#include "title/emblem_art.h"

namespace {

namespace fs = std::filesystem;

const std::string TITLE = COIL_TITLE_EXE;
const std::string GAME = COIL_GAME_EXE;
constexpr std::uint32_t BROWN = PALETTE_RGB[0][3];
constexpr std::uint32_t BLACK = PALETTE_RGB[0][0];

std::string shell_quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// This build tree installed under a prefix of its own. Only the default component is
// installed, so the build tree's install_manifest.txt, which a user's own install leaves
// there for uninstalling, is not overwritten.
struct Installed {
  fs::path prefix;
  explicit Installed(const std::string& name) : prefix(temp_path(name)) {
    fs::remove_all(prefix);
    status =
        run_command(std::string("'") + COIL_CMAKE_COMMAND + "' --install '" + COIL_BUILD_DIR +
                    "' --prefix " + shell_quoted(prefix) + " --component Unspecified >/dev/null");
  }
  int status;
  fs::path launcher() const { return prefix / "bin/coilrunner"; }
  fs::path programs() const { return prefix / "libexec/coilrunner"; }
};

// The whole emblem as the title shows it: the half beside its mirror image.
bool emblem_lit(int x, int y) {
  constexpr int W = EMBLEM_HALF_ART.width;
  return x < W ? EMBLEM_HALF_ART.at(y, x) != 0 : EMBLEM_HALF_ART.at(y, 2 * W - 1 - x) != 0;
}
int emblem_pixels() {
  int n = 0;
  for (int y = 0; y < EMBLEM_HALF_ART.rows; ++y)
    for (int x = 0; x < 2 * EMBLEM_HALF_ART.width; ++x) n += emblem_lit(x, y);
  return n;
}

// A process run to its end; `ended_as` is the name of the program it was running when it
// ended (read before it is reaped), which shows what it replaced itself with.
struct Ended {
  int status = -1;
  std::string ended_as;
  std::string err;
};

Ended run_to_end(const std::vector<std::string>& args) {
  const std::string err_path = temp_path("run-stderr.txt");
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Ended out;
  const pid_t pid = fork();
  if (pid < 0) return out;
  if (pid == 0) {
    // Started from elsewhere, so that nothing is found through the working directory.
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_WRONLY);
    if (err < 0 || null < 0 || dup2(err, 2) < 0 || dup2(null, 1) < 0 || chdir("/") != 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  siginfo_t info{};
  if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) == 0) {
    out.ended_as = read_text_file("/proc/" + std::to_string(pid) + "/comm");
    if (!out.ended_as.empty() && out.ended_as.back() == '\n') out.ended_as.pop_back();
  }
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) out.status = WEXITSTATUS(status);
  out.err = read_text_file(err_path);
  return out;
}

std::set<std::string> files_under(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) out.insert(fs::relative(e.path(), root).string());
  return out;
}

TEST(Install, PutsTheProgramsTheCommandTheDesktopEntryTheIconsAndTheManualPage) {
  Installed p("layout");
  ASSERT_EQ(p.status, 0);
  const std::set<std::string> expected = {
      "bin/coilrunner",
      "libexec/coilrunner/game",
      "libexec/coilrunner/title",
      "share/applications/coilrunner.desktop",
      "share/icons/hicolor/48x48/apps/coilrunner.png",
      "share/icons/hicolor/64x64/apps/coilrunner.png",
      "share/icons/hicolor/128x128/apps/coilrunner.png",
      "share/icons/hicolor/256x256/apps/coilrunner.png",
      "share/man/man6/coilrunner.6",
  };
  EXPECT_EQ(files_under(p.prefix), expected);
  for (const char* program :
       {"bin/coilrunner", "libexec/coilrunner/game", "libexec/coilrunner/title"})
    EXPECT_EQ(access((p.prefix / program).c_str(), X_OK), 0) << program;
  EXPECT_EQ(read_file((p.programs() / "game").string()), read_file(GAME));
  EXPECT_EQ(read_file((p.programs() / "title").string()), read_file(TITLE));
  EXPECT_EQ(read_text_file((p.prefix / "share/man/man6/coilrunner.6").string()),
            read_text_file(std::string(COIL_SOURCE_DIR) + "/packaging/coilrunner.6"));
}

// However the command is reached, it runs the installed title with the arguments given: the
// same screen as the build's own title, with the emblem drawn.
TEST(Install, TheCommandStartsTheInstalledTitleFromWhereverItIsReached) {
  const std::string args = " --headless --seed 5 --stop-after 2 --screenshot ";
  const std::string reference = temp_path("reference.png");
  ASSERT_EQ(run_program_file(TITLE, args + reference), 0);

  Installed p("reached");
  ASSERT_EQ(p.status, 0);
  const fs::path links = temp_path("links");
  fs::create_directories(links);
  fs::create_symlink(p.launcher(), links / "coilrunner");
  const fs::path moved = temp_path("moved");
  fs::remove_all(moved);

  struct Case {
    const char* how;
    std::string command;  // run from /, followed by the arguments
    bool move_first;      // the installed tree is moved somewhere else first
  };
  const Case cases[] = {
      {"by its path", shell_quoted(p.launcher()), false},
      {"through PATH", "PATH=" + shell_quoted(p.prefix / "bin") + ":\"$PATH\" coilrunner", false},
      {"through a symbolic link", shell_quoted(links / "coilrunner"), false},
      {"after the tree was moved", shell_quoted(moved / "bin/coilrunner"), true},
  };
  for (const Case& c : cases) {
    if (c.move_first) fs::rename(p.prefix, moved);
    const std::string shot = temp_path("shot.png");
    fs::remove(shot);
    ASSERT_EQ(run_command("cd / && " + c.command + args + shot + " 2>/dev/null"), 0) << c.how;
    EXPECT_EQ(read_file(shot), read_file(reference)) << c.how;
  }

  const Png png = read_png(reference);
  ASSERT_EQ(png.w, 320);
  ASSERT_EQ(png.h, 200);
  int lit = 0, wrong = 0;
  for (int y = 0; y < EMBLEM_HALF_ART.rows; ++y)
    for (int x = 0; x < 2 * EMBLEM_HALF_ART.width; ++x) {
      const std::uint32_t c = png.at(108 + x, y);
      lit += c == BROWN;
      wrong += c != (emblem_lit(x, y) ? BROWN : BLACK);
    }
  EXPECT_EQ(lit, emblem_pixels());
  EXPECT_EQ(wrong, 0);
}

TEST(Install, TheInstalledTitleStartsTheGameBesideItAndNothingElse) {
  Installed p("handover");
  ASSERT_EQ(p.status, 0);
  const std::string keys = temp_path("handover.keys");
  write_text_file(keys, "2 x\n");
  const std::vector<std::string> run = {p.launcher().string(), "--headless", "--seed", "5",
                                        "--stop-after",        "5",          "--keys", keys};

  // A key during the frog's walk: the same process ends as the game, which ran to the end of
  // the time it was handed.
  const Ended started = run_to_end(run);
  EXPECT_EQ(started.status, 0) << started.err;
  EXPECT_EQ(started.ended_as, "game");
  EXPECT_EQ(started.err, "");

  // Without the game beside it, title does not look anywhere else.
  const fs::path game = fs::canonical(p.programs()) / "game";
  fs::remove(game);
  const Ended missing = run_to_end(run);
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.ended_as, "title");
  EXPECT_EQ(missing.err, "title: cannot start " + game.string() + ": No such file or directory\n");
}

std::map<std::string, std::string> desktop_entry(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream in(text);
  std::string line, group;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      group = line;
      continue;
    }
    const auto eq = line.find('=');
    if (group == "[Desktop Entry]" && eq != std::string::npos)
      keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return keys;
}

TEST(Install, TheDesktopEntryStartsTheCommandWithTheIcon) {
  Installed p("desktop");
  ASSERT_EQ(p.status, 0);
  const std::string text =
      read_text_file((p.prefix / "share/applications/coilrunner.desktop").string());
  ASSERT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
  auto keys = desktop_entry(text);
  EXPECT_EQ(keys["Type"], "Application");
  EXPECT_EQ(keys["Name"], "Coilrunner");
  EXPECT_EQ(keys["Exec"], "coilrunner");
  EXPECT_EQ(keys["Icon"], "coilrunner");
  EXPECT_EQ(keys["Categories"], "Game;ArcadeGame;");
  EXPECT_EQ(keys["Terminal"], "false");
  EXPECT_FALSE(keys["Comment"].empty());
  // What it names is installed where the desktop looks for it.
  EXPECT_TRUE(fs::exists(p.prefix / "bin" / keys["Exec"]));
  EXPECT_TRUE(fs::exists(p.prefix / "share/icons/hicolor/48x48/apps" / (keys["Icon"] + ".png")));
}

// Each icon: the emblem in the title's brown on black, centred, enlarged by a whole factor
// (every screen pixel an exact block); below the emblem's own size it is halved.
TEST(Install, TheIconsShowTheEmblemCrisplyAndCentred) {
  Installed p("icons");
  ASSERT_EQ(p.status, 0);
  // The emblem's lit pixels lie in columns 2..93 and rows 2..35 of its 96 x 41.
  constexpr int LEFT = 2, TOP = 2, WIDTH = 92, HEIGHT = 34;
  struct Case {
    int size;
    int factor;  // 0: halved
  };
  for (const Case c : {Case{48, 0}, Case{64, 0}, Case{128, 1}, Case{256, 2}}) {
    const std::string name = std::to_string(c.size) + "x" + std::to_string(c.size);
    const Png png =
        read_png((p.prefix / "share/icons/hicolor" / name / "apps/coilrunner.png").string());
    ASSERT_EQ(png.w, c.size) << name;
    ASSERT_EQ(png.h, c.size) << name;
    int left = c.size, right = -1, top = c.size, bottom = -1, other = 0;
    for (int y = 0; y < c.size; ++y)
      for (int x = 0; x < c.size; ++x) {
        const std::uint32_t v = png.at(x, y);
        other += v != BROWN && v != BLACK;
        if (v != BROWN) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    EXPECT_EQ(other, 0) << name;
    ASSERT_GE(right, 0) << name;
    const int w = right - left + 1, h = bottom - top + 1;
    EXPECT_LE(std::abs(left - (c.size - 1 - right)), 1) << name;
    EXPECT_LE(std::abs(top - (c.size - 1 - bottom)), 1) << name;
    if (c.factor == 0) {
      EXPECT_EQ(w, WIDTH / 2) << name;
      EXPECT_EQ(h, HEIGHT / 2) << name;
      continue;
    }
    ASSERT_EQ(w, WIDTH * c.factor) << name;
    ASSERT_EQ(h, HEIGHT * c.factor) << name;
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        wrong += (png.at(left + x, top + y) == BROWN) !=
                 emblem_lit(LEFT + x / c.factor, TOP + y / c.factor);
    EXPECT_EQ(wrong, 0) << name;
  }
}

// The options named in the first column of docs/options.md's table.
std::vector<std::string> documented_options() {
  std::vector<std::string> out;
  std::istringstream in(read_text_file(std::string(COIL_SOURCE_DIR) + "/docs/options.md"));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| `--", 0) != 0) continue;
    const std::string cell = line.substr(0, line.find('|', 1));
    for (auto at = cell.find("`--"); at != std::string::npos; at = cell.find("`--", at + 1)) {
      const auto end = cell.find_first_of(" `", at + 1);
      out.push_back(cell.substr(at + 1, end - at - 1));
    }
  }
  return out;
}

TEST(Install, TheManualPageDescribesEveryOptionAndIsWellFormed) {
  Installed p("manual");
  ASSERT_EQ(p.status, 0);
  const fs::path page = p.prefix / "share/man/man6/coilrunner.6";
  std::string text = read_text_file(page.string());
  // roff writes a plain hyphen as "\-".
  for (auto at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at))
    text.erase(at, 1);

  const auto options = documented_options();
  ASSERT_GE(options.size(), 20u);
  for (const std::string& o : options) {
    bool named = false;
    for (auto at = text.find(o); at != std::string::npos && !named; at = text.find(o, at + 1)) {
      const char next = at + o.size() < text.size() ? text[at + o.size()] : ' ';
      named = !(std::isalnum(static_cast<unsigned char>(next)) || next == '-');
    }
    EXPECT_TRUE(named) << o;
  }

  // The page's version is the programs'.
  const std::string version = temp_path("version.txt");
  ASSERT_EQ(
      run_command(shell_quoted(p.programs() / "game") + " --version > " + shell_quoted(version)),
      0);
  const std::string line = read_text_file(version);
  const std::string number =
      line.substr(line.rfind(' ') + 1, line.find('\n') - line.rfind(' ') - 1);
  EXPECT_NE(text.find(".TH COILRUNNER 6 "), std::string::npos);
  EXPECT_NE(text.find("\"Coilrunner " + number + "\""), std::string::npos) << number;

  if (run_command("command -v groff >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "groff is not installed";
  const std::string warnings = temp_path("groff.txt");
  EXPECT_EQ(
      run_command("groff -man -ww -z " + shell_quoted(page) + " 2> " + shell_quoted(warnings)), 0);
  EXPECT_EQ(read_text_file(warnings), "");
}

}  // namespace
