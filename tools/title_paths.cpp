// SPDX-License-Identifier: MIT
// Draws the title serpents' paths as a picture, for designing them: every step of each path
// is shown as the 8 x 5 body of a segment, on an 8-pixel grid, three times the screen's size.
// Prints each path's legs and steps against four times the length its serpent grows to on it
// (the grown body covers the loop when the two are about equal), and says when a path does not
// close, has a sideways leg of an odd number of steps, or comes back over a place it has already
// crawled (where the trailing margins of one pass would cut into the other).
//
//   title_paths OUT.png                 the paths as they are
//   title_paths OUT.png 5="u12 r8 ..."  with serpent 5's path replaced, to try a design
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <set>
#include <utility>

#include "core/title/title_paths.h"
#include "frontends/headless/headless_machine.h"
#include "run/pictures.h"

namespace {

constexpr int SCALE = 3;
constexpr std::uint32_t GRID = 0x202020, BODY = 0xAA0000, START = 0xAA5500;

// Runtime twin of title_path(), for designs given on the command line.
bool parse_path(const std::string& text, TitlePath& p) {
  p = TitlePath{};
  int n = 0;
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == ' ') {
      ++i;
      continue;
    }
    if ((c != 'u' && c != 'd' && c != 'l' && c != 'r') || n == TITLE_PATH_LEGS) return false;
    std::size_t end = i + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == i + 1) return false;
    p.dir[n] = c;
    p.steps[n++] = std::int16_t(std::atoi(text.substr(i + 1, end - i - 1).c_str()));
    i = end;
  }
  p.legs = std::int16_t(n);
  return n > 0;
}

// The length serpent i grows to on `path`, by the title's own growth rules.
int grown_length(int i, const TitlePath& path) {
  HeadlessMachine m({}, std::nullopt, false);
  Title t(m);
  t.serpents.ts_path[std::size_t(i)] = &path;
  set_up_title_serpents(t);
  int steps = 0;
  for (int l = 0; l < path.legs; ++l) steps += path.steps[l];
  for (int k = 0; k < 60 * steps; ++k) advance_title_serpent(t, i);
  return t.serpents.ts_length[std::size_t(i)];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: title_paths OUT.png [N=\"LEGS\"]...\n");
    return 2;
  }
  std::array<TitlePath, TITLE_SERPENTS> paths = TITLE_PATHS;
  for (int a = 2; a < argc; ++a) {
    std::string arg = argv[a];
    int i = arg.size() > 2 && arg[1] == '=' ? arg[0] - '0' : -1;
    if (i < 0 || i >= TITLE_SERPENTS || !parse_path(arg.substr(2), paths[i])) {
      std::fprintf(stderr, "title_paths: bad path '%s' (want N=\"u6 r12 ...\", N 0..5)\n", argv[a]);
      return 2;
    }
  }

  std::vector<std::uint32_t> px(SCREEN_W * SCREEN_H, 0);
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x)
      if (x % 8 == 0 || y % 8 == 0) px[y * SCREEN_W + x] = GRID;
  auto body = [&](int bx, int by, std::uint32_t colour) {
    for (int y = by; y < by + 5; ++y)
      for (int x = bx; x < bx + 8; ++x)
        if (x >= 0 && x < SCREEN_W && y >= 0 && y < SCREEN_H) px[y * SCREEN_W + x] = colour;
  };

  for (int i = 0; i < TITLE_SERPENTS; ++i) {
    const TitlePath& p = paths[i];
    // Where the body stands before the first step, as the serpents' pictures place it.
    const int o = title_start_screen[i];
    const int first = p.dir[0];
    int x = ((o & 0x1FFF) % 80) * 4 + (first == 'r' ? 4 : 0);
    int y = 2 * ((o & 0x1FFF) / 80) + ((o & 0x2000) ? 1 : 0) + (first == 'd' ? 2 : 0);
    int steps = 0, dx = 0, dy = 0;
    std::string odd;
    std::set<std::pair<int, int>> crawled{{x, y}};
    int retraced = 0;
    for (int l = 0; l < p.legs; ++l) {
      const int d = p.dir[l];
      const int mx = d == 'r' ? 2 : d == 'l' ? -2 : 0;
      const int my = d == 'd' ? 2 : d == 'u' ? -2 : 0;
      if (mx && p.steps[l] % 2) odd += " " + std::to_string(l);
      for (int k = 0; k < p.steps[l]; ++k) {
        x += mx, y += my;
        body(x, y, BODY);
        if (!crawled.insert({x, y}).second) ++retraced;
      }
      steps += p.steps[l];
      dx += mx * p.steps[l] / 2, dy += my * p.steps[l] / 2;
    }
    body(x, y, START);
    const int grown = grown_length(i, p);
    // The last step comes back to the start, which is no retracing.
    if (!(dx || dy)) --retraced;
    std::printf("serpent %d: %2d legs, %3d steps, grows to %2d, 4 x that %3d%s%s", i, p.legs, steps,
                grown, 4 * grown, dx || dy ? ", DOES NOT CLOSE" : "",
                odd.empty() ? "" : (", odd sideways legs:" + odd).c_str());
    if (retraced > 0) std::printf(", %d steps come back over crawled places", retraced);
    std::printf("\n");
  }

  std::vector<std::uint32_t> big(SCREEN_W * SCALE * SCREEN_H * SCALE);
  for (int y = 0; y < SCREEN_H * SCALE; ++y)
    for (int x = 0; x < SCREEN_W * SCALE; ++x)
      big[y * SCREEN_W * SCALE + x] = px[(y / SCALE) * SCREEN_W + x / SCALE];
  if (!write_png(argv[1], SCREEN_W * SCALE, SCREEN_H * SCALE, big.data())) {
    std::fprintf(stderr, "title_paths: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
