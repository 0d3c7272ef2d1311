// SPDX-License-Identifier: MIT
#include "run/wav_writer.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/pc/heap_route.h"

namespace {
// Encodes mono 16-bit samples as a WAV file, and reads such a file back. The constructor writes a
// provisional header, each write() appends converted samples and counts them, and close() uses
// that count to put the final header in place. When the sizes outgrow the limit, make_rf64() first
// shifts the samples to make room for the longer header. Numbers go through byte helpers that
// store the low byte first, so the layout does not depend on the host's byte order.
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void put64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
std::uint32_t get32(const std::uint8_t* p) {
  // The top byte is widened to unsigned before its shift, as a byte of 0x80 or more shifted by 24
  // would reach the sign bit of an int.
  return std::uint32_t(p[0] | p[1] << 8 | p[2] << 16) | std::uint32_t(p[3]) << 24;
}
std::uint64_t get64(const std::uint8_t* p) {
  return std::uint64_t(get32(p)) | std::uint64_t(get32(p + 4)) << 32;
}

constexpr std::size_t WAV_HEADER = 44;
constexpr std::size_t DS64_CHUNK = 36;  // "ds64", its size, three 64-bit sizes, a table count
constexpr std::uint32_t UNKNOWN = 0xFFFFFFFF;
}  // namespace

std::vector<std::uint8_t> wav_header(int rate, std::uint64_t samples, bool rf64) {
  const std::uint64_t data = samples * 2;
  std::vector<std::uint8_t> h(WAV_HEADER + (rf64 ? DS64_CHUNK : 0));
  std::uint8_t* p = h.data();
  // The RIFF size leaves out its own id and size field, 8 bytes: 1000 samples are 2000 bytes of
  // data and give 2036, or 2072 with the ds64 chunk.
  const std::uint64_t riff = h.size() - 8 + data;
  std::memcpy(p, rf64 ? "RF64" : "RIFF", 4);
  put32(p + 4, rf64 || riff > WAV_RIFF_LIMIT ? UNKNOWN : std::uint32_t(riff));
  std::memcpy(p + 8, "WAVE", 4);
  p += 12;
  if (rf64) {
    std::memcpy(p, "ds64", 4);
    put32(p + 4, 28);
    put64(p + 8, riff);
    put64(p + 16, data);
    put64(p + 24, samples);
    put32(p + 32, 0);  // no table of other chunks' sizes
    p += DS64_CHUNK;
  }
  std::memcpy(p, "fmt ", 4);
  put32(p + 4, 16);
  put16(p + 8, 1);   // PCM
  put16(p + 10, 1);  // mono
  put32(p + 12, std::uint32_t(rate));
  // Bytes per second: each mono sample takes two bytes, so a rate of 22050 gives 44100.
  put32(p + 16, std::uint32_t(rate) * 2);
  put16(p + 20, 2);
  put16(p + 22, 16);
  std::memcpy(p + 24, "data", 4);
  put32(p + 28, rf64 || data > WAV_RIFF_LIMIT ? UNKNOWN : std::uint32_t(data));
  return h;
}

WavWriter::WavWriter(const std::string& path, int rate, std::uint64_t riff_limit)
    : rate_(rate), riff_limit_(riff_limit) {
  if (!out_.open(path, error_)) return;
  // A stream that cannot be rewound keeps the sizes of a stream of unknown length.
  auto h = wav_header(rate_, out_.seekable() ? 0 : WAV_RIFF_LIMIT, false);
  out_.write(h.data(), h.size());
}

void WavWriter::write(const std::vector<float>& samples) {
  AllocateBeside here(this);
  if (!out_.is_open()) return;
  const std::size_t n = samples.size();
  pcm_.resize(n);
  for (std::size_t i = 0; i < n;) {
    // Much of a long run is silence: four zeros at a time are passed over.
    if (std::uint64_t four[2]; i + 4 <= n) {
      std::memcpy(four, &samples[i], sizeof four);
      // Tests the bits, not the values: a negative zero has its sign bit set and takes the slower
      // path below, which also yields 0.
      if ((four[0] | four[1]) == 0) {
        std::memset(&pcm_[i], 0, 4 * sizeof pcm_[0]);
        i += 4;
        continue;
      }
    }
    auto q = pcm_sample(samples[i]);
    // The file holds little-endian samples, so a big-endian host swaps the two bytes before they
    // are stored.
    if constexpr (std::endian::native == std::endian::big)
      q = std::int16_t(std::uint16_t(q) << 8 | std::uint16_t(q) >> 8);
    pcm_[i++] = q;
  }
  out_.write(pcm_.data(), pcm_.size() * 2);
  samples_ += samples.size();
}

// Moves the samples back by the size of the ds64 chunk, from the end, so the larger header
// fits in front of them; done once, when a long run ends.
bool WavWriter::make_rf64() {
  std::FILE* f = out_.file();
  // pread and pwrite bypass the stream's buffer, so samples still held there must reach the file
  // first.
  if (std::fflush(f) != 0) return false;
  const int fd = fileno(f);
  std::vector<std::uint8_t> buf(std::size_t(1) << 20);
  std::uint64_t left = samples_ * 2;
  while (left > 0) {
    const std::size_t n = std::size_t(std::min<std::uint64_t>(left, buf.size()));
    left -= n;
    // The target lies only 36 bytes past the source, so going front to back would overwrite
    // samples not yet read. With 1 MiB and 10 bytes of data, the last 1 MiB moves from offset 54
    // to 90, then the first 10 bytes from 44 to 80.
    const off_t from = off_t(WAV_HEADER + left);
    if (pread(fd, buf.data(), n, from) != ssize_t(n) ||
        pwrite(fd, buf.data(), n, from + off_t(DS64_CHUNK)) != ssize_t(n))
      return false;
  }
  auto h = wav_header(rate_, samples_, true);
  return pwrite(fd, h.data(), h.size(), 0) == ssize_t(h.size());
}

bool WavWriter::close() {
  if (!out_.is_open()) return out_.finish(error_);
  if (out_.seekable() && !out_.failed()) {
    // Compares the RIFF size a plain header would need. With the default limit, 2147483629 samples
    // still fit (4294967294); one more makes the file RF64.
    const bool rf64 = WAV_HEADER - 8 + samples_ * 2 > riff_limit_;
    if (rf64) {
      if (!make_rf64()) out_.note_failure();
    } else {
      // This header is as long as the provisional one, 44 bytes, so it replaces it without
      // touching the samples.
      auto h = wav_header(rate_, samples_, false);
      if (std::fseek(out_.file(), 0, SEEK_SET) != 0) out_.note_failure();
      out_.write(h.data(), h.size());
    }
  }
  return out_.finish(error_);
}

std::vector<std::int16_t> read_wav(const std::string& path, int* rate) {
  std::vector<std::int16_t> out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  std::uint8_t h[WAV_HEADER + DS64_CHUNK];
  std::size_t got = std::fread(h, 1, WAV_HEADER, f);
  bool rf64 = got == WAV_HEADER && std::memcmp(h, "RF64", 4) == 0;
  if (rf64) got += std::fread(h + WAV_HEADER, 1, DS64_CHUNK, f);
  // In RF64 the ds64 chunk sits between "WAVE" and "fmt ", which moves the later fields by 36
  // bytes.
  const std::uint8_t* fmt = h + 12 + (rf64 ? DS64_CHUNK : 0);
  if (got == WAV_HEADER + (rf64 ? DS64_CHUNK : 0) && (rf64 || std::memcmp(h, "RIFF", 4) == 0)) {
    if (rate) *rate = int(get32(fmt + 12));
    std::uint64_t bytes = rf64 ? get64(h + 28) : get32(fmt + 28);
    std::uint8_t b[2];
    // Ends at the stated size or at the end of the file, whichever comes first, so a stream whose
    // size reads 0xFFFFFFFF still gives its samples.
    while (bytes >= 2 && std::fread(b, 1, 2, f) == 2) {
      out.push_back(std::int16_t(b[0] | b[1] << 8));
      bytes -= 2;
    }
  }
  std::fclose(f);
  return out;
}
