// SPDX-License-Identifier: MIT
#include "platform/run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/display.h"
#include "platform/font.h"
#include "platform/headless/headless_machine.h"
#include "platform/key_script.h"
#include "platform/sdl/window_machine.h"
#include "platform/settings.h"
#include "platform/signals.h"
#include "platform/user_dirs.h"
#include "platform/wav_writer.h"

namespace {

// The firmware's tick counter: ticks since midnight, 1 193 182 / 65 536 a second.
std::uint16_t real_clock_ticks() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
  return std::uint16_t(double(seconds) * 1193182.0 / 65536.0);
}

// The name "-" reads standard input to its end and always succeeds; for another path, false means
// the file could not be opened or read.
bool read_text(const std::string& path, std::string& out) {
  if (path == "-") {
    out.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  // An empty file marks a failure on ss, not on in, so it still counts as read and gives an empty
  // text.
  return bool(in) || in.eof();
}

// A recording ends with "# end SECONDS", the emulated time its run ended at.
constexpr std::string_view END_COMMENT = "# end ";

// Walks every line and keeps the last well-formed end comment; a malformed one is passed over, and
// without a good one the result is empty.
std::optional<std::uint64_t> recorded_end(std::string_view text) {
  std::optional<std::uint64_t> end;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    // A script with CRLF line ends would otherwise fail the exact length test below.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, END_COMMENT.size()) != END_COMMENT) continue;
    // Exactly as written: whole seconds, a point and nine digits.
    std::string_view v = line.substr(END_COMMENT.size());
    std::size_t dot = v.find('.');
    // At most ten digits before the point and exactly nine after it keep the number below 10^19,
    // which fits 64 bits.
    if (dot == std::string_view::npos || dot == 0 || dot > 10 || v.size() != dot + 10) continue;
    std::uint64_t ns = 0;
    bool ok = true;
    for (std::size_t i = 0; i < v.size(); ++i) {
      // Leaving out the point turns seconds into nanoseconds: "12.500000000" gives 12500000000.
      if (i == dot) continue;
      ok = ok && v[i] >= '0' && v[i] <= '9';
      // A character that is no digit spoils ns, but ok is already false then and the value is
      // dropped.
      ns = ns * 10 + std::uint64_t(v[i] - '0');
    }
    if (ok) end = ns;
  }
  return end;
}

}  // namespace

// Returns only when the program could not be started, with errno as the reason; on success this
// process has become the new program. The path itself goes in as argv[0], ahead of args.
int exec_program(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Text still in stdio buffers would be lost, since execv replaces the process without flushing
  // them.
  std::fflush(nullptr);
  execv(path.c_str(), argv.data());
  return errno;
}

// The link names the running executable even when argv0 is a bare name found through PATH; argv0,
// taken against the current directory, is the fallback.
std::string own_directory(const char* argv0) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) self = std::filesystem::absolute(argv0, ec);
  return self.parent_path().string();
}

// Bad options or an unusable key script give status 2, other failures of the setup status 1. The
// body ends the run by returning (status 0), by throwing RunEnded with a status, or by throwing
// StartProgram to hand over to another program.
int run_program(int argc, char** argv, const ProgramInfo& info,
                const std::function<void(RunContext&)>& body) {
  const std::string me = info.name;
  auto fail = [&](int status, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", me.c_str(), message.c_str());
    return status;
  };

  Options options;
  std::string error;
  const UserDirs dirs = user_dirs();
  if (!read_options(argc, argv, info, settings_path(dirs), dirs.home, options, error))
    return fail(2, error);
  // Answered before the font is looked for, so that help and version work on a system without one.
  if (options.help) {
    std::fputs(options_help(info).c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s (Coilrunner) %s\n", info.name, COIL_VERSION);
    return 0;
  }

  std::string font_path = options.font.empty() ? find_console_font() : options.font;
  if (font_path.empty()) return fail(1, missing_font_message());
  auto font = load_font(font_path, error);
  if (!font) return fail(1, error);

  KeyScript script;
  if (!options.keys.empty()) {
    std::string text;
    if (!read_text(options.keys, text)) return fail(2, "cannot read key script " + options.keys);
    auto parsed = parse_key_script(text, error);
    if (!parsed) return fail(2, options.keys + ": " + error);
    script = std::move(*parsed);
    // A recording replayed headless ends where the recorded run ended.
    if (options.headless && !options.stop_after_ns) options.stop_after_ns = recorded_end(text);
  }
  // An explicit seed wins over the script's, and the clock serves only when neither is given. This
  // comes after the script is parsed because it may carry the seed.
  std::uint16_t seed = options.seed  ? *options.seed
                       : script.seed ? *script.seed
                                     : real_clock_ticks();

  // The recorder, sound file and trace are declared before the machine, which holds bare pointers
  // to them: locals are destroyed in reverse order, so the machine goes first. Opening them here
  // also reports an unwritable path before a window appears.
  std::unique_ptr<KeyRecorder> recorder;
  if (!options.record.empty()) {
    recorder = std::make_unique<KeyRecorder>(options.record);
    if (!recorder->ok())
      return fail(1, "cannot write " + options.record + ": " + std::strerror(errno));
    recorder->comment("Coilrunner " + me + " key recording; replay with --keys");
    recorder->comment("seed " + std::to_string(seed));
  }
  std::unique_ptr<WavWriter> wav;
  if (!options.wav.empty()) {
    wav = std::make_unique<WavWriter>(options.wav, Speaker::RATE);
    if (!wav->ok()) return fail(1, "cannot write " + options.wav + ": " + std::strerror(errno));
  }
  std::unique_ptr<TraceWriter> trace;
  if (!options.trace.empty()) {
    trace = std::make_unique<TraceWriter>(options.trace);
    if (!trace->ok()) return fail(1, "cannot write " + options.trace + ": " + std::strerror(errno));
  }

  std::unique_ptr<Machine> machine;
  // The window machine's constructor throws when no window can be opened; that becomes a message
  // and status 1. Only the script's keys are moved out, its comments are still needed for the
  // context below.
  try {
    if (options.headless)
      machine = std::make_unique<HeadlessMachine>(std::move(script.keys), options.stop_after_ns,
                                                  options.strict_keys);
    else
      machine = std::make_unique<WindowMachine>(options, std::move(script.keys), me);
  } catch (const std::exception& e) {
    return fail(1, e.what());
  }
  machine->set_font(*font);
  machine->set_tick_base(seed);
  machine->set_recorder(recorder.get());
  machine->set_wav_sink(wav.get());
  // From here a stop signal is a request that the window machine polls and turns into RunEnded, so
  // the files below are still written.
  install_stop_signals();

  int status = 0;
  std::unique_ptr<StartProgram> next;
  RunContext ctx{*machine, options, trace.get(), argv[0], &script.comments, recorder.get()};
  try {
    body(ctx);
  } catch (const RunEnded& end) {
    status = end.status;
  } catch (const StartProgram& start) {
    // Copied because the caught object dies with this handler, while the start has to wait until
    // the outputs are written.
    next = std::make_unique<StartProgram>(start);
  }

  // The run is over: write what was asked for.
  machine->flush_sound();
  // Detached before the end comment is written, so that no key from the machine can follow it.
  machine->set_recorder(nullptr);
  if (recorder)
    recorder->comment(std::string(END_COMMENT.substr(2)) + format_seconds(machine->now_ns()));
  bool ok = true;
  // Notes a failure without returning, so one bad path does not keep the other files from being
  // finished.
  auto check = [&](bool good, const std::string& path) {
    if (!good) {
      fail(1, "cannot write " + path);
      ok = false;
    }
  };
  // Closed explicitly so that a failed last write shows in the exit status.
  if (wav) check(wav->close(), options.wav);
  if (trace) check(trace->close(), options.trace);
  if (recorder) check(recorder->close(), options.record);
  if (!options.screenshot.empty())
    check(write_screenshot(options.screenshot, machine->screen(), machine->palette()),
          options.screenshot);
  if (!options.dump_screen.empty())
    check(write_screen_dump(options.dump_screen, machine->screen()), options.dump_screen);
  // A failed write changes only a success; a status the program gave itself is kept.
  if (!ok && status == 0) status = 1;

  // By now every output is closed, which matters because a successful exec runs none of this
  // function's destructors. If the start fails, errno becomes the exit status.
  if (next) {
    machine.reset();  // close the window before the next program opens its own
    int err = exec_program(next->path, next->args);
    std::fprintf(stderr, "%s: cannot start %s: %s\n", me.c_str(), next->path.c_str(),
                 std::strerror(err));
    return err;
  }
  return status;
}
