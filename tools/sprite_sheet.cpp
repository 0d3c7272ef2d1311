// SPDX-License-Identifier: MIT
// sprite_sheet OUT.png: every serpent and frog picture of both colour sets, each set shown in
// both palettes, enlarged with a pixel grid (brighter lines at byte boundaries) and labelled
// with the entry numbers of player_sprites, enemy_sprites and frog_sprites and with the
// frames of the frog's slides. Under each panel a few serpents and frogs are drawn into the
// emulated screen with the game's own sprite operations and shown at 1x and 2x.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/art/frog_art.h"
#include "core/game/serpents/serpent_art.h"
#include "core/pc/display.h"
#include "core/services/services.h"
#include "frontends/headless/headless_machine.h"
#include "run/font_file.h"
#include "run/pictures.h"

namespace {

constexpr int ZOOM = 4;
constexpr std::uint32_t BACKGROUND = 0x1C1C24;
constexpr std::uint32_t PIXEL_GRID = 0x202020;
constexpr std::uint32_t BYTE_GRID = 0x505050;
constexpr std::uint32_t LABEL = 0xB0B0B0;
constexpr std::uint32_t TITLE = 0xFFFFFF;

struct Canvas {
  int width, height;
  std::vector<std::uint32_t> px;
  Canvas(int w, int h) : width(w), height(h), px(std::size_t(w) * std::size_t(h), BACKGROUND) {}
  void set(int x, int y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < width && y < height)
      px[std::size_t(y) * std::size_t(width) + std::size_t(x)] = c;
  }
};

struct Sheet {
  Canvas& canvas;
  const Font& font;

  void text(int x, int y, const std::string& s, std::uint32_t colour) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto& glyph = font.glyphs[static_cast<unsigned char>(s[i])];
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
          if (glyph[r] & (0x80 >> c)) canvas.set(x + int(i) * 8 + c, y + r, colour);
    }
  }

  // The sprite enlarged, every pixel a ZOOM x ZOOM block with a grid line on its top and left.
  // Returns the width drawn.
  int sprite(int x, int y, Sprite s, int palette) {
    const int rows = s[0], width = s[1] * 4;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < width; ++c) {
        const std::uint32_t colour = PALETTE_RGB[palette][sprite_pixel(s, r, c)];
        for (int dy = 0; dy < ZOOM; ++dy)
          for (int dx = 0; dx < ZOOM; ++dx) {
            std::uint32_t v = colour;
            if (dx == 0) v = c % 4 == 0 ? BYTE_GRID : PIXEL_GRID;
            if (dy == 0 && dx != 0) v = PIXEL_GRID;
            canvas.set(x + c * ZOOM + dx, y + r * ZOOM + dy, v);
          }
      }
    for (int r = 0; r <= rows * ZOOM; ++r) canvas.set(x + width * ZOOM, y + r, BYTE_GRID);
    for (int c = 0; c <= width * ZOOM; ++c) canvas.set(x + c, y + rows * ZOOM, BYTE_GRID);
    return width * ZOOM + 1;
  }

  // A row of labelled sprites; returns the height used.
  int row(int x, int y, const std::string& title,
          const std::vector<std::pair<std::string, Sprite>>& items, int palette) {
    text(x, y, title, LABEL);
    int cx = x, tallest = 0;
    for (const auto& [label, s] : items) {
      text(cx, y + 12, label, LABEL);
      const int w = sprite(cx, y + 22, s, palette);
      const int min_w = int(label.size()) * 8;
      cx += (w > min_w ? w : min_w) + 10;
      if (s[0] * ZOOM > tallest) tallest = s[0] * ZOOM;
    }
    return 22 + tallest + 14;
  }

  // A region of the emulated screen at the given scale.
  void screen(int x, int y, const Machine& m, int palette, int left, int top, int w, int h,
              int scale) {
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) {
        const std::uint32_t colour = PALETTE_RGB[palette][pixel_at(m.screen(), left + c, top + r)];
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx)
            canvas.set(x + c * scale + dx, y + r * scale + dy, colour);
      }
  }
};

// --- A few serpents on the emulated screen, drawn as the game draws them ---

struct Step {
  int x, y;          // screen pixel of the head
  std::uint8_t dir;  // direction letter
};

// The head's path in 2-pixel steps: a start and a list of (direction, steps).
std::vector<Step> walk(int x, int y, std::uint8_t dir,
                       const std::vector<std::pair<std::uint8_t, int>>& moves) {
  std::vector<Step> path{{x, y, dir}};
  for (const auto& [d, n] : moves)
    for (int i = 0; i < n; ++i) {
      if (d == 'k') x -= 2;
      if (d == 'l') x += 2;
      if (d == 'a') y -= 2;
      if (d == 'z') y += 2;
      path.push_back({x, y, d});
    }
  return path;
}

// The sprite anchor of a head or segment at that step.
std::uint16_t anchor(const Step& s) {
  const std::uint16_t base = screen_offset(s.x, s.y);
  if (s.dir == 'l') return std::uint16_t(base - 1);
  if (s.dir == 'z') return std::uint16_t(base - 80);
  return base;
}

// Index of the picture within each group of six entries: up, down, then the four lying ones
// in the order the table lists them.
int entry_in_group(bool player, bool head, const Step& s) {
  const bool shifted = (s.x & 2) != 0;
  if (s.dir == 'a') return 0;
  if (s.dir == 'z') return 1;
  if (player && head) return s.dir == 'k' ? (shifted ? 2 : 4) : (shifted ? 5 : 3);
  if (player) return s.dir == 'k' ? (shifted ? 4 : 2) : (shifted ? 5 : 3);
  return s.dir == 'k' ? (shifted ? 2 : 3) : (shifted ? 5 : 4);
}

void draw_segment(Machine& m, Sprite sprite, const Step& s, bool head) {
  const bool shifted = (s.x & 2) != 0;
  if (!head && s.dir == 'k' && shifted)
    blit_or_first(m, sprite, anchor(s));
  else if (!head && s.dir == 'l' && !shifted)
    blit_or_last(m, sprite, anchor(s));
  else
    blit_copy(m, sprite, anchor(s));
}

// enemy_body: 0 for the player kind, 6 hollow or 12 solid for the enemies.
void draw_snake(Machine& m, const SerpentSpriteSet& set, const std::vector<Step>& path, int length,
                bool player, int enemy_body, bool egg) {
  const int last = int(path.size()) - 1;
  const auto pick = [&](int first, bool head, const Step& s) {
    return player ? set.player[std::size_t(first + entry_in_group(true, head, s))]
                  : set.enemy[std::size_t(first + entry_in_group(false, head, s))];
  };
  draw_segment(m, pick(0, true, path[std::size_t(last)]), path[std::size_t(last)], true);
  for (int k = 1; k < length; ++k) {
    const int i = last - 4 * k;
    if (i < 0) break;
    const Step& s = path[std::size_t(i)];
    const bool tail = k == length - 1;
    const int first = tail && egg ? (player ? 12 : 18) : (player ? 6 : enemy_body);
    draw_segment(m, pick(first, false, s), s, false);
  }
}

// Corridors of cells 24 x 16, walls in colour 2 as the maze draws them.
void wall_box(Machine& m, int col0, int row0, int cols, int rows) {
  for (int c = 24 * col0 + 3; c <= 24 * (col0 + cols) + 4; ++c)
    for (int y :
         {16 * row0 + 21, 16 * row0 + 22, 16 * (row0 + rows) + 21, 16 * (row0 + rows) + 22}) {
      std::uint8_t& b = m.vram(screen_offset(c, y));
      b = std::uint8_t(b | (0x80 >> (2 * (c % 4))));
    }
  for (int y = 16 * row0 + 21; y <= 16 * (row0 + rows) + 22; ++y)
    for (int c : {24 * col0 + 3, 24 * col0 + 4, 24 * (col0 + cols) + 3, 24 * (col0 + cols) + 4}) {
      std::uint8_t& b = m.vram(screen_offset(c, y));
      b = std::uint8_t(b | (0x80 >> (2 * (c % 4))));
    }
}

// Head pixel of a serpent at cell (col, row) with offsets (x, y) inside it.
int px(int col, int x) { return 4 + 24 * col + x; }
int py(int row, int y) { return 22 + 16 * row + y; }

void scene(Machine& m, int set_index) {
  m.clear_screen();
  const SerpentSpriteSet& set = SERPENT_SETS[std::size_t(set_index)];
  wall_box(m, 0, 0, 13, 4);
  // Player with an egg, along the top corridor and down; turns are made at the junctions.
  draw_snake(m, set, walk(px(6, 8), py(0, 4), 'k', {{'k', 36}, {'z', 10}}), 6, true, 0, true);
  // Player without one going right, plain phase; another turning up, shifted on the way.
  draw_snake(m, set, walk(px(0, 10), py(3, 4), 'l', {{'l', 25}}), 5, true, 0, false);
  draw_snake(m, set, walk(px(10, 10), py(3, 4), 'l', {{'l', 12}, {'a', 14}}), 6, true, 0, false);
  // Enemies: hollow going right (shifted), solid going left (shifted), solid with an egg
  // turning down, hollow with an egg going up.
  draw_snake(m, set, walk(px(4, 10), py(1, 4), 'l', {{'l', 22}}), 5, false, 6, false);
  draw_snake(m, set, walk(px(10, 8), py(2, 4), 'k', {{'k', 25}}), 5, false, 12, false);
  draw_snake(m, set, walk(px(11, 8), py(0, 4), 'k', {{'k', 12}, {'z', 12}}), 4, false, 12, true);
  draw_snake(m, set, walk(px(12, 8), py(2, 12), 'a', {{'a', 20}}), 5, false, 6, true);
  // Frogs resting in cells of the bottom corridor.
  const auto& frogs = set_index ? FROG_SET_B : FROG_SET_A;
  for (int i = 0; i < 4; ++i)
    blit_copy(m, frogs[std::size_t(i)].data(), screen_offset(24 * (4 + i) + 8, 16 * 3 + 24));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sprite_sheet OUT.png\n");
    return 2;
  }
  std::string error;
  const std::string font_path = find_console_font();
  std::optional<Font> font = font_path.empty() ? std::nullopt : load_font(font_path, error);
  if (!font) {
    std::fprintf(stderr, "%s\n", missing_font_message().c_str());
    return 1;
  }
  HeadlessMachine machine({}, std::nullopt, false);

  constexpr int PANEL_W = 1320, PANEL_H = 700, MARGIN = 16;
  Canvas canvas(2 * PANEL_W + MARGIN, 2 * PANEL_H + MARGIN);
  Sheet sheet{canvas, *font};

  const char* const set_names[2] = {"A", "B"};
  for (int set = 0; set < 2; ++set)
    for (int palette = 0; palette < 2; ++palette) {
      const int x0 = MARGIN + palette * PANEL_W, y0 = MARGIN + set * PANEL_H;
      int y = y0;
      sheet.text(x0, y,
                 std::string("Set ") + set_names[set] + " in palette " + std::to_string(palette) +
                     (set == palette ? " (its own)" : " (for comparison)"),
                 TITLE);
      y += 18;

      const SerpentSpriteSet& s = SERPENT_SETS[std::size_t(set)];
      std::vector<std::pair<std::string, Sprite>> items;
      for (std::size_t i = 0; i < s.player.size(); ++i)
        items.emplace_back(std::to_string(i), s.player[i]);
      y += sheet.row(x0, y, "player_sprites: heads 0-5, bodies 6-11, egg tails 12-17", items,
                     palette);
      items.clear();
      for (std::size_t i = 0; i < s.enemy.size(); ++i)
        items.emplace_back(std::to_string(i), s.enemy[i]);
      y += sheet.row(x0, y, "enemy_sprites: heads 0-5, hollow 6-11, solid 12-17, egg tails 18-23",
                     items, palette);

      const auto& resting = set ? FROG_SET_B : FROG_SET_A;
      const char* const facing[4] = {"up", "down", "left", "right"};
      const auto slide = [&](bool come_in, bool upright) {
        std::vector<std::pair<std::string, Sprite>> frames;
        for (std::uint8_t dir : FROG_DIRS) {
          if (frog_upright(dir) != upright) continue;
          for (int f = 0; f < frog_slide_frames(dir); ++f)
            frames.emplace_back(
                facing[dir == 'a'   ? 0
                       : dir == 'z' ? 1
                       : dir == 'k' ? 2
                                    : 3] +
                    std::to_string(f),
                come_in ? frog_come_in_frame(set, dir, f) : frog_go_out_frame(set, dir, f));
        }
        return frames;
      };
      items.clear();
      for (int i = 0; i < 4; ++i) items.emplace_back(facing[i], resting[std::size_t(i)].data());
      for (const auto& f : slide(true, true)) items.push_back(f);
      y += sheet.row(x0, y, "frog_sprites 0-3 (up, down, left, right), then coming in upright",
                     items, palette);
      y += sheet.row(x0, y, "coming in sideways", slide(true, false), palette);
      y += sheet.row(x0, y, "going out upright", slide(false, true), palette);
      y += sheet.row(x0, y, "going out sideways", slide(false, false), palette);

      scene(machine, set);
      sheet.text(x0, y, "on the screen, 1x and 2x", LABEL);
      y += 12;
      sheet.screen(x0, y, machine, palette, 0, 18, 320, 74, 1);
      sheet.screen(x0 + 340, y, machine, palette, 0, 18, 320, 74, 2);
    }

  if (!write_png(argv[1], canvas.width, canvas.height, canvas.px.data())) {
    std::fprintf(stderr, "sprite_sheet: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
