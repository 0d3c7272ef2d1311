// SPDX-License-Identifier: MIT
// The libretro core's composition root: the retro_* entry points a libretro front end calls,
// put together from the run's own pieces (the game's body, the high-score file, the save
// state's form, the file rules) on the stepped machine. Built only into coilrunner_libretro.so.
#include <libretro.h>
#include <unistd.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/pc/display.h"
#include "core/pc/font.h"
#include "core/pc/key_script.h"
#include "core/pc/speaker.h"
#include "core/pc/trace_digest.h"
#include "core/pc/trace_writer.h"
#include "frontends/libretro/pad_initials.h"
#include "frontends/libretro/retro_input.h"
#include "frontends/stepped/arena.h"
#include "frontends/stepped/run_copy.h"
#include "frontends/stepped/stepped_machine.h"
#include "run/bodies.h"
#include "run/files.h"
#include "run/font_file.h"
#include "run/nettle_sha256.h"
#include "run/run_start.h"
#include "run/save_state.h"
#include "run/score_file.h"
#include "run/user_dirs.h"
#include "run/wav_writer.h"

namespace {

constexpr const char* FRAME_FIELD = "frame ";
constexpr const char* SCORES_NAME = "coilrunner-high-scores";

// The run's memory (docs/libretro.md, "States"): address space for hours of recording and the
// trace's buffers, and the program's stack.
constexpr std::size_t HEAP_BYTES = std::size_t(256) << 20;
constexpr std::size_t STACK_BYTES = std::size_t(1) << 20;

retro_environment_t environ_cb;
retro_video_refresh_t video_cb;
retro_audio_sample_batch_t audio_batch_cb;
retro_input_poll_t input_poll_cb;
retro_input_state_t input_state_cb;
retro_log_printf_t log_cb;

void log(retro_log_level level, const std::string& line) {
  if (log_cb)
    log_cb(level, "coilrunner: %s\n", line.c_str());
  else
    std::fprintf(stderr, "coilrunner: %s\n", line.c_str());
}

// What a run starts from: the keys it replays before the player takes over, its seed, and
// what the recording started from besides (the high-score table, as comment lines).
struct Start {
  std::vector<ScriptedKey> keys;
  std::uint16_t seed = 0;
  std::uint64_t play_on_ns = 0;
  std::vector<std::string> comments;
  std::optional<SaveState> save;  // content that is a save: checked where its replay ends
  std::string save_path;
  bool title = false;  // the title runs first, and starts the game
  // A save or a state names the table its run started from; none named is a fresh one.
  bool names_table = false;
  // The screen the title left, which the game finds at its start.
  std::optional<std::array<std::uint8_t, SCREEN_BYTES>> handed_screen;
  int handed_palette = 0;
};

// One run of the game on its machine, all of it in the core's arena. The machine goes first,
// unwinding the program, which uses everything else.
struct Session {
  Start start;
  Options options;
  std::vector<std::string> script_comments;
  std::vector<std::string> table_comments;  // the high-score table the game starts from
  TraceDigest digest{nettle_sha256()};
  TraceWriter trace;
  std::unique_ptr<SaveCheck> check;
  std::unique_ptr<SteppedMachine> machine;
  std::optional<RunContext> ctx;

  ~Session() { machine.reset(); }
};

struct Core {
  Arena arena{HEAP_BYTES, STACK_BYTES};
  // Names this arena in its snapshots: only a snapshot of this very arena is copied back.
  std::uint64_t instance = std::random_device{}() * 0x100000001ull ^ std::uint64_t(getpid());
  std::optional<Font> font;
  std::string save_dir;
  bool speed_keys = true;
  bool title_first = false;
  std::optional<Start> content;  // what retro_load_game gave, for retro_reset
  Session* session = nullptr;    // in the arena
  // Counts what changes the run (a frame, a state loaded, a reset): a state's text made since
  // the last change is made once.
  std::uint64_t moves = 0;
  std::uint64_t text_moves = ~std::uint64_t(0);
  std::string text;
  std::size_t state_room = 0;
  std::array<std::uint32_t, SCREEN_W * SCREEN_H> picture{};
  std::vector<std::int16_t> stereo;
  PadKeys pad;
  std::mutex typed_mu;  // the keyboard callback may come from the front end's input thread
  std::vector<int> typed;
  bool ended_told = false;
};
Core* core = nullptr;

// The table the game starts from is read as the run starts, not when the game first looks at
// it: a state made before the first frame names it. New entries are still merged into the file
// as it is then, so nothing kept since is lost.
void pin_starting_table(Session& s) {
  const bool from_file = !s.ctx->resumed && !s.start.names_table;
  s.ctx->resumed = true;
  if (!from_file || recorded_high_scores(s.script_comments, "game")) return;
  const std::string path = scores_file(s.options, user_dirs());
  if (path.empty()) return;
  ScoreFile file(path, "game");
  if (!file.read()) return;  // a damaged file is left alone, and the game plays a fresh table
  if (const HighScores* table = file.starting_table())
    for (const std::string& line : high_score_comments(*table)) s.script_comments.push_back(line);
}

Session* make_session(const Start& start) {
  ++core->moves;
  ArenaScope in(core->arena);
  auto* s = new Session;
  s->start = start;
  s->script_comments = start.comments;
  s->options.scores = core->save_dir.empty() ? "none" : core->save_dir + "/" + SCORES_NAME;
  // The game the title starts is the next session's, whatever its name.
  s->options.game = "game";
  s->trace.set_digest(&s->digest);
  s->trace.make_lines_here();
  s->machine = std::make_unique<SteppedMachine>(
      start.keys, false,
      SteppedMachine::Stack{core->arena.stack_base(), core->arena.stack_bytes()});
  SteppedMachine& m = *s->machine;
  m.set_font(*core->font);
  m.set_tick_base(start.seed);
  if (start.handed_screen) m.load_screen(*start.handed_screen, start.handed_palette);
  s->ctx.emplace(RunContext{m, s->options, start.title ? nullptr : &s->trace, "coilrunner",
                            &s->script_comments});
  // A high score that could not be kept: the player is told on the front end's screen.
  s->ctx->note = [](const std::string& message) {
    log(RETRO_LOG_WARN, message);
    const retro_message shown{message.c_str(), 3 * FRAMES_PER_SECOND};
    environ_cb(RETRO_ENVIRONMENT_SET_MESSAGE, const_cast<retro_message*>(&shown));
  };
  // A recording played on: the player takes over where it ends, as with --continue.
  if (start.play_on_ns > 0) {
    s->ctx->resumed = true;
    m.replay_until(start.play_on_ns);
  }
  if (!start.title) {
    pin_starting_table(*s);
    if (auto table = recorded_high_scores(s->script_comments, "game"))
      s->table_comments = high_score_comments(*table);
  }
  if (start.save) {
    s->check = std::make_unique<SaveCheck>(start.save_path, *start.save, s->digest);
    s->check->watch(m);
  }
  m.start([s](Machine&) { (s->start.title ? title_body : game_body)(*s->ctx); });
  return s;
}

// Nothing of a session is left in the arena once it is gone: the next one starts in the same
// memory, so that its snapshots are as small as it is.
void end_session() {
  if (!core->session) return;
  {
    ArenaScope in(core->arena);
    delete core->session;
  }
  core->session = nullptr;
  core->arena.clear();
  ++core->moves;
}

void replace_session(const Start& start) {
  end_session();
  core->session = make_session(start);
}

// The run as a save state, with the frame it stands at.
SaveState state_of(Session& s) {
  SaveState st;
  st.seed = s.start.seed;
  st.end_ns = s.machine->now_ns();
  st.version = COIL_VERSION;
  st.trace_sha256 = s.digest.hex();
  st.keys = s.machine->key_log();
  st.comments = s.table_comments;
  st.comments.push_back(FRAME_FIELD + std::to_string(s.machine->frames()));
  return st;
}

// Reads a save state's own frame line, taking it out of the start comments.
std::optional<std::uint64_t> take_frame(SaveState& st) {
  std::optional<std::uint64_t> frame;
  for (auto it = st.comments.begin(); it != st.comments.end();) {
    if (it->rfind(FRAME_FIELD, 0) == 0) {
      frame = std::strtoull(it->c_str() + std::strlen(FRAME_FIELD), nullptr, 10);
      it = st.comments.erase(it);
    } else {
      ++it;
    }
  }
  return frame;
}

Start start_of(const SaveState& st) {
  Start s;
  s.keys = st.keys;
  s.seed = st.seed;
  s.play_on_ns = st.end_ns;
  s.comments = st.comments;
  s.names_table = true;
  return s;
}

// Content: a save state (replayed and checked against its digest) or a recording.
std::optional<Start> read_content(const std::string& path) {
  InputRules rules;
  rules.what = "recording";
  rules.limit = MAX_KEY_SCRIPT_BYTES;
  rules.text = true;
  std::string text, error;
  if (read_input(path, rules, text, error) != ReadResult::ok) {
    log(RETRO_LOG_ERROR, error.empty() ? path + ": cannot be read" : error);
    return std::nullopt;
  }
  std::string not_save;
  if (auto save = parse_save_state(text, not_save)) {
    if (save->version != COIL_VERSION) {
      log(RETRO_LOG_ERROR, path + ": a save of version " + save->version + ", not " + COIL_VERSION);
      return std::nullopt;
    }
    take_frame(*save);
    Start s = start_of(*save);
    s.save = *save;
    s.save_path = path;
    return s;
  }
  auto script = parse_key_script(text, error);
  if (!script) {
    log(RETRO_LOG_ERROR, path + ": " + error);
    return std::nullopt;
  }
  Start s;
  s.keys = script->keys;
  s.seed = choose_seed(Options{}, *script);
  s.play_on_ns = recording_end_ns(*script);
  s.comments = script->comments;
  return s;
}

void read_options() {
  retro_variable speed{"coilrunner_speed_keys", nullptr};
  if (environ_cb(RETRO_ENVIRONMENT_GET_VARIABLE, &speed) && speed.value)
    core->speed_keys = std::strcmp(speed.value, "disabled") != 0;
  retro_variable start{"coilrunner_start", nullptr};
  if (environ_cb(RETRO_ENVIRONMENT_GET_VARIABLE, &start) && start.value)
    core->title_first = std::strcmp(start.value, "title") == 0;
}

// Everything the program does in a frame happens in the arena.
bool step_session(const std::vector<int>& keys) {
  ++core->moves;
  ArenaScope in(core->arena);
  return core->session->machine->step(keys);
}

// The title started the game: a fresh game, with the screen the title left.
void start_the_game() {
  const SteppedMachine& title = *core->session->machine;
  Start game;
  game.seed = real_clock_ticks();
  game.handed_screen = title.screen();
  game.handed_palette = title.palette();
  replace_session(game);
}

// This frame's keys: the pad's new presses, then what was typed.
std::vector<int> frame_keys() {
  std::vector<int> keys;
  if (input_poll_cb) input_poll_cb();
  std::uint16_t pad = 0;
  if (input_state_cb)
    for (const PadKey& p : pad_keys())
      if (input_state_cb(0, RETRO_DEVICE_JOYPAD, 0, p.id)) pad |= std::uint16_t(1u << p.id);
  const SteppedMachine& m = *core->session->machine;
  keys = core->pad.presses(pad, waiting_initial(m).has_value(), m.frames());
  {
    std::lock_guard lock(core->typed_mu);
    keys.insert(keys.end(), core->typed.begin(), core->typed.end());
    core->typed.clear();
  }
  if (!core->speed_keys) std::erase_if(keys, is_speed_key);
  // The player's keys count once the replay has handed over.
  if (core->session->machine->replaying()) keys.clear();
  return keys;
}

void RETRO_CALLCONV on_key(bool down, unsigned keycode, std::uint32_t character, std::uint16_t) {
  if (!down || !core) return;
  const int key = keyboard_key(keycode, character);
  if (key == int(SpecialKey::none)) return;
  std::lock_guard lock(core->typed_mu);
  core->typed.push_back(key);
}

void show_and_play() {
  SteppedMachine& m = *core->session->machine;
  decode_screen(m.screen(), m.palette(), core->picture.data());
  if (const auto place = waiting_initial(m))
    show_chosen(core->picture.data(), *core->font, m.palette(), *place, core->pad.chosen());
  video_cb(core->picture.data(), SCREEN_W, SCREEN_H, SCREEN_W * sizeof(std::uint32_t));
  const std::vector<float>& sound = m.frame_sound();
  core->stereo.resize(sound.size() * 2);
  for (std::size_t i = 0; i < sound.size(); ++i)
    core->stereo[2 * i] = core->stereo[2 * i + 1] = pcm_sample(sound[i]);
  if (!sound.empty()) audio_batch_cb(core->stereo.data(), sound.size());
}

// The program's run ended (a save given as content did not replay to its digest, or the
// program threw): the front end closes the core.
void tell_the_end() {
  if (core->ended_told) return;
  core->ended_told = true;
  const auto& end = core->session->machine->ended();
  log(end && end->status != 0 ? RETRO_LOG_ERROR : RETRO_LOG_INFO,
      "the game ended with status " + std::to_string(end ? end->status : 0));
  environ_cb(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
}

// A state is two parts (docs/libretro.md, "States"). First the save state's text: the
// recording so far, its seed, its table and its trace's digest, which any process loads by
// replaying it (the title has none, and says so). Then, after a zero byte, a snapshot: the
// arena's heap and the used part of its stack, which only this process can copy back, in well
// under a millisecond. The rest of the front end's buffer is zeros.
constexpr char SNAPSHOT_MAGIC[8] = {'C', 'O', 'I', 'L', 'S', 'N', 'A', 'P'};
constexpr const char* TITLE_STATE = "# coilrunner title state\n";
// A state's size is rounded up to this, with at least STATE_GROWTH to spare when it grows.
constexpr std::size_t STATE_STEP = 64 * 1024;
constexpr std::size_t STATE_GROWTH = 256 * 1024;

// Before the run's copy: whose it is.
struct SnapshotHeader {
  char magic[8];
  std::uint64_t instance;
  Session* session;
};

const std::string& state_text() {
  if (core->text_moves != core->moves) {
    Session& s = *core->session;
    {
      ArenaScope in(core->arena);  // the trace's last lines are made for the digest
      s.trace.flush();
    }
    core->text = s.start.title ? TITLE_STATE : save_state_text(state_of(s));
    core->text_moves = core->moves;
  }
  return core->text;
}

// A snapshot of the run as it is: its header, then a copy of the run
// (frontends/stepped/run_copy.h).
struct Snapshot {
  SnapshotHeader header;
  RunCopyHeader copy;
};

Snapshot snapshot_now() {
  SnapshotHeader h{{}, core->instance, core->session};
  std::memcpy(h.magic, SNAPSHOT_MAGIC, sizeof h.magic);
  return {h, run_copy_header(core->arena, *core->session->machine)};
}

std::size_t snapshot_size(const Snapshot& s) { return sizeof s.header + run_copy_size(s.copy); }

void write_snapshot(const Snapshot& s, std::byte* out) {
  std::memcpy(out, &s.header, sizeof s.header);
  copy_run(core->arena, s.copy, out + sizeof s.header);
}

// Copies a snapshot of this arena back: the run is where the snapshot was made.
bool read_snapshot(const std::byte* in, std::size_t size) {
  SnapshotHeader h;
  if (size < sizeof h) return false;
  std::memcpy(&h, in, sizeof h);
  if (std::memcmp(h.magic, SNAPSHOT_MAGIC, sizeof h.magic) != 0 || h.instance != core->instance ||
      !put_run_back(core->arena, in + sizeof h, size - sizeof h))
    return false;
  core->session = h.session;
  ++core->moves;
  core->ended_told = false;
  return true;
}

// What the front end is told a state takes: the most so far with room to grow, so that the
// buffers it made for one state (run-ahead makes them once) hold the next ones too.
std::size_t state_size() {
  const std::size_t need = state_text().size() + 1 + snapshot_size(snapshot_now());
  if (need > core->state_room)
    core->state_room = (need + STATE_GROWTH + STATE_STEP - 1) / STATE_STEP * STATE_STEP;
  return core->state_room;
}
bool can_save() { return core && core->session && !core->session->machine->ended(); }

// Loads a state's text by replaying its run to its frame: it is taken only when the replay
// reaches its time with its trace's digest, and the run goes on unchanged otherwise.
bool replay_state(std::string text) {
  if (text.rfind(TITLE_STATE, 0) == 0) {
    log(RETRO_LOG_ERROR, "a state made at the title loads only in the run that made it");
    return false;
  }
  text.erase(text.find_last_not_of('\n') + 1);
  std::string error;
  auto st = parse_save_state(text, error);
  if (!st) {
    log(RETRO_LOG_ERROR, "not a state of this core: " + error);
    return false;
  }
  if (st->version != COIL_VERSION) {
    log(RETRO_LOG_ERROR, "a state of version " + st->version + ", not " + COIL_VERSION);
    return false;
  }
  const auto frame = take_frame(*st);
  if (!frame) {
    log(RETRO_LOG_ERROR, "a state without its frame");
    return false;
  }
  // The run as it is, to go back to if the state does not replay: there is one stack.
  const Snapshot now = snapshot_now();
  std::vector<std::byte> was(snapshot_size(now));
  write_snapshot(now, was.data());
  replace_session(start_of(*st));
  bool same = false;
  try {
    SteppedMachine& m = *core->session->machine;
    while (m.frames() < *frame && step_session({})) {
    }
    same = m.frames() == *frame && m.now_ns() == st->end_ns &&
           core->session->digest.hex() == st->trace_sha256;
    if (!same) log(RETRO_LOG_ERROR, "the state does not replay to its game: not loaded");
  } catch (const std::exception& e) {
    log(RETRO_LOG_ERROR, e.what());
  }
  if (!same) {
    end_session();
    read_snapshot(was.data(), was.size());
  }
  ++core->moves;
  core->ended_told = false;
  return same;
}

bool begin(std::optional<Start> content) {
  std::string path = find_console_font(), error;
  if (path.empty()) {
    log(RETRO_LOG_ERROR, missing_font_message());
    return false;
  }
  core->font = load_font(path, error);
  if (!core->font) {
    log(RETRO_LOG_ERROR, error);
    return false;
  }
  if (!content) {
    content.emplace();
    content->seed = real_clock_ticks();
  }
  content->title = core->title_first;
  core->content = std::move(content);
  replace_session(*core->content);
  return true;
}

}  // namespace

RETRO_API void retro_set_environment(retro_environment_t cb) {
  environ_cb = cb;
  bool yes = true;
  cb(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &yes);
  static const retro_variable VARIABLES[] = {
      {"coilrunner_start", "Start at; game|title"},
      {"coilrunner_speed_keys", "Speed keys (- and +); enabled|disabled"},
      {nullptr, nullptr},
  };
  cb(RETRO_ENVIRONMENT_SET_VARIABLES, const_cast<retro_variable*>(VARIABLES));
  retro_log_callback logging{};
  if (cb(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &logging)) log_cb = logging.log;
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t cb) { video_cb = cb; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t cb) { audio_batch_cb = cb; }
RETRO_API void retro_set_input_poll(retro_input_poll_t cb) { input_poll_cb = cb; }
RETRO_API void retro_set_input_state(retro_input_state_t cb) { input_state_cb = cb; }
RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API void retro_init() { core = new Core; }

RETRO_API void retro_deinit() {
  end_session();
  delete core;
  core = nullptr;
}

RETRO_API unsigned retro_api_version() { return RETRO_API_VERSION; }

RETRO_API void retro_get_system_info(retro_system_info* info) {
  *info = {};
  info->library_name = "Coilrunner";
  info->library_version = COIL_VERSION;
  info->valid_extensions = "keys|save";
  info->need_fullpath = true;
  info->block_extract = false;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
  *info = {};
  info->geometry.base_width = info->geometry.max_width = SCREEN_W;
  info->geometry.base_height = info->geometry.max_height = SCREEN_H;
  info->geometry.aspect_ratio = 4.0f / 3.0f;
  info->timing.fps = FRAMES_PER_SECOND;
  info->timing.sample_rate = Speaker::RATE;
}

RETRO_API bool retro_load_game(const retro_game_info* game) {
  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  if (!environ_cb(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    log(RETRO_LOG_ERROR, "the front end cannot show XRGB8888 pictures");
    return false;
  }
  // The state grows with the run: its size is asked for again before each save.
  std::uint64_t quirks = RETRO_SERIALIZATION_QUIRK_CORE_VARIABLE_SIZE;
  environ_cb(RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS, &quirks);
  retro_keyboard_callback keyboard{on_key};
  environ_cb(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
  std::vector<retro_input_descriptor> descriptors;
  for (const PadKey& p : pad_keys())
    descriptors.push_back({0, RETRO_DEVICE_JOYPAD, 0, p.id, p.description});
  descriptors.push_back({0, 0, 0, 0, nullptr});
  environ_cb(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, descriptors.data());
  const char* dir = nullptr;
  if (environ_cb(RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY, &dir) && dir && *dir) core->save_dir = dir;
  read_options();

  std::optional<Start> content;
  if (game && game->path) {
    content = read_content(game->path);
    if (!content) return false;
  }
  return begin(std::move(content));
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }

RETRO_API void retro_unload_game() {
  end_session();
  core->content.reset();
}

RETRO_API void retro_reset() {
  core->content->title = core->title_first;
  replace_session(*core->content);
  core->ended_told = false;
}

RETRO_API void retro_run() {
  bool updated = false;
  if (environ_cb(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated) && updated) read_options();
  try {
    const std::vector<int> keys = frame_keys();
    if (!step_session(keys)) {
      const auto& end = core->session->machine->ended();
      // The frame goes on in the game the title started.
      if (core->session->start.title && end && end->next) {
        start_the_game();
        step_session({});
      } else {
        tell_the_end();
      }
    }
  } catch (const std::exception& e) {
    log(RETRO_LOG_ERROR, e.what());
    tell_the_end();
  }
  show_and_play();
}

RETRO_API unsigned retro_get_region() { return RETRO_REGION_NTSC; }

RETRO_API size_t retro_serialize_size() { return can_save() ? state_size() : 0; }

RETRO_API bool retro_serialize(void* data, size_t size) {
  if (!can_save()) return false;
  const std::string& text = state_text();
  const Snapshot h = snapshot_now();
  if (text.size() + 1 + snapshot_size(h) > size) return false;
  auto* out = static_cast<std::byte*>(data);
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = std::byte(0);
  write_snapshot(h, out + text.size() + 1);
  const std::size_t used = text.size() + 1 + snapshot_size(h);
  std::memset(out + used, 0, size - used);
  return true;
}

// A snapshot of this run's arena is copied back; any other state is replayed.
RETRO_API bool retro_unserialize(const void* data, size_t size) {
  if (!core || !core->session) return false;
  const auto* in = static_cast<const std::byte*>(data);
  const auto* text_end = size ? static_cast<const std::byte*>(std::memchr(in, 0, size)) : nullptr;
  const std::size_t text_size = text_end ? std::size_t(text_end - in) : size;
  if (text_end && read_snapshot(text_end + 1, size - text_size - 1)) {
    // The run is where the state's text was made.
    core->text.assign(reinterpret_cast<const char*>(in), text_size);
    core->text_moves = core->moves;
    return true;
  }
  return replay_state(std::string(reinterpret_cast<const char*>(in), text_size));
}

RETRO_API void retro_cheat_reset() {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}
// No save RAM: the high-score table is the save folder's file, which the core keeps itself
// (docs/libretro.md says why it is not the front end's .srm as well).
RETRO_API void* retro_get_memory_data(unsigned) { return nullptr; }
RETRO_API size_t retro_get_memory_size(unsigned) { return 0; }
