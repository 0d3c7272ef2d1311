// SPDX-License-Identifier: MIT
#include "frontends/video/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "core/pc/stream_copy.h"
#include "frontends/video/video_formats.h"

namespace {

struct Kind {
  const char* ext;
  const char* muxer;
  const char* video;
  const char* audio;  // null: no sound
  AVPixelFormat pixels;
  const char* video_options;  // "key=value:key=value"
  const char* audio_options;
  int audio_bit_rate;
};

// Pixel art with four colours compresses well at a high quality; the presets are the fast
// ones, so that a long run exports several times faster than it plays. B-frames save nothing
// measurable on this picture and cost x264 a quarter more work.
constexpr Kind KINDS[] = {
    {".mp4", "mp4", "libx264", "aac", AV_PIX_FMT_YUV420P, "preset=superfast:crf=20:bf=0",
     "aac_coder=fast", 96'000},
    {".webm", "webm", "libvpx-vp9", "libopus", AV_PIX_FMT_YUV420P,
     "deadline=realtime:cpu-used=8:row-mt=1:tile-columns=2:crf=32:b=0", "", 64'000},
    {".webp", "webp", "libwebp_anim", nullptr, AV_PIX_FMT_BGRA, "lossless=1:compression_level=3",
     "", 0},
};

static_assert(std::size(KINDS) == VIDEO_ENDINGS.size());

const Kind* kind_of(const std::string& path) {
  const int i = video_ending(path);
  return i < 0 ? nullptr : &KINDS[i];
}

std::string av_error(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

AVDictionary* options_of(const char* text) {
  AVDictionary* d = nullptr;
  if (text && *text) av_dict_parse_string(&d, text, "=", ":", 0);
  return d;
}

// Half the cores: x264's frame threads wait on each other, and beyond about eight of them on
// this picture they cost more than they give, in time and all the more in CPU.
int encoder_threads() {
  unsigned n = std::thread::hardware_concurrency();
  return int(std::clamp((n + 1) / 2, 1u, 8u));
}

// BT.709 with the video range, in 16-bit fixed point; the results stay inside 16..240, so
// no clamping. Rows that repeat the row above (the enlargement makes most of them) are copied.
inline int luma(std::uint32_t p) {
  return 16 + ((11'966 * int(p >> 16 & 255) + 40'254 * int(p >> 8 & 255) + 4'064 * int(p & 255) +
                32'768) >>
               16);
}

// Rows [y0, y1) of `px` (w x h) into `f`, and the chroma rows they share; the rows above are
// already in `f`.
void to_yuv420(const std::uint32_t* px, int w, int y0, int y1, AVFrame* f) {
  const std::size_t row_bytes = std::size_t(w) * 4;
  for (int y = y0; y < y1; ++y) {
    const std::uint32_t* row = px + std::size_t(y) * std::size_t(w);
    std::uint8_t* out = f->data[0] + std::ptrdiff_t(y) * f->linesize[0];
    if (y > 0 && std::memcmp(row, row - w, row_bytes) == 0) {
      std::memcpy(out, out - f->linesize[0], std::size_t(w));
      continue;
    }
    // The enlargement repeats each pixel across a few columns.
    std::uint32_t last = ~row[0];
    std::uint8_t last_y = 0;
    for (int x = 0; x < w; ++x) {
      if (row[x] != last) {
        last = row[x];
        last_y = std::uint8_t(luma(last));
      }
      out[x] = last_y;
    }
  }
  for (int y = y0 / 2; y < (y1 + 1) / 2; ++y) {
    const std::uint32_t* r0 = px + std::size_t(2 * y) * std::size_t(w);
    const std::uint32_t* r1 = r0 + w;
    std::uint8_t* u = f->data[1] + std::ptrdiff_t(y) * f->linesize[1];
    std::uint8_t* v = f->data[2] + std::ptrdiff_t(y) * f->linesize[2];
    if (y > 0 && std::memcmp(r0, r0 - 2 * w, 2 * row_bytes) == 0) {
      std::memcpy(u, u - f->linesize[1], std::size_t(w / 2));
      std::memcpy(v, v - f->linesize[2], std::size_t(w / 2));
      continue;
    }
    for (int x = 0; x < w / 2; ++x) {
      std::uint32_t a = r0[2 * x], b = r0[2 * x + 1], c = r1[2 * x], d = r1[2 * x + 1];
      // Sums of four: the average's weights carry a factor 4, taken out with the shift.
      int r = int(a >> 16 & 255) + int(b >> 16 & 255) + int(c >> 16 & 255) + int(d >> 16 & 255);
      int g = int(a >> 8 & 255) + int(b >> 8 & 255) + int(c >> 8 & 255) + int(d >> 8 & 255);
      int bl = int(a & 255) + int(b & 255) + int(c & 255) + int(d & 255);
      u[x] = std::uint8_t(128 + ((-6'596 * r - 22'189 * g + 28'785 * bl + 131'072) >> 18));
      v[x] = std::uint8_t(128 + ((28'785 * r - 26'145 * g - 2'640 * bl + 131'072) >> 18));
    }
  }
}

// The encoder's threads have just read the frame being reused: it is written past the cache.
void copy_picture(const AVFrame& from, AVFrame& to) {
  for (int plane = 0; plane < AV_NUM_DATA_POINTERS && from.data[plane]; ++plane) {
    const int rows =
        plane == 0 || from.format != AV_PIX_FMT_YUV420P ? from.height : from.height / 2;
    const std::size_t bytes = std::size_t(std::min(from.linesize[plane], to.linesize[plane]));
    for (int y = 0; y < rows; ++y)
      stream_copy(to.data[plane] + std::ptrdiff_t(y) * to.linesize[plane],
                  from.data[plane] + std::ptrdiff_t(y) * from.linesize[plane], bytes);
  }
  stream_fence();
}

// The file the caller opened is FFmpeg's output: writes and seeks go through its C stream. The
// mp4 muxer's second pass (its index moved to the front) reads the file back, through the
// descriptor, behind the stream's back: the stream is flushed first.
#if defined(FF_API_AVIO_WRITE_NONCONST) && !FF_API_AVIO_WRITE_NONCONST
using WrittenBytes = const std::uint8_t*;
#else
using WrittenBytes = std::uint8_t*;
#endif

constexpr int IO_BUFFER_BYTES = 64 * 1024;

int system_error() { return AVERROR(errno ? errno : EIO); }

std::int64_t file_size(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? std::int64_t(st.st_size) : system_error();
}

int write_to_file(void* opaque, WrittenBytes data, int size) {
  auto* f = static_cast<std::FILE*>(opaque);
  errno = 0;
  if (std::fwrite(data, 1, std::size_t(size), f) != std::size_t(size)) return system_error();
  return size;
}

std::int64_t seek_in_file(void* opaque, std::int64_t offset, int whence) {
  auto* f = static_cast<std::FILE*>(opaque);
  errno = 0;
  if (whence & AVSEEK_SIZE) return std::fflush(f) == 0 ? file_size(::fileno(f)) : system_error();
  if (::fseeko(f, off_t(offset), whence & ~AVSEEK_FORCE) != 0) return system_error();
  return std::int64_t(::ftello(f));
}

// Where the second pass reads.
struct ReadBack {
  int fd;
  std::int64_t at = 0;
};

int read_back(void* opaque, std::uint8_t* data, int size) {
  auto* r = static_cast<ReadBack*>(opaque);
  errno = 0;
  const ssize_t n = ::pread(r->fd, data, std::size_t(size), off_t(r->at));
  if (n < 0) return system_error();
  if (n == 0) return AVERROR_EOF;
  r->at += n;
  return int(n);
}

std::int64_t seek_back(void* opaque, std::int64_t offset, int whence) {
  auto* r = static_cast<ReadBack*>(opaque);
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return file_size(r->fd);
  const std::int64_t base = whence == SEEK_CUR ? r->at : whence == SEEK_END ? file_size(r->fd) : 0;
  if (base < 0) return base;
  r->at = base + offset;
  return r->at;
}

// An AVIOContext over `opaque` with its own buffer; null when out of memory.
AVIOContext* file_io(void* opaque, bool write) {
  auto* buffer = static_cast<unsigned char*>(av_malloc(IO_BUFFER_BYTES));
  AVIOContext* io =
      buffer ? avio_alloc_context(buffer, IO_BUFFER_BYTES, write ? 1 : 0, opaque,
                                  write ? nullptr : read_back, write ? write_to_file : nullptr,
                                  write ? seek_in_file : seek_back)
             : nullptr;
  if (!io) av_free(buffer);
  return io;
}

void free_io(AVIOContext*& io) {
  if (!io) return;
  av_freep(&io->buffer);
  avio_context_free(&io);
}

// The muxer opens nothing but its own file again, to read it.
int open_own_file(AVFormatContext* s, AVIOContext** pb, const char* url, int flags,
                  AVDictionary**) {
  auto* f = static_cast<std::FILE*>(s->opaque);
  if (!(flags & AVIO_FLAG_READ) || (flags & AVIO_FLAG_WRITE) || std::strcmp(url, s->url) != 0)
    return AVERROR(EPERM);
  errno = 0;
  if (std::fflush(f) != 0) return system_error();
  auto* r = new (std::nothrow) ReadBack{::fileno(f)};
  *pb = r ? file_io(r, false) : nullptr;
  if (!*pb) {
    delete r;
    return AVERROR(ENOMEM);
  }
  return 0;
}

int close_own_file(AVFormatContext*, AVIOContext* pb) {
  delete static_cast<ReadBack*>(pb->opaque);
  free_io(pb);
  return 0;
}

// An encoder on a thread of its own: frames go in at one end, packets come out into the file.
// Frames come back for reuse, and at most `limit` exist, so memory stays bounded.
struct Lane {
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVPacket* packet = nullptr;
  std::mutex mu;
  std::condition_variable cv;
  std::deque<AVFrame*> queue;  // null: no more
  std::vector<AVFrame*> spare;
  std::size_t made = 0, limit = 4;
  std::thread thread;

  ~Lane() {
    for (AVFrame* f : spare) av_frame_free(&f);
    for (AVFrame* f : queue) av_frame_free(&f);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
  }
  // Waits while `limit` frames are already waiting: the encoder sets the pace.
  void put(AVFrame* f) {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return !f || queue.size() < limit; });
    queue.push_back(f);
    cv.notify_all();
  }
  AVFrame* next() {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return !queue.empty(); });
    AVFrame* f = queue.front();
    queue.pop_front();
    return f;
  }
  void give_back(AVFrame* f) {
    std::lock_guard lock(mu);
    if (spare.size() >= limit)
      av_frame_free(&f);
    else
      spare.push_back(f);
    cv.notify_all();
  }
  // A frame to fill: a spare one, a new one while fewer than `limit` exist, else the next
  // one the encoder is done with. Null when out of memory.
  AVFrame* take(const AVFrame& shape) {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return !spare.empty() || made < limit; });
    AVFrame* f = nullptr;
    if (!spare.empty()) {
      f = spare.back();
      spare.pop_back();
    } else {
      ++made;
      lock.unlock();
      f = av_frame_alloc();
      if (!f || av_frame_copy_props(f, &shape) < 0) return nullptr;
      f->format = shape.format;
      f->width = shape.width;
      f->height = shape.height;
      f->nb_samples = shape.nb_samples;
      f->sample_rate = shape.sample_rate;
      if (av_channel_layout_copy(&f->ch_layout, &shape.ch_layout) < 0 ||
          av_frame_get_buffer(f, 0) < 0) {
        av_frame_free(&f);
        return nullptr;
      }
      return f;
    }
    lock.unlock();
    if (av_frame_make_writable(f) < 0) av_frame_free(&f);
    return f;
  }
};

}  // namespace

// The encoder through FFmpeg's libraries.
class FfmpegWriter final : public VideoWriter {
 public:
  ~FfmpegWriter() override { abandon(); }
  bool open(std::FILE* file, const std::string& name, int w, int h, int sample_rate,
            std::string& error) override;
  void draw(const std::uint32_t* pixels, int y0, int y1) override;
  void frame() override;
  void sound(const std::vector<float>& samples) override;
  bool close(std::string& error) override;
  void abandon() override;
  bool has_sound() const override;
  std::string settings() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct FfmpegWriter::Impl {
  const Kind* kind = nullptr;
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;  // over the caller's file
  Lane video, audio;
  SwsContext* sws = nullptr;  // pixels for an encoder that does not take YUV 4:2:0
  SwrContext* swr = nullptr;
  AVAudioFifo* fifo = nullptr;
  AVFrame* picture_shape = nullptr;
  AVFrame* chunk_shape = nullptr;
  AVFrame* drawn = nullptr;             // the picture drawn so far, in the encoder's form
  std::vector<std::uint8_t> converted;  // the resampler's output, before the encoder's chunks
  std::int64_t frames = 0;
  std::int64_t samples = 0;
  bool running = false;
  std::mutex file_mu;   // the muxer and `failure`
  std::string failure;  // the first thing that went wrong
  std::atomic<bool> failed{false};

  ~Impl() {
    stop();
    av_frame_free(&picture_shape);
    av_frame_free(&chunk_shape);
    av_frame_free(&drawn);
    av_audio_fifo_free(fifo);
    swr_free(&swr);
    sws_freeContext(sws);
    if (format) {
      format->pb = nullptr;  // the caller's file, not the muxer's
      avformat_free_context(format);
    }
    free_io(io);
  }

  bool fail(const std::string& why) {
    std::lock_guard lock(file_mu);
    if (failure.empty()) failure = why;
    failed = true;
    return false;
  }

  // Hands `frame` (null: the end) to the lane's encoder and writes what comes out.
  bool encode(Lane& lane, AVFrame* frame) {
    AVCodecContext* c = lane.codec;
    int r = avcodec_send_frame(c, frame);
    if (r < 0) return fail(std::string(c->codec->name) + ": " + av_error(r));
    while ((r = avcodec_receive_packet(c, lane.packet)) >= 0) {
      // Every picture lasts one frame, the last one too.
      if (c->codec_type == AVMEDIA_TYPE_VIDEO && lane.packet->duration == 0)
        lane.packet->duration = 1;
      av_packet_rescale_ts(lane.packet, c->time_base, lane.stream->time_base);
      lane.packet->stream_index = lane.stream->index;
      std::lock_guard lock(file_mu);
      r = av_interleaved_write_frame(format, lane.packet);
      if (r < 0) {
        if (failure.empty()) failure = av_error(r);
        failed = true;
        return false;
      }
    }
    if (r != AVERROR(EAGAIN) && r != AVERROR_EOF)
      return fail(std::string(c->codec->name) + ": " + av_error(r));
    return true;
  }

  void run(Lane& lane) {
    while (AVFrame* f = lane.next()) {
      if (!failed) encode(lane, f);
      lane.give_back(f);
    }
    if (!failed) encode(lane, nullptr);
  }

  void start() {
    running = true;
    video.thread = std::thread([this] {
      pthread_setname_np(pthread_self(), "coil-video");
      run(video);
    });
    if (audio.codec)
      audio.thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "coil-audio");
        run(audio);
      });
  }

  // Ends both lanes: each encoder is flushed and its thread joined.
  void stop() {
    if (!running) return;
    running = false;
    video.put(nullptr);
    if (audio.codec) audio.put(nullptr);
    video.thread.join();
    if (audio.thread.joinable()) audio.thread.join();
  }

  bool open_codec(Lane& lane, const char* name, std::string& error,
                  const std::function<void(AVCodecContext*)>& setup, const char* options) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec) {
      error = std::string("this FFmpeg has no ") + name + " encoder";
      return false;
    }
    lane.codec = avcodec_alloc_context3(codec);
    lane.stream = avformat_new_stream(format, nullptr);
    lane.packet = av_packet_alloc();
    if (!lane.codec || !lane.stream || !lane.packet) {
      error = "out of memory";
      return false;
    }
    setup(lane.codec);
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
      lane.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* opts = options_of(options);
    int r = avcodec_open2(lane.codec, codec, &opts);
    av_dict_free(&opts);
    if (r >= 0) r = avcodec_parameters_from_context(lane.stream->codecpar, lane.codec);
    if (r < 0) {
      error = std::string(name) + ": " + av_error(r);
      return false;
    }
    lane.stream->time_base = lane.codec->time_base;
    return true;
  }

  // The muxer of the kind of file `name` names.
  bool open_format(const std::string& name, std::string& error) {
    kind = kind_of(name);
    if (!kind) {
      error = "the name must end in .mp4, .webm or .webp";
      return false;
    }
    int r = avformat_alloc_output_context2(&format, nullptr, kind->muxer, name.c_str());
    if (r < 0 || !format) {
      error = av_error(r);
      return false;
    }
    return true;
  }

  // The picture's encoder, and the frames it is drawn into and handed on in.
  bool open_video_stream(int w, int h, std::string& error) {
    const AVPixelFormat pixels = kind->pixels;
    auto setup = [&](AVCodecContext* c) {
      c->width = w;
      c->height = h;
      c->time_base = {1, VIDEO_FPS};
      c->framerate = {VIDEO_FPS, 1};
      c->pix_fmt = pixels;
      c->gop_size = 2 * VIDEO_FPS;
      c->thread_count = encoder_threads();
      if (c->pix_fmt == AV_PIX_FMT_YUV420P) {
        c->color_range = AVCOL_RANGE_MPEG;
        c->colorspace = AVCOL_SPC_BT709;
        c->color_primaries = AVCOL_PRI_BT709;
        c->color_trc = AVCOL_TRC_BT709;
      }
    };
    if (!open_codec(video, kind->video, error, setup, kind->video_options)) return false;
    if (pixels != AV_PIX_FMT_YUV420P) {
      sws =
          sws_getContext(w, h, AV_PIX_FMT_BGR0, w, h, pixels, SWS_POINT, nullptr, nullptr, nullptr);
      if (!sws) return fail_open("no conversion to the encoder's pixels", error);
    }
    video.limit = 8;
    picture_shape = av_frame_alloc();
    drawn = av_frame_alloc();
    if (!picture_shape || !drawn) return fail_open("out of memory", error);
    for (AVFrame* f : {picture_shape, drawn}) {
      f->format = pixels;
      f->width = w;
      f->height = h;
    }
    if (av_frame_get_buffer(drawn, 0) < 0) return fail_open("out of memory", error);
    return true;
  }

  // The sound's encoder, the resampler from the speaker's mono floats to it, and the queue
  // that cuts the sound into the encoder's chunks.
  bool open_audio_stream(int sample_rate, std::string& error) {
    const int bit_rate = kind->audio_bit_rate;
    auto setup = [&](AVCodecContext* c) {
      c->sample_rate = sample_rate;
      av_channel_layout_default(&c->ch_layout, 1);
      c->sample_fmt = c->codec->sample_fmts ? c->codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
      c->bit_rate = bit_rate;
      c->time_base = {1, sample_rate};
    };
    if (!open_codec(audio, kind->audio, error, setup, kind->audio_options)) return false;
    AVCodecContext* ac = audio.codec;
    AVChannelLayout mono;
    av_channel_layout_default(&mono, 1);
    int r = swr_alloc_set_opts2(&swr, &ac->ch_layout, ac->sample_fmt, ac->sample_rate, &mono,
                                AV_SAMPLE_FMT_FLT, sample_rate, 0, nullptr);
    if (r < 0 || (r = swr_init(swr)) < 0) return fail_open("resampler: " + av_error(r), error);
    fifo = av_audio_fifo_alloc(ac->sample_fmt, 1, 8192);
    chunk_shape = av_frame_alloc();
    if (!fifo || !chunk_shape) return fail_open("out of memory", error);
    chunk_shape->format = ac->sample_fmt;
    av_channel_layout_copy(&chunk_shape->ch_layout, &ac->ch_layout);
    chunk_shape->sample_rate = ac->sample_rate;
    chunk_shape->nb_samples = ac->frame_size > 0 ? ac->frame_size : 960;
    audio.limit = 64;
    return true;
  }

  // The caller's file as the muxer's output.
  bool attach_file(std::FILE* file, std::string& error) {
    io = file_io(file, true);
    if (!io) return fail_open("out of memory", error);
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->opaque = file;
    format->io_open = open_own_file;
    format->io_close2 = close_own_file;
    return true;
  }

  // The file's header, with the muxer's options for this kind: an .mp4 with its index first
  // (to play while it downloads), an animated picture that loops.
  bool write_header(std::string& error) {
    AVDictionary* mux = options_of(std::strcmp(kind->muxer, "mp4") == 0    ? "movflags=+faststart"
                                   : std::strcmp(kind->muxer, "webp") == 0 ? "loop=0"
                                                                           : "");
    int r = avformat_write_header(format, &mux);
    av_dict_free(&mux);
    if (r < 0) return fail_open(av_error(r), error);
    return true;
  }

  static bool fail_open(const std::string& why, std::string& error) {
    error = why;
    return false;
  }

  // Cuts the resampled sound into the encoder's chunks; `last` sends the short rest too.
  void encode_sound(bool last) {
    const int size = chunk_shape->nb_samples;
    const bool small_last = audio.codec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
    while (av_audio_fifo_size(fifo) >= size || (last && av_audio_fifo_size(fifo) > 0)) {
      int n = std::min(size, av_audio_fifo_size(fifo));
      AVFrame* chunk = audio.take(*chunk_shape);
      if (!chunk) {
        fail("out of memory");
        return;
      }
      chunk->nb_samples = small_last || n == size ? n : size;
      av_samples_set_silence(chunk->data, 0, chunk->nb_samples, 1, audio.codec->sample_fmt);
      av_audio_fifo_read(fifo, reinterpret_cast<void**>(chunk->data), n);
      chunk->pts = samples;
      samples += chunk->nb_samples;
      audio.put(chunk);
    }
  }
};

bool FfmpegWriter::has_sound() const { return impl_ && impl_->audio.codec; }

std::string FfmpegWriter::settings() const {
  if (!impl_) return {};
  std::string s = std::string(impl_->kind->video) + " " + impl_->kind->video_options;
  if (impl_->kind->audio)
    s += ", " + std::string(impl_->kind->audio) + " " +
         std::to_string(impl_->kind->audio_bit_rate / 1000) + " kb/s";
  s += ", " + std::to_string(encoder_threads()) + " encoder threads";
  return s;
}

bool FfmpegWriter::open(std::FILE* file, const std::string& name, int w, int h, int sample_rate,
                        std::string& error) {
  abandon();
  av_log_set_level(AV_LOG_ERROR);  // the encoders' reports are not ours to print
  auto p = std::make_unique<Impl>();
  if (!p->open_format(name, error) || !p->open_video_stream(w, h, error) ||
      (p->kind->audio && !p->open_audio_stream(sample_rate, error)) ||
      !p->attach_file(file, error) || !p->write_header(error))
    return false;
  p->start();
  impl_ = std::move(p);
  return true;
}

void FfmpegWriter::draw(const std::uint32_t* pixels, int y0, int y1) {
  Impl* p = impl_.get();
  if (!p || p->failed) return;
  AVFrame* f = p->drawn;
  if (p->sws) {
    const std::uint8_t* src[1] = {reinterpret_cast<const std::uint8_t*>(pixels)};
    const int stride[1] = {f->width * 4};
    sws_scale(p->sws, src, stride, 0, f->height, f->data, f->linesize);
  } else {
    to_yuv420(pixels, f->width, std::clamp(y0, 0, f->height), std::clamp(y1, 0, f->height), f);
  }
}

void FfmpegWriter::frame() {
  Impl* p = impl_.get();
  if (!p || p->failed) return;
  // A copy: the picture goes on being drawn while the encoder has this one.
  AVFrame* f = p->video.take(*p->picture_shape);
  if (!f) {
    p->fail("out of memory");
    return;
  }
  copy_picture(*p->drawn, *f);
  f->pts = p->frames++;
  p->video.put(f);
}

void FfmpegWriter::sound(const std::vector<float>& in) {
  Impl* p = impl_.get();
  if (!p || !p->audio.codec || p->failed || in.empty()) return;
  int room = swr_get_out_samples(p->swr, int(in.size())) + 16;
  p->converted.resize(std::size_t(room) * 8);
  std::uint8_t* out_planes[1] = {p->converted.data()};
  const std::uint8_t* in_planes[1] = {reinterpret_cast<const std::uint8_t*>(in.data())};
  int got = swr_convert(p->swr, out_planes, room, in_planes, int(in.size()));
  if (got < 0) {
    p->fail("resampler: " + av_error(got));
    return;
  }
  if (av_audio_fifo_write(p->fifo, reinterpret_cast<void**>(out_planes), got) < got) {
    p->fail("out of memory");
    return;
  }
  p->encode_sound(false);
}

bool FfmpegWriter::close(std::string& error) {
  Impl* p = impl_.get();
  if (!p) return true;
  if (p->audio.codec && !p->failed) {
    // What the resampler still holds, then the last short chunk.
    p->converted.resize(64 * 1024);
    std::uint8_t* out_planes[1] = {p->converted.data()};
    int got = swr_convert(p->swr, out_planes, int(p->converted.size() / 8), nullptr, 0);
    if (got > 0) av_audio_fifo_write(p->fifo, reinterpret_cast<void**>(out_planes), got);
    p->encode_sound(true);
  }
  p->stop();
  if (!p->failed) {
    int r = av_write_trailer(p->format);
    if (r < 0) p->fail(av_error(r));
  }
  // What the muxer still holds goes into the file; the file itself is the caller's to finish.
  avio_flush(p->io);
  if (p->io->error < 0) p->fail(av_error(p->io->error));
  bool ok = !p->failed;
  if (!ok) error = p->failure;
  impl_.reset();
  return ok;
}

void FfmpegWriter::abandon() { impl_.reset(); }

extern "C" __attribute__((visibility("default"))) VideoWriter* coil_new_video_writer(int version) {
  if (version != VIDEO_WRITER_VERSION) return nullptr;
  return new (std::nothrow) FfmpegWriter;
}
