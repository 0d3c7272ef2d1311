// Writes the files of the golden runs from the built programs beside this tool.
//
//   golden_record GOLDEN_DIR [RUN...]     run them (all, or those named) and write their files
//   golden_record --expand FILE.trace.gz  print a golden trace as its JSON lines
//
// scripts/regenerate-golden builds everything and calls the first form; see docs/golden.md.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/run.h"
#include "tests/golden/golden.h"

namespace {

// Returns 1, the exit status for a failed run, so that expand and main can report and leave in one
// statement. record drops the value and returns false instead.
int fail(const std::string& message) {
  std::fprintf(stderr, "golden_record: %s\n", message.c_str());
  return 1;
}

int expand(const std::string& path) {
  auto text = golden::read_gzip(path);
  if (!text) return fail("cannot read " + path);
  auto lines = golden::decode_trace(*text);
  if (!lines) return fail(path + " is not a golden trace");
  for (const std::string& line : *lines) std::printf("%s\n", line.c_str());
  return 0;
}

bool record(const golden::Run& run, const std::string& bin_dir, const std::string& golden_dir,
            const std::string& work) {
  golden::Output out = golden::run(run, bin_dir, golden_dir, work);
  if (out.status != 0) {
    fail(std::string(run.name) + ": exit status " + std::to_string(out.status) + ": " + out.error);
    return false;
  }
  // A zero exit status alone does not prove the run useful. A dump of the wrong size or an empty
  // sound log stops here, before the first golden file is replaced.
  if (out.screen.size() != std::size_t(SCREEN_BYTES) || out.sound.empty()) {
    fail(std::string(run.name) + ": the run left no screen dump or no sound");
    return false;
  }
  const std::string base = golden_dir + "/" + run.name;
  bool ok = golden::write_file(base + ".screen", out.screen) &&
            golden::write_file(base + ".sound", golden::format_sound(golden::digest_sound(out.sound)));
  std::error_code ec;
  // The error_code form reports a failed copy through ec instead of throwing, so it joins the
  // other write results in ok. The old picture is overwritten, since regenerating is the normal
  // use.
  std::filesystem::copy_file(out.screenshot_path, base + ".png", std::filesystem::copy_options::overwrite_existing,
                             ec);
  ok = ok && !ec;
  // A traced run is kept as its compressed trace, and the other runs as a handover file, so each
  // run leaves four files.
  if (run.traced) {
    if (out.trace.empty()) {
      fail(std::string(run.name) + ": the run wrote no trace");
      return false;
    }
    ok = ok && golden::write_gzip(base + ".trace.gz", golden::encode_trace(out.trace));
  } else {
    ok = ok && golden::write_file(base + ".handover", out.handover);
  }
  if (!ok) {
    fail("cannot write the files of " + std::string(run.name) + " in " + golden_dir);
    return false;
  }
  std::printf("%s: %zu ticks, %zu seconds of sound\n", run.name, out.trace.size(),
              golden::digest_sound(out.sound).seconds.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--expand") return expand(argv[2]);
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: golden_record GOLDEN_DIR [RUN...]\n       golden_record --expand FILE.trace.gz\n");
    return 2;
  }
  const std::string golden_dir = std::filesystem::absolute(argv[1]).string();
  const std::string bin_dir = own_directory(argv[0]);
  std::vector<const golden::Run*> runs;
  // Every name is looked up before the first run starts, so a misspelt one ends the program with
  // no golden file touched.
  for (int i = 2; i < argc; ++i) {
    const golden::Run* r = golden::find_run(argv[i]);
    if (!r) return fail(std::string("no golden run named ") + argv[i]);
    runs.push_back(r);
  }
  if (runs.empty())
    for (const golden::Run& r : golden::RUNS) runs.push_back(&r);

  // mkdtemp replaces the six X characters in place, so the template must be a writable string and
  // work then holds the real folder name.
  std::string work = (std::filesystem::temp_directory_path() / "golden-record-XXXXXX").string();
  if (!mkdtemp(work.data())) return fail("cannot make a temporary folder");
  bool ok = true;
  // record stands before ok in the condition, so one failed run does not keep the later ones from
  // being recorded. With ok on the left, && would skip them.
  for (const golden::Run* r : runs) ok = record(*r, bin_dir, golden_dir, work) && ok;
  std::filesystem::remove_all(work);
  return ok ? 0 : 1;
}
