// SPDX-License-Identifier: MIT
#include "platform/wav_writer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {
// Writes mono 16-bit PCM by putting down a 44-byte header with zero sizes, appending converted
// float samples, and filling in the sizes once the count is known. The constructor opens the file,
// write() converts each block into pcm_ and adds to samples_, and close() seeks back to the start
// and rewrites the header, so the output has to be seekable. A failed write only sets failed_,
// which close() reports at the end. Header numbers are stored byte by byte, lowest first, so they
// come out little-endian on any host.
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void header(std::uint8_t* h, int rate, std::uint32_t samples) {
  std::memcpy(h, "RIFF", 4);
  // This size leaves out the first 8 bytes of the file, so it is 44 - 8 = 36 plus two bytes a
  // sample: 1000 samples give 2036 here and 2000 in the data chunk.
  put32(h + 4, 36 + samples * 2);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 1);  // PCM
  put16(h + 22, 1);  // mono
  put32(h + 24, std::uint32_t(rate));
  put32(h + 28, std::uint32_t(rate) * 2);
  put16(h + 32, 2);
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, samples * 2);
}
}  // namespace

WavWriter::WavWriter(const std::string& path, int rate) : rate_(rate) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return;
  std::uint8_t h[44];
  header(h, rate_, 0);
  if (std::fwrite(h, 1, 44, file_) != 44) failed_ = true;
}

WavWriter::~WavWriter() { close(); }

void WavWriter::write(const std::vector<float>& samples) {
  if (!file_) return;
  const std::size_t n = samples.size();
  pcm_.resize(n);
  for (std::size_t i = 0; i < n;) {
    // Much of a long run is silence: four zeros at a time are passed over.
    if (std::uint64_t four[2]; i + 4 <= n) {
      std::memcpy(four, &samples[i], sizeof four);
      if ((four[0] | four[1]) == 0) {
        std::memset(&pcm_[i], 0, 4 * sizeof pcm_[0]);
        i += 4;
        continue;
      }
    }
    // Rounded half away from zero; the sum is exact in double, so this is lround's result.
    double v = std::min(std::max(samples[i], -1.0f), 1.0f) * 32767.0f;
    // The cast cuts toward zero, so the added half does the rounding: 0.5 becomes 16383.5 + 0.5 =
    // 16384, and -0.5 becomes -16384. The clamp above keeps the result within 32767 either way, so
    // it fits.
    auto q = std::int16_t(std::int32_t(v + std::copysign(0.5, v)));
    if constexpr (std::endian::native == std::endian::big)
      q = std::int16_t(std::uint16_t(q) << 8 | std::uint16_t(q) >> 8);
    pcm_[i++] = q;
  }
  if (std::fwrite(pcm_.data(), 2, pcm_.size(), file_) != pcm_.size()) failed_ = true;
  samples_ += std::uint32_t(samples.size());
}

bool WavWriter::close() {
  // The destructor calls this again after an explicit close(); the null file_ makes that second
  // call do nothing but repeat the result.
  if (!file_) return !failed_;
  std::uint8_t h[44];
  header(h, rate_, samples_);
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, 44, file_) != 44) failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

std::vector<std::int16_t> read_wav(const std::string& path, int* rate) {
  std::vector<std::int16_t> out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  std::uint8_t h[44];
  if (std::fread(h, 1, 44, f) == 44 && std::memcmp(h, "RIFF", 4) == 0) {
    if (rate) *rate = int(h[24] | h[25] << 8 | h[26] << 16 | h[27] << 24);
    std::uint8_t b[2];
    while (std::fread(b, 1, 2, f) == 2) out.push_back(std::int16_t(b[0] | b[1] << 8));
  }
  std::fclose(f);
  return out;
}
