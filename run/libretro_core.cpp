// SPDX-License-Identifier: MIT
// The libretro core's composition root: the retro_* entry points a libretro front end calls,
// put together from the run's own pieces (the game's body, the high-score file, the save
// state's form, the file rules) on the stepped machine. Built only into coilrunner_libretro.so.
#include <libretro.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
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
#include "frontends/libretro/stepped_machine.h"
#include "run/bodies.h"
#include "run/files.h"
#include "run/font_file.h"
#include "run/nettle_sha256.h"
#include "run/run_start.h"
#include "run/save_state.h"
#include "run/wav_writer.h"

namespace {

constexpr const char* FRAME_FIELD = "frame ";
constexpr const char* SCORES_NAME = "coilrunner-high-scores";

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
  // The screen the title left, which the game finds at its start.
  std::optional<std::array<std::uint8_t, SCREEN_BYTES>> handed_screen;
  int handed_palette = 0;
};

// One run of the game on its machine. The machine goes first, unwinding the program, which
// uses everything else.
struct Session {
  Start start;
  Options options;
  std::vector<std::string> script_comments;
  std::vector<std::string> start_comments;
  TraceDigest digest{nettle_sha256()};
  TraceWriter trace;
  std::unique_ptr<SaveCheck> check;
  std::unique_ptr<SteppedMachine> machine;
  std::optional<RunContext> ctx;

  ~Session() { machine.reset(); }
};

struct Core {
  std::optional<Font> font;
  std::string save_dir;
  bool speed_keys = true;
  bool title_first = false;
  std::optional<Start> content;  // what retro_load_game gave, for retro_reset
  std::unique_ptr<Session> session;
  std::array<std::uint32_t, SCREEN_W * SCREEN_H> picture{};
  std::vector<std::int16_t> stereo;
  PadKeys pad;
  std::mutex typed_mu;  // the keyboard callback may come from the front end's input thread
  std::vector<int> typed;
  bool ended_told = false;
};
Core* core = nullptr;

std::unique_ptr<Session> make_session(const Start& start) {
  auto s = std::make_unique<Session>();
  s->start = start;
  s->script_comments = start.comments;
  s->options.scores = core->save_dir.empty() ? "none" : core->save_dir + "/" + SCORES_NAME;
  // The game the title starts is the next session's, whatever its name.
  s->options.game = "game";
  s->trace.set_digest(&s->digest);
  s->machine = std::make_unique<SteppedMachine>(start.keys, false);
  SteppedMachine& m = *s->machine;
  m.set_font(*core->font);
  m.set_tick_base(start.seed);
  if (start.handed_screen) m.load_screen(*start.handed_screen, start.handed_palette);
  s->ctx.emplace(RunContext{m, s->options, start.title ? nullptr : &s->trace, "coilrunner",
                            &s->script_comments});
  s->ctx->start_comments = &s->start_comments;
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
  if (start.save) {
    s->check = std::make_unique<SaveCheck>(start.save_path, *start.save, s->digest);
    s->check->watch(m);
  }
  Session* raw = s.get();
  m.start([raw](Machine&) { (raw->start.title ? title_body : game_body)(*raw->ctx); });
  return s;
}

// The run as a save state, with the frame it stands at.
SaveState state_of(Session& s) {
  SaveState st;
  st.seed = s.start.seed;
  st.end_ns = s.machine->now_ns();
  st.version = COIL_VERSION;
  st.trace_sha256 = s.digest.hex();
  st.keys = s.machine->key_log();
  st.comments = s.start_comments;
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
  s.play_on_ns = script->end_ns.value_or(script->keys.empty() ? 0 : script->keys.back().t_ns);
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

// The title started the game: a fresh game, with the screen the title left.
void start_the_game() {
  const SteppedMachine& title = *core->session->machine;
  Start game;
  game.seed = real_clock_ticks();
  game.handed_screen = title.screen();
  game.handed_palette = title.palette();
  core->session = make_session(game);
}

// This frame's keys: the pad's new presses, then what was typed.
std::vector<int> frame_keys() {
  std::vector<int> keys;
  if (input_poll_cb) input_poll_cb();
  std::uint16_t pad = 0;
  if (input_state_cb)
    for (const PadKey& p : pad_keys())
      if (input_state_cb(0, RETRO_DEVICE_JOYPAD, 0, p.id)) pad |= std::uint16_t(1u << p.id);
  keys = core->pad.presses(pad, waiting_initial(*core->session->machine).has_value());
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

// The state's text is the save state's; the front end's buffer may be larger than it, and the
// rest is newlines, which the key script passes over.
constexpr std::size_t STATE_ROOM = 4096;
std::string state_text() { return save_state_text(state_of(*core->session)); }
// Saves are the game's: the title has no trace to check one against.
// Not at the title, and not before the first frame: until then the game has not read the
// high-score table it starts from, and a state could not say which one it was.
bool can_save() {
  return core && core->session && !core->session->start.title &&
         core->session->machine->frames() > 0;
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
  core->session = make_session(*core->content);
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
  core->session.reset();
  core->content.reset();
}

RETRO_API void retro_reset() {
  core->session.reset();
  core->content->title = core->title_first;
  core->session = make_session(*core->content);
  core->ended_told = false;
}

RETRO_API void retro_run() {
  bool updated = false;
  if (environ_cb(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated) && updated) read_options();
  try {
    const std::vector<int> keys = frame_keys();
    if (!core->session->machine->step(keys)) {
      const auto& end = core->session->machine->ended();
      // The frame goes on in the game the title started.
      if (core->session->start.title && end && end->next) {
        start_the_game();
        core->session->machine->step();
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

RETRO_API size_t retro_serialize_size() {
  if (!can_save()) return 0;
  return state_text().size() + STATE_ROOM;
}

RETRO_API bool retro_serialize(void* data, size_t size) {
  if (!can_save()) return false;
  const std::string text = state_text();
  if (text.size() > size) return false;
  std::memcpy(data, text.data(), text.size());
  std::memset(static_cast<char*>(data) + text.size(), '\n', size - text.size());
  return true;
}

// A state is loaded by replaying its run to its frame; it is taken only when the replay
// reaches its time with its trace's digest, and the run goes on unchanged otherwise.
RETRO_API bool retro_unserialize(const void* data, size_t size) {
  if (!core || !core->session) return false;
  std::string text(static_cast<const char*>(data), size);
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
  auto s = make_session(start_of(*st));
  try {
    while (s->machine->frames() < *frame && s->machine->step()) {
    }
  } catch (const std::exception& e) {
    log(RETRO_LOG_ERROR, e.what());
    return false;
  }
  if (s->machine->frames() != *frame || s->machine->now_ns() != st->end_ns ||
      s->digest.hex() != st->trace_sha256) {
    log(RETRO_LOG_ERROR, "the state does not replay to its game: not loaded");
    return false;
  }
  core->session = std::move(s);
  core->ended_told = false;
  return true;
}

RETRO_API void retro_cheat_reset() {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}
// No save RAM: the high-score table is the save folder's file, which the core keeps itself
// (docs/libretro.md says why it is not the front end's .srm as well).
RETRO_API void* retro_get_memory_data(unsigned) { return nullptr; }
RETRO_API size_t retro_get_memory_size(unsigned) { return 0; }
