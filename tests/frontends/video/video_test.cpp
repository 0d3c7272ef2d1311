// SPDX-License-Identifier: MIT
// --video: the file read back with FFmpeg's libraries, as a player would read it.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/pc/key_script.h"
#include "frontends/video/scaled_picture.h"
#include "frontends/video/video_export.h"
#include "frontends/video/video_module.h"
#include "run/wav_writer.h"
#include "support/png.h"
#include "support/test_support.h"

namespace {

const std::string GAME = COIL_GAME_EXE;

struct Track {
  std::string codec;
  int w = 0, h = 0;
  AVRational rate{0, 1};
  std::int64_t packets = 0;
  double seconds = 0;  // from the last packet's end
};

struct Video {
  std::optional<Track> picture, sound;
};

Video probe(const std::string& path) {
  Video v;
  AVFormatContext* f = nullptr;
  if (avformat_open_input(&f, path.c_str(), nullptr, nullptr) < 0) return v;
  avformat_find_stream_info(f, nullptr);
  std::vector<Track> tracks(f->nb_streams);
  for (unsigned i = 0; i < f->nb_streams; ++i) {
    const AVCodecParameters* p = f->streams[i]->codecpar;
    tracks[i].codec = avcodec_get_name(p->codec_id);
    tracks[i].w = p->width;
    tracks[i].h = p->height;
    tracks[i].rate = f->streams[i]->r_frame_rate;
  }
  AVPacket* pkt = av_packet_alloc();
  while (av_read_frame(f, pkt) >= 0) {
    Track& t = tracks[std::size_t(pkt->stream_index)];
    ++t.packets;
    double end =
        double(pkt->pts + pkt->duration) * av_q2d(f->streams[pkt->stream_index]->time_base);
    t.seconds = std::max(t.seconds, end);
    av_packet_unref(pkt);
  }
  av_packet_free(&pkt);
  for (unsigned i = 0; i < f->nb_streams; ++i) {
    if (f->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) v.picture = tracks[i];
    if (f->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) v.sound = tracks[i];
  }
  avformat_close_input(&f);
  return v;
}

// Frame `index` of the video decoded and turned back into 0xRRGGBB pixels.
std::vector<std::uint32_t> decoded_frame(const std::string& path, std::int64_t index, int& w,
                                         int& h) {
  std::vector<std::uint32_t> out;
  AVFormatContext* f = nullptr;
  if (avformat_open_input(&f, path.c_str(), nullptr, nullptr) < 0) return out;
  avformat_find_stream_info(f, nullptr);
  int s = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVCodec* codec = avcodec_find_decoder(f->streams[s]->codecpar->codec_id);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(c, f->streams[s]->codecpar);
  avcodec_open2(c, codec, nullptr);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  const AVRational tb = f->streams[s]->time_base;
  auto take = [&] {
    while (out.empty() && avcodec_receive_frame(c, frame) >= 0) {
      if (av_rescale_q(frame->best_effort_timestamp, tb, AVRational{1, 60}) == index) {
        w = frame->width;
        h = frame->height;
        out.resize(std::size_t(w) * std::size_t(h));
        SwsContext* sws = sws_getContext(w, h, AVPixelFormat(frame->format), w, h, AV_PIX_FMT_BGR0,
                                         SWS_POINT, nullptr, nullptr, nullptr);
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(sws, bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
        std::uint8_t* dst[1] = {reinterpret_cast<std::uint8_t*>(out.data())};
        int stride[1] = {w * 4};
        sws_scale(sws, frame->data, frame->linesize, 0, h, dst, stride);
        sws_freeContext(sws);
      }
    }
  };
  while (out.empty() && av_read_frame(f, pkt) >= 0) {
    if (pkt->stream_index == s) avcodec_send_packet(c, pkt);
    av_packet_unref(pkt);
    take();
  }
  avcodec_send_packet(c, nullptr);
  take();
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&c);
  avformat_close_input(&f);
  return out;
}

// Mean difference of two pictures over every channel, as a fraction of full scale.
double mean_difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int shift : {0, 8, 16})
      sum += std::abs(int(a[i] >> shift & 255) - int(b[i] >> shift & 255));
  return sum / (3.0 * 255.0 * double(a.size()));
}

// A screenshot enlarged as the video shows it.
std::vector<std::uint32_t> scaled_screenshot(const std::string& png, int w, int h) {
  Png shot = read_png(png);
  std::vector<std::uint32_t> small(std::size_t(shot.w) * std::size_t(shot.h));
  for (int y = 0; y < shot.h; ++y)
    for (int x = 0; x < shot.w; ++x) small[std::size_t(y * shot.w + x)] = shot.at(x, y);
  ScaledPicture out;
  out.w = w;
  out.h = h;
  scale_picture(small.data(), true, out);
  return out.pixels;
}

std::uint64_t recorded_end_ns(const std::string& keys) {
  std::string error;
  auto script = parse_key_script(read_text_file(keys), error);
  return script && script->end_ns ? *script->end_ns : 0;
}

TEST(Video, EveryKindHoldsEveryFrameOfTheRunAndItsSound) {
  struct Case {
    const char* name;
    const char* picture;
    const char* sound;  // null: an animated picture, one packet without sound
  };
  const Case cases[] = {
      {"run.mp4", "h264", "aac"}, {"run.webm", "vp9", "opus"}, {"run.webp", "webp", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string video = temp_path(c.name), wav = temp_path("run.wav"), keys = temp_path("run.keys");
    ASSERT_EQ(run_program_file(GAME,
                               "--headless --seed 1 --stop-after 2 --video-size 320x240 "
                               "--video " +
                                   video + " --wav " + wav + " --record " + keys),
              0);
    Video v = probe(video);
    ASSERT_TRUE(v.picture);
    EXPECT_EQ(v.picture->codec, c.picture);
    EXPECT_EQ(v.picture->w, 320);
    EXPECT_EQ(v.picture->h, 240);
    // A frame for every 1/60 s the run lasted, the first at 0.
    const double end = double(recorded_end_ns(keys)) / 1e9;
    ASSERT_GT(end, 2.0);
    if (c.sound) {
      const std::int64_t frames = std::int64_t(std::floor(end * 60)) + 1;
      EXPECT_EQ(v.picture->packets, frames);
      EXPECT_EQ(v.picture->rate.num, 60);
      EXPECT_EQ(v.picture->rate.den, 1);
      EXPECT_NEAR(v.picture->seconds, double(frames) / 60, 0.5 / 60);  // WebM counts in ms
      ASSERT_TRUE(v.sound);
      EXPECT_EQ(v.sound->codec, c.sound);
      // The sound lasts as long as the WAV of the same run, up to one encoder chunk.
      int rate = 0;
      double wav_seconds = double(read_wav(wav, &rate).size()) / 48000.0;
      EXPECT_EQ(rate, 48000);
      EXPECT_NEAR(v.sound->seconds, wav_seconds, 0.03);
    } else {
      EXPECT_FALSE(v.sound);
    }
  }
}

TEST(Video, AFrameDecodedBackIsTheScreenAtItsTime) {
  std::string video = temp_path("frames.mp4"), at7 = temp_path("at7.png"),
              at8 = temp_path("at8.png");
  ASSERT_EQ(run_program_file(GAME,
                             "--headless --seed 1 --stop-after 7.2 --video-size 640x480 "
                             "--video " +
                                 video),
            0);
  ASSERT_EQ(run_program_file(GAME, "--headless --seed 1 --stop-after 7 --screenshot " + at7), 0);
  ASSERT_EQ(run_program_file(GAME, "--headless --seed 1 --stop-after 8 --screenshot " + at8), 0);
  int w = 0, h = 0;
  auto frame = decoded_frame(video, 7 * 60, w, h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  auto right = scaled_screenshot(at7, w, h), later = scaled_screenshot(at8, w, h);
  EXPECT_LT(mean_difference(frame, right), 0.02);
  // Where the serpents moved in that second, the frame shows them at 7 s, not at 8 s.
  std::vector<std::uint32_t> f1, r1, l1;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    if (right[i] == later[i]) continue;
    f1.push_back(frame[i]);
    r1.push_back(right[i]);
    l1.push_back(later[i]);
  }
  ASSERT_GT(f1.size(), 100u);
  EXPECT_LT(2 * mean_difference(f1, r1), mean_difference(f1, l1));
}

TEST(Video, ALaterStartLeavesOutTheFramesAndSoundBeforeIt) {
  std::string video = temp_path("later.mp4"), keys = temp_path("later.keys");
  ASSERT_EQ(run_program_file(GAME,
                             "--headless --seed 1 --stop-after 2 --video-from 1.5 "
                             "--video-size 320x240 --video " +
                                 video + " --record " + keys),
            0);
  Video v = probe(video);
  ASSERT_TRUE(v.picture && v.sound);
  const double end = double(recorded_end_ns(keys)) / 1e9;
  EXPECT_EQ(v.picture->packets, std::int64_t(std::floor(end * 60)) + 1 - 90);
  EXPECT_NEAR(v.sound->seconds, end - 1.5, 0.03);
}

// A start past the run's end would make a video without frames: refused for every kind, and
// the file that was there stays as it was.
TEST(Video, AStartPastTheEndIsRefusedAndTheOldFileKept) {
  for (const char* ext : {".mp4", ".webm", ".webp"}) {
    const std::string video = temp_path(std::string("past") + ext);
    write_text_file(video, "an older video\n");
    std::string err;
    EXPECT_EQ(run_program_file(GAME,
                               "--headless --seed 1 --stop-after 1 --video-from 5 "
                               "--video-size 320x240 --video " +
                                   video,
                               &err),
              1)
        << ext;
    EXPECT_NE(err.find("cannot write " + video + ": the run ended at "), std::string::npos) << err;
    EXPECT_NE(
        err.find("before the video's start at 5.000000000 s (--video-from): no frame to write"),
        std::string::npos)
        << err;
    EXPECT_EQ(read_text_file(video), "an older video\n") << ext;
  }
}

// Frame times and counts stay exact up to the latest time a key script or --video-from may
// name, where k * 10^9 would pass 64 bits.
TEST(Video, FrameTimesHoldAtTheLimitOfTime) {
  const std::uint64_t last_ns = MAX_KEY_SECONDS * 1'000'000'000ULL;
  struct Case {
    std::uint64_t ns, frame;
  };
  const Case cases[] = {
      {0, 0},
      {1, 1},
      {16'666'666, 1},
      {16'666'667, 2},
      {16'666'668, 2},
      {1'000'000'000, 60},
      {last_ns, MAX_KEY_SECONDS * 60},
      {last_ns - 1, MAX_KEY_SECONDS * 60},
  };
  __extension__ using Wide = unsigned __int128;
  for (const Case& c : cases) {
    EXPECT_EQ(first_frame_from(c.ns), c.frame) << c.ns;
    // The frame's exact time, frame / 60 s, is at or after the start; the one before it not.
    EXPECT_GE(Wide(c.frame) * 1'000'000'000, Wide(c.ns) * VIDEO_FPS) << c.ns;
    if (c.frame > 0) {
      EXPECT_LT(Wide(c.frame - 1) * 1'000'000'000, Wide(c.ns) * VIDEO_FPS) << c.ns;
    }
  }
  EXPECT_EQ(frame_time_ns(MAX_KEY_SECONDS * 60), last_ns);
  EXPECT_EQ(frame_time_ns(MAX_KEY_SECONDS * 60 + 1), last_ns + 16'666'667);
}

TEST(Video, TheWindowFilmsWhatItShows) {
  std::string video = temp_path("window.mp4"), keys = temp_path("window.keys");
  ASSERT_EQ(run_command("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + GAME +
                        "' --seed 1 --stop-after 1 --speed 10 --video-size 320x240 --video " +
                        video + " --record " + keys + " 2>/dev/null"),
            0);
  Video v = probe(video);
  ASSERT_TRUE(v.picture && v.sound);
  const double end = double(recorded_end_ns(keys)) / 1e9;
  EXPECT_EQ(v.picture->packets, std::int64_t(std::floor(end * 60)) + 1);
}

TEST(Video, OutputsThatCannotBeWrittenAreNamedWithTheReasonBeforeTheRun) {
  for (const char* option : {"--video /nonexistent/dir/x.mp4", "--save /nonexistent/dir/x.save"}) {
    std::string err;
    EXPECT_EQ(
        run_program_file(GAME, std::string("--headless --stop-after 1000000 ") + option, &err), 1);
    const std::string path = std::string(option).substr(std::string(option).find(' ') + 1);
    EXPECT_NE(err.find("cannot write " + path + ": No such file or directory"), std::string::npos)
        << err;
  }
}

// The run hands the encoder a temporary file beside the target: the finished video replaces
// an old one there, and nothing else is left in the folder.
TEST(Video, TheFinishedVideoReplacesTheTargetAndLeavesNothingBeside) {
  const std::filesystem::path dir = temp_path("beside");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string video = (dir / "run.mp4").string();
  write_text_file(video, "old");
  ASSERT_EQ(run_program_file(GAME,
                             "--headless --seed 1 --stop-after 0.5 --video-size 320x240 "
                             "--video " +
                                 video),
            0);
  EXPECT_TRUE(probe(video).picture);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"run.mp4"});
}

// The encoder is a module beside the program: without it, or with a broken one, --video fails
// before the run like any output that cannot be written, naming the module. One in the current
// directory is never taken instead.
TEST(Video, AMissingOrBrokenEncoderModuleIsNamedBeforeTheRun) {
  const std::filesystem::path dir = temp_path("alone"), cwd = temp_path("elsewhere");
  std::filesystem::create_directories(dir);
  std::filesystem::create_directories(cwd);
  std::filesystem::copy_file(GAME, dir / "game");
  const std::filesystem::path module = std::filesystem::path(GAME).parent_path() / VIDEO_MODULE;
  std::filesystem::copy_file(module, cwd / VIDEO_MODULE);
  const std::string video = (cwd / "x.mp4").string();
  struct Case {
    const char* name;
    const char* module_text;  // null: no module
  } cases[] = {{"missing", nullptr}, {"broken", "not a shared object\n"}};
  for (const Case& c : cases) {
    if (c.module_text) write_text_file((dir / VIDEO_MODULE).string(), c.module_text);
    const std::string err_path = (cwd / "err.txt").string();
    const int status =
        run_command("cd '" + cwd.string() + "' && '" + (dir / "game").string() +
                    "' --headless --stop-after 1000000 --video " + video + " 2>'" + err_path + "'");
    const std::string err = read_text_file(err_path);
    EXPECT_EQ(status, 1) << c.name;
    EXPECT_NE(err.find("cannot write " + video +
                       ": cannot load the video export: " + (dir / VIDEO_MODULE).string()),
              std::string::npos)
        << c.name << ": " << err;
    EXPECT_FALSE(std::filesystem::exists(video)) << c.name;
  }
  // With the module beside it, the same copy writes the video.
  std::filesystem::copy_file(module, dir / VIDEO_MODULE,
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(
      run_program_file((dir / "game").string(), "--headless --stop-after 0.5 --video " + video), 0);
  EXPECT_TRUE(probe(video).picture);
}

// The window's crisp scaling: columns and rows by whole factors, a blended line only where the
// size is not a multiple, black bars where the shape differs.
TEST(ScaledPicture, WholeFactorsThenOneBlendedLineAndBlackBars) {
  // Red tells the column, green the row, and blue flips from row to row, so a blended row
  // shows in blue.
  std::vector<std::uint32_t> src(320 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      src[std::size_t(y * 320 + x)] = std::uint32_t((x & 255) << 16 | y << 8 | (y & 1) * 255);
  auto at = [&](int x, int y) { return src[std::size_t(y * 320 + x)]; };

  ScaledPicture exact;
  exact.w = 640;
  exact.h = 400;
  scale_picture(src.data(), false, exact);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(exact.pixels[std::size_t(y * 640 + x)], at(x / 2, y / 2)) << x << "," << y;

  ScaledPicture tall;
  tall.w = 960;
  tall.h = 720;  // 4:3: x3 across, 600 rows spread over 720
  scale_picture(src.data(), true, tall);
  int blended = 0, run = 0, last_row = 0;
  for (int y = 0; y < 720; ++y) {
    const std::uint32_t* row = tall.pixels.data() + std::size_t(y) * 960;
    for (int x = 0; x < 960; ++x) {
      ASSERT_EQ(row[x] >> 16, std::uint32_t((x / 3) & 255)) << x << "," << y;  // columns unblended
      ASSERT_EQ(row[x] & 0xFFFF, row[0] & 0xFFFF) << x << "," << y;
    }
    int source = int(row[0] >> 8 & 255), blue = int(row[0] & 255);
    EXPECT_GE(source, last_row) << y;
    EXPECT_LE(source, last_row + 1) << y;
    last_row = source;
    bool mixed = blue != 0 && blue != 255;
    blended += mixed;
    run = mixed ? run + 1 : 0;
    EXPECT_LE(run, 2) << y;  // 600 rows sampled at 720 points: a blend spans at most two
  }
  EXPECT_EQ(last_row, 199);
  EXPECT_GT(blended, 0);

  ScaledPicture wide;
  wide.w = 960;
  wide.h = 720;  // square pixels: 960 x 600 between black bars
  scale_picture(src.data(), false, wide);
  EXPECT_EQ(wide.pixels[std::size_t(59 * 960 + 480)], 0u);
  EXPECT_EQ(wide.pixels[std::size_t(60 * 960 + 480)], at(160, 0));
  EXPECT_EQ(wide.pixels[std::size_t(659 * 960 + 480)], at(160, 199));
  EXPECT_EQ(wide.pixels[std::size_t(660 * 960 + 480)], 0u);
}

}  // namespace
