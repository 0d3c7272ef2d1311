// SPDX-License-Identifier: MIT
// Streams mono 16-bit PCM to a WAV file; the header's sizes are filled in on close.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class WavWriter {
 public:
  WavWriter(const std::string& path, int rate);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool ok() const { return file_ != nullptr; }
  void write(const std::vector<float>& samples);
  // Finishes the header; returns false if anything could not be written.
  bool close();

 private:
  std::FILE* file_ = nullptr;
  int rate_;
  std::uint32_t samples_ = 0;
  bool failed_ = false;
  std::vector<std::int16_t> pcm_;  // little-endian samples, reused for every write
};

// Reads back a mono 16-bit WAV file written by WavWriter (tests and tools); empty on error.
std::vector<std::int16_t> read_wav(const std::string& path, int* rate = nullptr);
