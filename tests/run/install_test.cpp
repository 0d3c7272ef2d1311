// SPDX-License-Identifier: MIT
// The installed product: `cmake --install` of this build tree into a fresh prefix, then the
// command, the hand-over from title to game, the desktop entry, the icons, the manual page, the
// software-centre entry and the shell completion as a user's system would find them. The tests
// look where this build installs (its configured install folders), so a distribution's layout
// passes them as the default one does.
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

#include "core/art/emblem_art.h"
#include "core/pc/display.h"
#include "run/options.h"
#include "support/png.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string TITLE = COIL_TITLE_EXE;
const std::string GAME = COIL_GAME_EXE;
constexpr std::uint32_t BROWN = PALETTE_RGB[0][3];
constexpr std::uint32_t BLACK = PALETTE_RGB[0][0];

std::string shell_quoted(const fs::path& p) { return "'" + p.string() + "'"; }

const fs::path BINDIR = COIL_INSTALL_BINDIR;
const fs::path PROGRAMSDIR = COIL_INSTALL_PROGRAMSDIR;
const fs::path DATADIR = COIL_INSTALL_DATADIR;
const fs::path MANDIR = COIL_INSTALL_MANDIR;
const std::string APP_ID = "org.coilrunner.coilrunner";
constexpr int ICON_SIZES[] = {16, 24, 32, 48, 64, 128, 256};

bool tool_missing(const std::string& name) {
  return run_command("command -v " + name + " >/dev/null 2>&1") != 0;
}

// This build tree installed under a prefix of its own. Only one component is installed (the
// default one unless told), so the build tree's install_manifest.txt, which a user's own
// install leaves there for uninstalling, is not overwritten.
struct Installed {
  fs::path prefix;
  explicit Installed(const std::string& name, const std::string& component = "Unspecified")
      : prefix(temp_path(name)) {
    // Folders given as absolute paths at configure time lie outside any prefix.
    for (const fs::path& dir : {BINDIR, PROGRAMSDIR, DATADIR, MANDIR})
      if (dir.is_absolute()) {
        status = -1;
        ADD_FAILURE() << "install tests need relative install folders, not " << dir;
        return;
      }
    fs::remove_all(prefix);
    status = run_command(std::string("'") + COIL_CMAKE_COMMAND + "' --install '" + COIL_BUILD_DIR +
                         "' --prefix " + shell_quoted(prefix) + " --component " + component +
                         " >/dev/null");
  }
  int status;
  fs::path launcher() const { return prefix / BINDIR / "coilrunner"; }
  fs::path programs() const { return prefix / PROGRAMSDIR; }
  fs::path data() const { return prefix / DATADIR; }
  fs::path manual_page() const { return prefix / MANDIR / "man6/coilrunner.6"; }
  fs::path icon(int size) const {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    return data() / "icons/hicolor" / name / "apps/coilrunner.png";
  }
  fs::path scalable_icon() const { return data() / "icons/hicolor/scalable/apps/coilrunner.svg"; }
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
  std::set<std::string> expected = {
      (BINDIR / "coilrunner").string(),
      (PROGRAMSDIR / "game").string(),
      (PROGRAMSDIR / "title").string(),
      (PROGRAMSDIR / "coilrunner-video.so").string(),
      (DATADIR / "applications/coilrunner.desktop").string(),
      (DATADIR / "metainfo" / (APP_ID + ".metainfo.xml")).string(),
      (DATADIR / "bash-completion/completions/coilrunner").string(),
      (DATADIR / "icons/hicolor/scalable/apps/coilrunner.svg").string(),
      (MANDIR / "man6/coilrunner.6").string(),
  };
  for (int size : ICON_SIZES) expected.insert(fs::relative(p.icon(size), p.prefix).string());
  EXPECT_EQ(files_under(p.prefix), expected);
  for (const fs::path& program : {p.launcher(), p.programs() / "game", p.programs() / "title"})
    EXPECT_EQ(access(program.c_str(), X_OK), 0) << program;
  EXPECT_EQ(read_file((p.programs() / "game").string()), read_file(GAME));
  EXPECT_EQ(read_file((p.programs() / "title").string()), read_file(TITLE));
  EXPECT_EQ(read_text_file(p.manual_page().string()),
            read_text_file(std::string(COIL_SOURCE_DIR) + "/packaging/coilrunner.6"));
  // The installed game finds its video encoder beside it.
  const std::string video = temp_path("installed.webp");
  EXPECT_EQ(run_command(shell_quoted(p.programs() / "game") +
                        " --headless --stop-after 0.2 --video " + video),
            0);
  EXPECT_FALSE(read_file(video).empty());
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
      {"through PATH", "PATH=" + shell_quoted(p.launcher().parent_path()) + ":\"$PATH\" coilrunner",
       false},
      {"through a symbolic link", shell_quoted(links / "coilrunner"), false},
      {"after the tree was moved", shell_quoted(moved / BINDIR / "coilrunner"), true},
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
  // Its message names the program as the user started it.
  EXPECT_EQ(missing.err,
            "coilrunner: cannot start " + game.string() + ": No such file or directory\n");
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
  const fs::path entry = p.data() / "applications/coilrunner.desktop";
  const std::string text = read_text_file(entry.string());
  ASSERT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
  auto keys = desktop_entry(text);
  EXPECT_EQ(keys["Type"], "Application");
  EXPECT_EQ(keys["Name"], "Coilrunner");
  EXPECT_EQ(keys["Exec"], "coilrunner");
  EXPECT_EQ(keys["Icon"], "coilrunner");
  EXPECT_EQ(keys["Categories"], "Game;ArcadeGame;");
  EXPECT_EQ(keys["Terminal"], "false");
  EXPECT_FALSE(keys["Comment"].empty());
  // The windows of both programs carry this class, so a dock shows them under this entry.
  EXPECT_EQ(keys["StartupWMClass"], "coilrunner");
  // What it names is installed where the desktop looks for it.
  EXPECT_TRUE(fs::exists(p.launcher().parent_path() / keys["Exec"]));
  EXPECT_TRUE(fs::exists(p.data() / "icons/hicolor/48x48/apps" / (keys["Icon"] + ".png")));
  EXPECT_TRUE(fs::exists(p.data() / "icons/hicolor/scalable/apps" / (keys["Icon"] + ".svg")));

  if (tool_missing("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate is missing";
  const std::string out = temp_path("desktop-file-validate.txt");
  EXPECT_EQ(run_command("desktop-file-validate " + shell_quoted(entry) + " >" + shell_quoted(out) +
                        " 2>&1"),
            0);
  EXPECT_EQ(read_text_file(out), "");
}

// A PNG read back as 0xAARRGGBB, with whether the file itself has an alpha channel.
struct RgbaPng {
  int w = 0, h = 0;
  bool has_alpha = false;
  std::vector<std::uint32_t> px;
  std::uint32_t at(int x, int y) const {
    return px[std::size_t(y) * std::size_t(w) + std::size_t(x)];
  }
};

RgbaPng read_rgba_png(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  RgbaPng out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  out.has_alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in a little-endian word
  out.px.resize(std::size_t(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, out.px.data(), 0, nullptr)) return {};
  out.w = int(image.width);
  out.h = int(image.height);
  return out;
}

// The emblem's lit pixels lie in columns 2..93 and rows 2..35 of its 96 x 41.
constexpr int EMBLEM_LEFT = 2, EMBLEM_TOP = 2, EMBLEM_WIDTH = 92, EMBLEM_HEIGHT = 34;

// Each icon: the emblem in the title's brown on a transparent square, centred. Where it fits
// it is enlarged by a whole factor (every screen pixel an exact block); below that it is reduced
// by a whole factor, each icon pixel standing for a block of the emblem's pixels and lit only
// where that block has lit pixels.
TEST(Install, TheIconsShowTheEmblemCrisplyAndCentredOnATransparentSquare) {
  Installed p("icons");
  ASSERT_EQ(p.status, 0);
  struct Case {
    int size;
    int up, down;  // each emblem pixel `up` icon pixels wide; each icon pixel `down` emblem pixels
  };
  const Case cases[] = {{16, 1, 6}, {24, 1, 4},  {32, 1, 4}, {48, 1, 2},
                        {64, 1, 2}, {128, 1, 1}, {256, 2, 1}};
  for (const Case c : cases) {
    SCOPED_TRACE(c.size);
    const RgbaPng png = read_rgba_png(p.icon(c.size).string());
    ASSERT_EQ(png.w, c.size);
    ASSERT_EQ(png.h, c.size);
    EXPECT_TRUE(png.has_alpha);
    constexpr std::uint32_t LIT = 0xFF000000u | BROWN;
    int left = c.size, right = -1, top = c.size, bottom = -1, other = 0;
    for (int y = 0; y < c.size; ++y)
      for (int x = 0; x < c.size; ++x) {
        const std::uint32_t v = png.at(x, y);
        other += v != LIT && (v >> 24) != 0;
        if (v != LIT) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    EXPECT_EQ(other, 0);
    ASSERT_GE(right, 0);
    const int w = right - left + 1, h = bottom - top + 1;
    EXPECT_LE(std::abs(left - (c.size - 1 - right)), 1);
    EXPECT_LE(std::abs(top - (c.size - 1 - bottom)), 1);
    EXPECT_EQ(w, c.up * ((EMBLEM_WIDTH + c.down - 1) / c.down));
    EXPECT_EQ(h, c.up * ((EMBLEM_HEIGHT + c.down - 1) / c.down));
    // The blocks lie centred over the emblem.
    const int pad_x = (w / c.up * c.down - EMBLEM_WIDTH) / 2;
    const int pad_y = (h / c.up * c.down - EMBLEM_HEIGHT) / 2;
    int wrong = 0, asymmetric = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool lit = png.at(left + x, top + y) == LIT;
        // The emblem is its own mirror image; so is every icon of it.
        asymmetric += lit != (png.at(right - x, top + y) == LIT);
        bool under = false;
        for (int dy = 0; dy < c.down; ++dy)
          for (int dx = 0; dx < c.down; ++dx) {
            const int ex = x / c.up * c.down + dx - pad_x, ey = y / c.up * c.down + dy - pad_y;
            under |= ex >= 0 && ey >= 0 && ex < EMBLEM_WIDTH && ey < EMBLEM_HEIGHT &&
                     emblem_lit(EMBLEM_LEFT + ex, EMBLEM_TOP + ey);
          }
        // Enlarged, exactly the emblem; reduced, never a pixel where the emblem has none.
        wrong += c.down == 1 ? lit != under : lit && !under;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(asymmetric, 0);
  }
}

// The scalable icon draws exactly the emblem's pixels, one unit square each.
TEST(Install, TheScalableIconIsTheEmblemsPixelRows) {
  Installed p("svg");
  ASSERT_EQ(p.status, 0);
  const std::string svg = read_text_file(p.scalable_icon().string());
  ASSERT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  const auto d_at = svg.find(" d=\"");
  ASSERT_NE(d_at, std::string::npos);
  const std::string d = svg.substr(d_at + 4, svg.find('"', d_at + 4) - d_at - 4);
  // Each run of lit pixels is "Mx yhWv1h-Wz".
  std::set<std::pair<int, int>> drawn;
  std::istringstream in(d);
  int x = 0, y = 0, run = 0, back = 0;
  char m = 0, hh = 0, v = 0, one = 0, h2 = 0, z = 0;
  while (in >> m >> x >> y >> hh >> run >> v >> one >> h2 >> back >> z) {
    ASSERT_EQ(std::string({m, hh, v, one, h2, z}), "Mhv1hz");
    ASSERT_EQ(back, -run);
    for (int i = 0; i < run; ++i) EXPECT_TRUE(drawn.insert({x + i, y}).second);
  }
  ASSERT_FALSE(drawn.empty());
  int min_x = 1 << 20, min_y = 1 << 20;
  for (const auto& [px, py] : drawn) {
    min_x = std::min(min_x, px);
    min_y = std::min(min_y, py);
  }
  std::set<std::pair<int, int>> emblem;
  for (int ey = 0; ey < EMBLEM_HEIGHT; ++ey)
    for (int ex = 0; ex < EMBLEM_WIDTH; ++ex)
      if (emblem_lit(EMBLEM_LEFT + ex, EMBLEM_TOP + ey)) emblem.insert({min_x + ex, min_y + ey});
  EXPECT_EQ(drawn, emblem);

  if (tool_missing("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is missing";
  const std::string png = temp_path("svg.png");
  ASSERT_EQ(run_command("rsvg-convert -w 64 " + shell_quoted(p.scalable_icon()) + " -o " + png), 0);
  EXPECT_EQ(read_rgba_png(png).w, 64);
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
  const fs::path page = p.manual_page();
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
  EXPECT_NE(text.find("\"Coilrunner " + number + "\""), std::string::npos) << number;
  // A full date, which man and mandoc can read.
  const auto th = text.find(".TH COILRUNNER 6 ");
  ASSERT_NE(th, std::string::npos);
  const std::string date = text.substr(th + 17, 10);
  EXPECT_TRUE(
      date.size() == 10 && date[4] == '-' && date[7] == '-' &&
      std::all_of(date.begin(), date.end(), [](char ch) { return ch == '-' || std::isdigit(ch); }))
      << date;
  // FILES names what the programs read and where they keep what they write.
  const std::string files = text.substr(text.find(".SH FILES"));
  for (const char* named : {"Lat15-VGA8.psf.gz", "$XDG_CONFIG_HOME/coilrunner/coilrunner.conf",
                            "$XDG_STATE_HOME/coilrunner/", "XDG_PICTURES_DIR"})
    EXPECT_NE(files.find(named), std::string::npos) << named;

  if (!tool_missing("mandoc")) {
    const std::string lint = temp_path("mandoc.txt");
    EXPECT_EQ(run_command("mandoc -Tlint " + shell_quoted(page) + " >" + lint + " 2>&1"), 0);
    EXPECT_EQ(read_text_file(lint), "");
  }

  if (run_command("command -v groff >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "groff is not installed";
  const std::string warnings = temp_path("groff.txt");
  EXPECT_EQ(
      run_command("groff -man -ww -z " + shell_quoted(page) + " 2> " + shell_quoted(warnings)), 0);
  EXPECT_EQ(read_text_file(warnings), "");
}

// The software centre's entry: valid, naming the installed desktop entry, and its screenshots
// are the README's pictures.
TEST(Install, TheSoftwareCentreEntryIsValidAndNamesWhatIsInstalled) {
  Installed p("metainfo");
  ASSERT_EQ(p.status, 0);
  const fs::path file = p.data() / "metainfo" / (APP_ID + ".metainfo.xml");
  const std::string xml = read_text_file(file.string());
  EXPECT_NE(xml.find("<id>" + APP_ID + "</id>"), std::string::npos);
  const std::string launchable = "<launchable type=\"desktop-id\">";
  const auto at = xml.find(launchable);
  ASSERT_NE(at, std::string::npos);
  const std::string desktop_id = xml.substr(
      at + launchable.size(), xml.find('<', at + launchable.size()) - at - launchable.size());
  EXPECT_TRUE(fs::exists(p.data() / "applications" / desktop_id)) << desktop_id;
  const std::string readme = read_text_file(std::string(COIL_SOURCE_DIR) + "/README.md");
  int screenshots = 0;
  for (auto i = xml.find("<image>"); i != std::string::npos; i = xml.find("<image>", i + 1)) {
    const std::string url = xml.substr(i + 7, xml.find("</image>", i) - i - 7);
    const std::string name = url.substr(url.rfind('/') + 1);
    EXPECT_NE(readme.find("(docs/pictures/" + name + ")"), std::string::npos) << url;
    ++screenshots;
  }
  EXPECT_EQ(screenshots, 3);

  if (tool_missing("appstreamcli")) GTEST_SKIP() << "appstreamcli is missing";
  const std::string out = temp_path("appstream.txt");
  EXPECT_EQ(run_command("appstreamcli validate --no-net --no-color " + shell_quoted(file) + " >" +
                        out + " 2>&1"),
            0)
      << read_text_file(out);
}

// Each program names itself as the user started it: the command's name through the command,
// the program's own name when it is run directly.
TEST(Install, TheProgramsNameThemselvesAsStarted) {
  Installed p("names");
  ASSERT_EQ(p.status, 0);
  struct Case {
    fs::path program;
    const char* args;
    std::string starts;
  };
  const Case cases[] = {
      {p.launcher(), "--help", "Usage: coilrunner [OPTION]...\n"},
      {p.launcher(), "-h", "Usage: coilrunner [OPTION]...\n"},
      {p.launcher(), "--version", "coilrunner (Coilrunner) "},
      {p.launcher(), "-V", "coilrunner (Coilrunner) "},
      {p.programs() / "game", "--help", "Usage: game [OPTION]...\n"},
      {p.programs() / "title", "-V", "title (Coilrunner) "},
  };
  for (const Case& c : cases) {
    const std::string out = temp_path("named.txt");
    ASSERT_EQ(run_command(shell_quoted(c.program) + " " + c.args + " >" + out), 0) << c.args;
    EXPECT_EQ(read_text_file(out).rfind(c.starts, 0), 0u)
        << c.program << " " << c.args << ": " << read_text_file(out);
  }
  std::string err;
  EXPECT_EQ(run_program_file(p.launcher().string(), "--bogus", &err), 2);
  EXPECT_EQ(err, "coilrunner: unknown option '--bogus' (try --help)\n");
}

// Bash completes each program's options, from its own --help (so every option of the table
// and no other), file names after an option that takes a file and folders after a folder.
TEST(Install, BashCompletesTheOptionsOfBothPrograms) {
  if (tool_missing("bash")) GTEST_SKIP() << "bash is missing";
  Installed p("completion");
  ASSERT_EQ(p.status, 0);
  const fs::path script = p.data() / "bash-completion/completions/coilrunner";
  const fs::path files = temp_path("completion-files");
  fs::create_directories(files);
  write_text_file((files / "run.keys").string(), "");
  write_text_file((files / "shot.png").string(), "");
  fs::create_directories(files / "shots");
  struct Case {
    std::string command;  // the line typed so far; the last word is being completed
    std::string expected;
  };
  const std::string game = (p.programs() / "game").string();
  // All of a program's options, as the option table has them.
  auto every_option = [](const ProgramInfo& info) {
    std::string names;
    for (const OptionRow& row : option_table())
      if (offered(row, info)) names += (names.empty() ? "" : " ") + std::string(row.name);
    return names;
  };
  const Case cases[] = {
      {"coilrunner --", every_option({"title", "", false, true, nullptr})},
      {game + " --", every_option({"game", "", true, false, nullptr})},
      {"coilrunner --sca", "--scale"},
      {"coilrunner --sc", "--screenshot --scale --scores --screenshot-dir"},
      {"coilrunner --ga", "--game"},
      {"coilrunner --tr", ""},  // the title has no --trace
      {"coilrunner --he", "--headless --help"},
      {game + " --tr", "--trace"},
      {game + " --ga", ""},
      {"coilrunner --keys " + (files / "ru").string(), (files / "run.keys").string()},
      {"coilrunner --seed ", ""},
      {"coilrunner --screenshot-dir " + (files / "sh").string(), (files / "shots").string()},
      {"coilrunner --mute --vo", "--volume"},
  };
  for (const Case& c : cases) {
    // COMP_WORDS as bash splits the line, the completion function called as bash calls it.
    const std::string out = temp_path("completion.txt");
    const std::string run =
        "PATH=" + shell_quoted(p.launcher().parent_path()) + ":\"$PATH\" bash -c '. \"$0\"; " +
        "read -ra COMP_WORDS <<<\"$1\"; [[ $1 == *\" \" ]] && COMP_WORDS+=(\"\"); " +
        "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); " +
        "_coilrunner \"${COMP_WORDS[0]}\" \"${COMP_WORDS[COMP_CWORD]}\"; echo "
        "\"${COMPREPLY[*]}\"' " +
        shell_quoted(script) + " '" + c.command + "' >" + out + " 2>&1";
    ASSERT_EQ(run_command(run), 0) << c.command;
    EXPECT_EQ(read_text_file(out), c.expected + "\n") << c.command;
  }
}

#ifdef COIL_INSTALL_SCORES_BINDIR
// The score server's component: the server, its manual page and its systemd unit.
struct ScoresInstalled : Installed {
  explicit ScoresInstalled(const std::string& name) : Installed(name, "scores") {}
  fs::path server() const { return prefix / COIL_INSTALL_SCORES_BINDIR / "coilrunner-scores"; }
  fs::path manual_page() const { return prefix / MANDIR / "man1/coilrunner-scores.1"; }
  fs::path unit() const { return prefix / COIL_INSTALL_UNITDIR / "coilrunner-scores.service"; }
};

// The values of one key of a unit file, in order.
std::vector<std::string> unit_values(const std::string& unit, const std::string& key) {
  std::vector<std::string> out;
  std::istringstream in(unit);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + "=", 0) == 0) out.push_back(line.substr(key.size() + 1));
  return out;
}

TEST(Install, TheScoreServerComesWithItsManualPageAndItsUnit) {
  ScoresInstalled p("scores");
  ASSERT_EQ(p.status, 0);
  EXPECT_EQ(files_under(p.prefix),
            (std::set<std::string>{fs::relative(p.server(), p.prefix).string(),
                                   fs::relative(p.manual_page(), p.prefix).string(),
                                   fs::relative(p.unit(), p.prefix).string()}));

  // The installed server runs, and its manual page names every option its usage names.
  const std::string usage_file = temp_path("scores-usage.txt");
  ASSERT_EQ(run_command(shell_quoted(p.server()) + " --help >" + usage_file), 0);
  const std::string usage = read_text_file(usage_file);
  EXPECT_EQ(usage.rfind("usage: coilrunner-scores ", 0), 0u) << usage;
  std::string page = read_text_file(p.manual_page().string());
  for (auto at = page.find("\\-"); at != std::string::npos; at = page.find("\\-", at))
    page.erase(at, 1);
  // The first words of the items' headings (the line after each .TP), quotes left out.
  std::set<std::string> items;
  std::istringstream lines(page);
  for (std::string line, last; std::getline(lines, line); last = line) {
    if (last != ".TP") continue;
    line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
    std::istringstream words(line);
    std::string macro, first;
    words >> macro >> first;
    items.insert(first);
  }
  int options = 0;
  for (auto at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
    const std::string option = usage.substr(at, usage.find_first_of(" ]", at) - at);
    EXPECT_TRUE(items.count(option)) << option;
    ++options;
  }
  EXPECT_GE(options, 4);
  if (!tool_missing("mandoc")) {
    const std::string lint = temp_path("scores-mandoc.txt");
    EXPECT_EQ(run_command("mandoc -Tlint " + shell_quoted(p.manual_page()) + " >" + lint + " 2>&1"),
              0);
    EXPECT_EQ(read_text_file(lint), "");
  }
}

// The unit starts the installed server with defaults for every variable it uses (an unset one
// would be an empty argument), its SQLite file in the one folder it may write, and
// 127.0.0.1:8080 unless told otherwise.
TEST(Install, TheScoreServersUnitDefinesWhatItStartsWith) {
  ScoresInstalled p("scores-unit");
  ASSERT_EQ(p.status, 0);
  const std::string unit = read_text_file(p.unit().string());
  const auto exec = unit_values(unit, "ExecStart");
  ASSERT_EQ(exec.size(), 1u);
  const std::string server =
      (fs::path(COIL_INSTALL_PREFIX) / COIL_INSTALL_SCORES_BINDIR / "coilrunner-scores").string();
  ASSERT_EQ(exec[0].rfind(server + " ", 0), 0u) << exec[0];
  std::map<std::string, std::string> defaults;
  for (const std::string& e : unit_values(unit, "Environment")) {
    const auto eq = e.find('=');
    if (eq != std::string::npos) defaults[e.substr(0, eq)] = e.substr(eq + 1);
  }
  for (auto at = exec[0].find('$'); at != std::string::npos; at = exec[0].find('$', at + 1)) {
    const bool braced = exec[0][at + 1] == '{';
    const auto from = at + 1 + braced;
    const std::string name = exec[0].substr(
        from, braced ? exec[0].find('}', from) - from : exec[0].find(' ', from) - from);
    EXPECT_TRUE(defaults.count(name)) << name;
  }
  EXPECT_EQ(defaults["LISTEN"], "127.0.0.1:8080");
  const auto state = unit_values(unit, "StateDirectory");
  ASSERT_EQ(state.size(), 1u);
  EXPECT_EQ(defaults["DATABASE"], "sqlite:/var/lib/" + state[0] + "/scores.sqlite");
  EXPECT_EQ(unit_values(unit, "ProtectSystem"), std::vector<std::string>{"strict"});
  EXPECT_EQ(unit_values(unit, "EnvironmentFile"),
            std::vector<std::string>{"-/etc/default/coilrunner-scores"});
}

// systemd itself reads the unit without a complaint (it needs no running systemd for that),
// and rates its sandbox as well hardened.
TEST(Install, SystemdFindsTheScoreServersUnitSoundAndHardened) {
  if (tool_missing("systemd-analyze")) GTEST_SKIP() << "systemd-analyze is missing";
  ScoresInstalled p("scores-verify");
  ASSERT_EQ(p.status, 0);
  // The unit as installed names the server where it will be; here it lies under the prefix.
  std::string unit = read_text_file(p.unit().string());
  const std::string server =
      (fs::path(COIL_INSTALL_PREFIX) / COIL_INSTALL_SCORES_BINDIR / "coilrunner-scores").string();
  unit.replace(unit.find("ExecStart=" + server) + 10, server.size(), p.server().string());
  const fs::path dir = temp_path("scores-unit-copy");
  fs::create_directories(dir);
  const fs::path copy = dir / "coilrunner-scores.service";
  write_text_file(copy.string(), unit);

  const std::string out = temp_path("systemd-analyze.txt");
  const int verified =
      run_command("systemd-analyze verify --man=no " + shell_quoted(copy) + " >" + out + " 2>&1");
  const std::string said = read_text_file(out);
  // Where systemd-analyze cannot work at all (no /run, say), it says so about itself.
  if (verified != 0 && said.find("coilrunner-scores") == std::string::npos)
    GTEST_SKIP() << "systemd-analyze verify does not work here: " << said;
  EXPECT_EQ(verified, 0) << said;
  EXPECT_EQ(said, "");

  // Exposure 0.0 (all shut) to 10.0 (nothing); the unit as written rates about 1.2.
  const std::string security = temp_path("systemd-security.txt");
  EXPECT_EQ(run_command("systemd-analyze security --offline=yes --threshold=20 " +
                        shell_quoted(copy) + " >" + security + " 2>&1"),
            0)
      << read_text_file(security);
}
#endif

// Under an X server: both windows, the title's and, after a key, the game's, carry the class
// of the desktop entry and the emblem as their icon.
TEST(Install, BothWindowsCarryTheClassAndTheIconUnderX) {
  for (const char* tool : {"Xvfb", "xprop", "xdotool"})
    if (tool_missing(tool)) GTEST_SKIP() << tool << " is missing";
  Installed p("window-class");
  ASSERT_EQ(p.status, 0);
  const std::string out = temp_path("window-class.txt");
  const std::string script = temp_path("window-class.sh");
  write_text_file(script, R"sh(set -u
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>/dev/null &
server=$!
player=
watcher=
trap 'kill $player $watcher $server 2>/dev/null; wait 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$dir/display")
xev -root -event substructure >"$dir/events" 2>/dev/null &
watcher=$!
window() {  # the window of class coilrunner; a sanitizer build on a busy machine is slow to show it
  for _ in $(seq 600); do
    w=$(xdotool search --class '^coilrunner$' 2>/dev/null | head -n 1)
    [ -n "$w" ] && { echo "$w"; return; }
    sleep 0.05
  done
}
# The window once it has settled (SDL may make it anew for its renderer, and sets the icon just
# after making it): its id, its class and its icon's size.
settled() {
  for _ in $(seq 50); do
    w=$(window)
    [ -n "$w" ] || return
    sleep 0.3
    if c=$(xprop -id "$w" WM_CLASS 2>/dev/null) && i=$(xprop -id "$w" _NET_WM_ICON 2>/dev/null); then
      echo "$w"
      echo "$c"
      echo "$i" | grep -o 'Icon ([0-9]* x [0-9]*)' | head -n 1
      return
    fi
  done
}
SDL_AUDIODRIVER=dummy "$1" --mute --scale 1 >/dev/null 2>&1 &
player=$!
title=$(settled)
[ -n "$title" ] || exit 3
echo "$title" | tail -n +2
first=$(echo "$title" | head -n 1)
# A key, until the title takes it and hands over to the game.
for _ in $(seq 100); do
  xdotool windowfocus --sync "$first" key x 2>/dev/null
  sleep 0.1
  [ "$(cat /proc/$player/comm 2>/dev/null)" = game ] && break
done
# The title's window goes with the title; the game's may come back under the same id.
gone="^DestroyNotify event.*window $(printf '0x%x' "$first"),"
for _ in $(seq 200); do tr -d '\n' <"$dir/events" | sed 's/DestroyNotify/\n&/g' | grep -q "$gone" && break; sleep 0.05; done
game=$(settled)
[ -n "$game" ] || exit 4
echo "$game" | tail -n +2
)sh");
  ASSERT_EQ(run_command("bash " + script + " " + shell_quoted(p.launcher()) + " >" + out), 0)
      << read_text_file(out);
  const std::string one_window =
      "WM_CLASS(STRING) = \"coilrunner\", \"coilrunner\"\n"
      "Icon (64 x 64)\n";
  EXPECT_EQ(read_text_file(out), one_window + one_window);
}

}  // namespace
