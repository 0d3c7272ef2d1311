// SPDX-License-Identifier: MIT
// Streams mono 16-bit PCM to a WAV file; the header's sizes are filled in on close. A file
// whose sizes pass what 32 bits hold (4 GiB) becomes RF64, the 64-bit form of WAV.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/pc/speaker.h"
#include "run/output_file.h"

// The RIFF sizes of a plain WAV stop here; past it the file is written as RF64.
inline constexpr std::uint64_t WAV_RIFF_LIMIT = 0xFFFFFFFFULL;

// The header of a file of `samples` samples: 44 bytes of WAV, or 80 of RF64 (with its ds64
// chunk) when `rf64`. Sizes a header cannot hold (a stream of unknown length) read 0xFFFFFFFF.
std::vector<std::uint8_t> wav_header(int rate, std::uint64_t samples, bool rf64);

// A sample as 16-bit PCM: clipped to -1..1 and rounded half away from zero (lround's result,
// the sum being exact in double).
inline std::int16_t pcm_sample(float sample) {
  double v = std::min(std::max(sample, -1.0f), 1.0f) * 32767.0f;
  return std::int16_t(std::int32_t(v + std::copysign(0.5, v)));
}

class WavWriter : public SoundSink {
 public:
  // `riff_limit` only for tests: the RIFF size past which the file becomes RF64.
  WavWriter(const std::string& path, int rate, std::uint64_t riff_limit = WAV_RIFF_LIMIT);
  ~WavWriter() override { close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool ok() const { return out_.is_open(); }
  // Why the file could not be opened or finished.
  const std::string& error() const { return error_; }
  void write(const std::vector<float>& samples) override;
  // Finishes the header and renames the file over its target; false if anything could not be
  // written.
  bool close();
  // Leaves the target as it was.
  void discard() { out_.discard(); }

 private:
  bool make_rf64();
  OutputFile out_;
  std::string error_;
  int rate_;
  std::uint64_t riff_limit_;
  std::uint64_t samples_ = 0;
  std::vector<std::int16_t> pcm_;  // little-endian samples, reused for every write
};

// Reads back a mono 16-bit WAV or RF64 file written by WavWriter (tests and tools); empty on
// error.
std::vector<std::int16_t> read_wav(const std::string& path, int* rate = nullptr);
