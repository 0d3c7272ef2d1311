// SPDX-License-Identifier: MIT
// Plans the key script of a played game for the golden runs: one that turns, eats enemy
// eggs, bites enemies, loses serpents and clears maze after maze, each with its walk home,
// through all twenty mazes into the first again; there a few command keys follow (colours,
// speed, sound).
//
//   find_winning_keys [--seed N] [--levels N] [--out FILE] [--budget SECONDS]
//
// Defaults: seed 1, 20 levels, played.keys, 3000 s of emulated time at most. The game runs
// in this process on a machine whose whole state can be saved and put back between ticks.
// Before every fourth tick the planner weighs candidate key sequences for the next two
// seconds or so (the best sequence so far, variations of it and fresh random ones) by playing
// each of them out from the saved state, takes the first key of the best, and moves on. It
// scores points, kills and eaten eggs, shuns losing a serpent until the first maze has had
// its bites, kills and an egg, then seeks one loss there. Runs are deterministic, so the best
// sequence found is one that really happens. Each key goes into the script just after the end
// of the tick before the one that reads it. At the end the script is replayed through the
// ordinary headless machine, as the game program would run it, and must come out the same.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/game/game.h"
#include "core/pc/key_script.h"
#include "frontends/headless/headless_machine.h"
#include "run/font_file.h"

namespace {

constexpr std::array<std::uint8_t, 5> ACTIONS = {0, 'a', 'z', 'k', 'l'};  // 0: no key
constexpr int TICKS_PER_DECISION = 4;
constexpr int HORIZON = 48;  // decisions looked ahead
constexpr int MUTANTS = 20;
constexpr int FRESH = 12;
constexpr double SECONDS_AFTER_LEVEL = 4.0;  // of the next maze, kept in the run

// Command keys typed in the next maze: the other colours, slower, faster again, sound off.
struct Command {
  double after_s;
  char key;
};
constexpr std::array<Command, 4> COMMANDS = {{{1.0, 'p'}, {1.5, '-'}, {2.0, '+'}, {2.5, 's'}}};

// The machine of the planner: no key script, nothing but the clock moves on by itself.
class PlanMachine : public Machine {
 public:
  void set_clock(std::uint64_t now) {
    now_ = now;
    next_event_ = std::numeric_limits<std::uint64_t>::max();
  }

 protected:
  void on_event() override { next_event_ = std::numeric_limits<std::uint64_t>::max(); }
  void wait_for_key() override { throw RunEnded{1}; }  // a normal tick never waits
};

// Everything that a tick reads or writes.
struct Snapshot {
  GameTables tables;
  std::array<std::uint8_t, SCREEN_BYTES> screen{};
  int palette = 0;
  std::uint8_t cursor_row = 0, cursor_col = 0;
  std::uint64_t now = 0;
};

void save(const Game& g, const PlanMachine& m, Snapshot& s) {
  s.tables = g.tables();
  s.screen = m.screen();
  s.palette = m.palette();
  s.cursor_row = m.cursor_row;
  s.cursor_col = m.cursor_col;
  s.now = m.now_ns();
}

void load(Game& g, PlanMachine& m, const Snapshot& s) {
  while (m.key_waiting()) m.read_key();
  g.tables() = s.tables;
  for (unsigned i = 0; i < SCREEN_BYTES; ++i) m.vram(i) = s.screen[i];
  m.set_palette(s.palette);
  m.cursor_row = s.cursor_row;
  m.cursor_col = s.cursor_col;
  m.set_clock(s.now);
}

long score_of(const Game& g) {
  return long(g.state.score_ten_thousands) * 10000L + g.state.score_units;
}

bool normal_tick_next(const Game& g) {
  return g.serpents.serpent_alive[0] != 0 && g.state.live_enemy_count != 0;
}

bool player_in_trouble(const Game& g) {
  return g.serpents.serpent_alive[0] == 0 || g.serpents.serpent_dying[0] != 0;
}

// What has happened so far in the committed game.
struct Progress {
  int bites = 0;
  int kills = 0;
  int eggs_eaten = 0;
  int losses = 0;
  int turns = 0;
};

// Events of one tick, from the state before and after it.
struct TickEvents {
  int bites = 0, kills = 0, eggs_eaten = 0;
  long points = 0;
};

struct Before {
  long score;
  std::array<std::int16_t, 7> alive, length, dying, egg;
};

Before before_tick(const Game& g) {
  Before b{score_of(g), {}, {}, {}, {}};
  for (int s = 0; s < 7; ++s) {
    b.alive[std::size_t(s)] = g.serpents.serpent_alive[std::size_t(s)];
    b.length[std::size_t(s)] = g.serpents.serpent_length[std::size_t(s)];
    b.dying[std::size_t(s)] = g.serpents.serpent_dying[std::size_t(s)];
    b.egg[std::size_t(s)] = g.eggs.egg_present[std::size_t(s)];
  }
  return b;
}

TickEvents events_of(const Before& b, const Game& g) {
  TickEvents e;
  e.points = score_of(g) - b.score;
  for (std::size_t s = 3; s <= 5; ++s) {
    if (b.alive[s] && !g.serpents.serpent_alive[s]) ++e.kills;
    // A body bite takes the tail of a live enemy and scores; laying an egg does not score.
    if (b.alive[s] && !b.dying[s] && g.serpents.serpent_length[s] < b.length[s] && e.points > 0)
      ++e.bites;
    if (b.alive[s] && !b.dying[s] && g.serpents.serpent_dying[s] && e.points > 0) ++e.bites;
    // An egg the player's head ate has shown one of its five splat frames by the end of the
    // tick; one the frog ate, one of six.
    if (b.egg[s] && !g.eggs.egg_present[s] && g.eggs.enemy_splat_egg == s &&
        g.eggs.enemy_splat_frames == 4)
      ++e.eggs_eaten;
  }
  return e;
}

// Maze distance in cells from (row, col) to the nearest cell marked in `goal`.
int maze_distance(Game& g, int row, int col, const std::array<bool, MAZE_CELLS>& goal) {
  if (row < 0 || row >= MAZE_ROWS || col < 0 || col >= MAZE_COLS) return 30;
  std::array<int, MAZE_CELLS> dist;
  dist.fill(-1);
  std::array<int, MAZE_CELLS> queue{};
  int head = 0, tail = 0;
  queue[std::size_t(tail++)] = row * MAZE_COLS + col;
  dist[std::size_t(row * MAZE_COLS + col)] = 0;
  while (head < tail) {
    int c = queue[std::size_t(head++)];
    if (goal[std::size_t(c)]) return dist[std::size_t(c)];
    int r = c / MAZE_COLS, k = c % MAZE_COLS;
    const CellWalls& w = cell_walls[maze_cell(g, r, k) & 15];
    const int next[4][3] = {
        {w.left, r, k - 1}, {w.right, r, k + 1}, {w.up, r - 1, k}, {w.down, r + 1, k}};
    for (const auto& n : next) {
      if (n[0] || n[1] < 0 || n[1] >= MAZE_ROWS || n[2] < 0 || n[2] >= MAZE_COLS) continue;
      int id = n[1] * MAZE_COLS + n[2];
      if (dist[std::size_t(id)] >= 0) continue;
      dist[std::size_t(id)] = dist[std::size_t(c)] + 1;
      queue[std::size_t(tail++)] = id;
    }
  }
  return 30;
}

// How promising a position is: near an enemy's body, nearer still to an enemy egg.
double position_value(Game& g, const Progress& p) {
  std::array<bool, MAZE_CELLS> bodies{}, eggs{};
  bool any_body = false, any_egg = false;
  const SerpentTable& t = g.serpents;
  for (int s = 3; s <= 5; ++s) {
    if (!t.serpent_alive[std::size_t(s)] || t.serpent_dying[std::size_t(s)]) continue;
    for (int k = 1; k < t.serpent_length[std::size_t(s)]; ++k) {
      int code =
          t.ring_cell[std::size_t(s)][std::size_t(ring_entry(t.serpent_head[std::size_t(s)], k))];
      if (code <= 99) continue;
      int r = cell_code_row(code), c = cell_code_column(code);
      if (r < MAZE_ROWS && c < MAZE_COLS) bodies[std::size_t(r * MAZE_COLS + c)] = any_body = true;
    }
    if (g.eggs.egg_present[std::size_t(s)]) {
      int code = g.eggs.egg_cell[std::size_t(s)];
      int r = cell_code_row(code), c = cell_code_column(code);
      if (r >= 0 && r < MAZE_ROWS && c >= 0 && c < MAZE_COLS)
        eggs[std::size_t(r * MAZE_COLS + c)] = any_egg = true;
    }
  }
  double v = 0;
  int row = t.serpent_row[0], col = t.serpent_col[0];
  if (any_body) v -= 40.0 * maze_distance(g, row, col, bodies);
  if (any_egg) v -= (p.eggs_eaten ? 20.0 : 120.0) * maze_distance(g, row, col, eggs);
  v += 30.0 * t.serpent_length[0];
  return v;
}

using Plan = std::vector<std::uint8_t>;  // indices into ACTIONS

struct Planner {
  PlanMachine m;
  Game g{m};
  std::mt19937 rng;
  Progress progress;
  std::string script;
  std::uint16_t seed;

  explicit Planner(std::uint16_t s, const Font& font) : rng(s), seed(s) {
    m.set_font(font);
    m.set_tick_base(s);
  }

  // The start-up of the game program, then the walk-in of the first game.
  void start() {
    while (key_waiting(g.m)) read_key(g.m);
    g.state.sound_on = 1;
    g.state.first_start = 1;
    g.state.attract_interrupted = 0;
    g.state.attract_mode = 0;
    start_game(g);
  }

  bool wants_loss() const {
    return progress.losses == 0 && progress.kills >= 2 && progress.eggs_eaten > 0;
  }

  // One decision's worth of ticks with `action`; events go into `ev`. Returns false when
  // the stretch ended early (the level is cleared, or the player's serpent is in trouble).
  bool play(std::uint8_t action, TickEvents& ev, std::string* keys) {
    for (int k = 0; k < TICKS_PER_DECISION; ++k) {
      if (g.state.live_enemy_count == 0 || player_in_trouble(g)) return false;
      if (k == 0 && action != 0 && normal_tick_next(g)) {
        if (keys) *keys += format_seconds(m.now_ns() + 1) + " " + char(ACTIONS[action]) + "\n";
        m.push_key(ACTIONS[action]);
      }
      Before b = before_tick(g);
      game_tick(g);
      TickEvents e = events_of(b, g);
      ev.bites += e.bites;
      ev.kills += e.kills;
      ev.eggs_eaten += e.eggs_eaten;
      ev.points += e.points;
    }
    return true;
  }

  double evaluate(const Snapshot& root, const Plan& plan) {
    load(g, m, root);
    double value = 0, weight = 1.0;
    Progress p = progress;
    for (std::uint8_t a : plan) {
      TickEvents ev;
      bool going = play(a, ev, nullptr);
      value += weight * (double(ev.points) + 3000.0 * ev.kills +
                         (p.eggs_eaten == 0 ? 2500.0 : 300.0) * ev.eggs_eaten);
      p.kills += ev.kills;
      p.eggs_eaten += ev.eggs_eaten;
      if (!going) {
        // Once the rest is done, a serpent is to be lost before the last enemy goes.
        if (g.state.live_enemy_count == 0) return value + (wants_loss() ? -10000.0 : 20000.0);
        return value + (wants_loss() ? 25000.0 : -30000.0);
      }
      weight *= 0.985;
    }
    return value + position_value(g, p);
  }

  std::uint8_t random_action() {
    std::uniform_int_distribution<int> d(0, 9);
    int r = d(rng);
    return std::uint8_t(r < 6 ? 0 : r - 5);
  }

  Plan random_plan() {
    Plan p(HORIZON);
    for (auto& a : p) a = random_action();
    return p;
  }

  Plan mutate(const Plan& base) {
    Plan p = base;
    std::uniform_int_distribution<int> count(1, 3), at(0, HORIZON - 1);
    for (int n = count(rng); n > 0; --n) p[std::size_t(at(rng))] = random_action();
    return p;
  }

  Plan best;
  std::uint8_t last_dir = 0;
  int decisions = 0;

  // Plans until no enemy is left, or until `budget_s` of emulated time has passed or the
  // last serpent is going (false).
  bool clear_level(double budget_s) {
    Snapshot root;
    while (g.state.live_enemy_count != 0) {
      if (double(m.now_ns()) / 1e9 > budget_s) return false;
      if (g.state.serpents_left <= 1 && g.serpents.serpent_alive[0] == 0) return false;
      save(g, m, root);
      std::uint8_t action = 0;
      if (normal_tick_next(g) && !player_in_trouble(g)) {
        double best_value = evaluate(root, best);
        std::vector<Plan> candidates;
        for (int i = 0; i < MUTANTS; ++i) candidates.push_back(mutate(best));
        for (int i = 0; i < FRESH; ++i) candidates.push_back(random_plan());
        for (const Plan& c : candidates) {
          double v = evaluate(root, c);
          if (v > best_value) {
            best_value = v;
            best = c;
          }
        }
        action = best.front();
        load(g, m, root);
      }
      // Commit the first decision of the best plan and shift it on.
      TickEvents ev;
      bool dying_before = player_in_trouble(g);
      int left_before = g.state.serpents_left;
      if (dying_before) {
        game_tick(g);  // dying, or the loss of a serpent with its walks
      } else {
        play(action, ev, &script);
      }
      best.erase(best.begin());
      best.push_back(random_action());
      progress.bites += ev.bites;
      progress.kills += ev.kills;
      progress.eggs_eaten += ev.eggs_eaten;
      if (g.state.serpents_left < left_before) ++progress.losses;
      if (g.serpents.serpent_dir[0] != last_dir) ++progress.turns;
      last_dir = g.serpents.serpent_dir[0];
      if (++decisions % 100 == 0 || ev.bites || ev.kills || ev.eggs_eaten ||
          g.state.serpents_left < left_before)
        std::fprintf(stderr,
                     "t %7.2f  score %5ld  bites %d  kills %d  eggs %d  losses %d  enemies %d  "
                     "lengths %d/%d %d %d\n",
                     double(m.now_ns()) / 1e9, score_of(g), progress.bites, progress.kills,
                     progress.eggs_eaten, progress.losses, g.state.live_enemy_count,
                     g.serpents.serpent_length[0], g.serpents.serpent_length[3],
                     g.serpents.serpent_length[4], g.serpents.serpent_length[5]);
    }
    return true;
  }

  // Plans until `levels` levels are cleared or `budget_s` of emulated time has passed; true
  // on success.
  bool run(double budget_s, int levels) {
    start();
    best = random_plan();
    last_dir = g.serpents.serpent_dir[0];
    for (int cleared = 0; cleared < levels; ++cleared) {
      if (cleared > 0) {
        game_tick(g);  // the end of the level: the walk home and the next maze
        std::fprintf(stderr, "level %d cleared at %.2f s\n", cleared, double(m.now_ns()) / 1e9);
      }
      if (!clear_level(budget_s)) return false;
    }
    if (progress.bites == 0 || progress.eggs_eaten == 0 || progress.losses == 0 ||
        progress.turns == 0) {
      std::fprintf(stderr, "find_winning_keys: the mazes were cleared without %s\n",
                   progress.bites == 0        ? "a bite"
                   : progress.eggs_eaten == 0 ? "an egg eaten"
                   : progress.losses == 0     ? "a lost serpent"
                                              : "a turn");
      return false;
    }
    // The end of the level, then a few seconds of the next maze with a few command keys
    // and no steering.
    game_tick(g);
    const std::uint64_t since = m.now_ns();
    std::size_t next = 0;
    while (m.now_ns() < since + std::uint64_t(SECONDS_AFTER_LEVEL * 1e9)) {
      if (next < COMMANDS.size() &&
          m.now_ns() >= since + std::uint64_t(COMMANDS[next].after_s * 1e9) &&
          normal_tick_next(g)) {
        script += format_seconds(m.now_ns() + 1) + " " + COMMANDS[next].key + "\n";
        m.push_key(std::uint8_t(COMMANDS[next].key));
        ++next;
      }
      game_tick(g);
    }
    return true;
  }
};

// Replays the script through the headless machine and the game's own entry, as the game
// program does, and tells whether it ends as the plan did.
bool replay_matches(const std::string& text, const Font& font, std::uint64_t end_ns,
                    const Game& planned) {
  std::string error;
  auto script = parse_key_script(text, error);
  if (!script) {
    std::fprintf(stderr, "find_winning_keys: bad script: %s\n", error.c_str());
    return false;
  }
  HeadlessMachine m(std::move(script->keys), end_ns, false);
  m.set_font(font);
  m.set_tick_base(*script->seed);
  Game g(m);
  try {
    game_main(g);
  } catch (const RunEnded&) {
  }
  // The replay is stopped inside the tick after the last planned one.
  bool same = g.ticks == planned.ticks + 1 && score_of(g) == score_of(planned) &&
              g.state.level_number == planned.state.level_number &&
              g.state.serpents_left == planned.state.serpents_left;
  if (!same)
    std::fprintf(
        stderr,
        "find_winning_keys: the replay parts from the plan: ticks %llu/%llu, score %ld/%ld\n",
        static_cast<unsigned long long>(g.ticks), static_cast<unsigned long long>(planned.ticks),
        score_of(g), score_of(planned));
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  int seed = 1, levels = 20;
  double budget = 3000;
  std::string out = "played.keys";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--seed" && i + 1 < argc) {
      seed = std::atoi(argv[++i]);
    } else if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--levels" && i + 1 < argc) {
      levels = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--budget" && i + 1 < argc) {
      budget = std::atof(argv[++i]);
    } else {
      std::fprintf(
          stderr,
          "usage: find_winning_keys [--seed N] [--levels N] [--out FILE] [--budget SECONDS]\n");
      return 2;
    }
  }
  std::string error;
  auto font = load_font(find_console_font(), error);
  if (!font) {
    std::fprintf(stderr, "find_winning_keys: %s\n", error.c_str());
    return 1;
  }

  auto planner = std::make_unique<Planner>(std::uint16_t(seed), *font);
  if (!planner->run(budget, levels)) {
    std::fprintf(stderr,
                 "find_winning_keys: no winning keys found with seed %d; try another seed\n", seed);
    return 1;
  }
  // The replay stops where the plan stopped, one microsecond after its last tick.
  std::uint64_t end_ns = planner->m.now_ns() + 1000;
  std::string text = "# Coilrunner game key script: a played game that clears " +
                     std::to_string(levels) + (levels == 1 ? " maze" : " mazes") +
                     " and goes on into the next\n";
  text += "# made by find_winning_keys; replay with: game --headless --keys FILE\n";
  text += "# seed " + std::to_string(seed) + "\n";
  text += planner->script;
  text += "# end " + format_seconds(end_ns) + "\n";
  if (!replay_matches(text, *font, end_ns, planner->g)) return 1;
  std::ofstream f(out, std::ios::binary);
  f << text;
  if (!f) {
    std::fprintf(stderr, "find_winning_keys: cannot write %s\n", out.c_str());
    return 1;
  }
  std::fprintf(stderr,
               "find_winning_keys: %s: bites %d, kills %d, eggs eaten %d, serpents lost %d, ends "
               "at %.2f s\n",
               out.c_str(), planner->progress.bites, planner->progress.kills,
               planner->progress.eggs_eaten, planner->progress.losses, double(end_ns) / 1e9);
  return 0;
}
