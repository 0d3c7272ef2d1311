// SPDX-License-Identifier: MIT
#include "core/pc/trace_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/pc/heap_route.h"
#include "core/pc/stream_copy.h"
#include "core/pc/trace_digest.h"

// The page is built without threads: there the lines are made on the game's thread.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define COIL_TRACE_THREAD 0
#else
#define COIL_TRACE_THREAD 1
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <pthread.h>
#endif

namespace {

// The lines still to make go in batches: each an Entry and its values, padded to 16 bytes.
struct Entry {
  TraceWriter::Format format;
  std::size_t size;
};
constexpr std::size_t BATCH = 64 * 1024;
constexpr std::size_t HERE_BATCH = 2 * (sizeof(Entry) + TraceWriter::LINE_ROOM);
constexpr std::size_t FILE_BLOCK = 64 * 1024;
using Batch = std::vector<std::uint8_t>;

constexpr std::size_t padded(std::size_t n) { return (n + 15) & ~std::size_t(15); }

char* copy_text(const void* values, std::size_t size, char* out) {
  std::memcpy(out, values, size);
  return out + size;
}

}  // namespace

struct TraceWriter::Lines {
  explicit Lines(TraceWriter& writer) : w(writer) {}
  TraceWriter& w;

  // The game's thread fills this one.
  Batch filling = Batch(BATCH);
  std::size_t used = 0;
  std::size_t made = 1;  // batches allocated

  // Whichever thread makes the lines makes them here and hashes them at once, while they are in
  // its cache; the file is written a block of lines at a time.
  std::vector<char> file = std::vector<char>(FILE_BLOCK + LINE_ROOM);
  std::size_t file_used = 0;
  std::uint64_t bytes = 0;  // of every line made

  void make(const std::uint8_t* p, std::size_t n) {
    for (const std::uint8_t* end = p + n; p < end;) {
      Entry e;
      std::memcpy(&e, p, sizeof e);
      p += sizeof e;
      char* line = file.data() + file_used;
      char* line_end = e.format(p, e.size, line);
      p += padded(e.size);
      *line_end++ = '\n';
      const std::size_t size = std::size_t(line_end - line);
      bytes += size;
      if (w.digest_) w.digest_->add(std::string_view(line, size));
      if (!w.out_ || w.closed_) continue;
      file_used += size;
      if (file_used >= FILE_BLOCK) write_file();
    }
  }

  void write_file() {
    if (file_used) w.out_->write(file.data(), file_used);
    file_used = 0;
  }

#if COIL_TRACE_THREAD
  static constexpr std::size_t BATCHES = 4;  // the most in use at once: the game's thread waits
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::pair<Batch, std::size_t>> full;  // in order, with the bytes each holds
  std::vector<Batch> spare;
  bool making = false;
  bool stop = false;
  bool here = false;  // no worker: the lines are made on the game's thread
  std::thread worker;

  void work() {
    pthread_setname_np(pthread_self(), "coil-trace");
    std::unique_lock lock(m);
    for (;;) {
      cv.wait(lock, [&] { return stop || !full.empty(); });
      if (full.empty()) return;
      auto [batch, size] = std::move(full.front());
      full.pop_front();
      making = true;
      lock.unlock();
      make(batch.data(), size);
      lock.lock();
      making = false;
      spare.push_back(std::move(batch));
      cv.notify_all();
    }
  }

  void hand_over() {
    if (here) {
      make(filling.data(), used);
      used = 0;
      return;
    }
    stream_fence();
    std::unique_lock lock(m);
    if (!worker.joinable()) worker = std::thread([this] { work(); });
    full.emplace_back(std::move(filling), used);
    used = 0;
    cv.notify_all();
    if (made < BATCHES && spare.empty()) {
      ++made;
      lock.unlock();
      filling = Batch(BATCH);
    } else {
      cv.wait(lock, [&] { return !spare.empty(); });
      filling = std::move(spare.back());
      spare.pop_back();
    }
  }

  void flush() {
    if (!worker.joinable()) {
      make(filling.data(), used);  // a short run never needs the thread
      used = 0;
      return;
    }
    if (used) hand_over();
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return full.empty() && !making; });
  }

  ~Lines() {
    {
      std::lock_guard lock(m);
      stop = true;
    }
    cv.notify_all();
    if (worker.joinable()) worker.join();
  }
#else
  void hand_over() {
    make(filling.data(), used);
    used = 0;
  }
  void flush() { hand_over(); }
#endif
};

TraceWriter::TraceWriter(std::unique_ptr<TraceOutput> out)
    : out_(std::move(out)), lines_(std::make_unique<Lines>(*this)) {}

TraceWriter::~TraceWriter() {
  close();
  if (digest_) digest_->set_before_reading(nullptr);
}

void TraceWriter::write(Format format, const void* values, std::size_t size) {
  Lines& l = *lines_;
  ++count_;
  if (l.filling.size() - l.used < sizeof(Entry) + padded(size)) {
    AllocateBeside here(this);
    l.hand_over();
  }
  const Entry e{format, size};
  stream_copy(l.filling.data() + l.used, &e, sizeof e);
  stream_copy(l.filling.data() + l.used + sizeof e, values, size);
  l.used += sizeof e + padded(size);
}

void TraceWriter::write_line(std::string_view text) {
  write(copy_text, text.data(), std::min(text.size(), LINE_ROOM - 1));
}

void TraceWriter::flush() {
  AllocateBeside here(this);
  lines_->flush();
}

void TraceWriter::make_lines_here() {
  AllocateBeside here(this);
  flush();
#if COIL_TRACE_THREAD
  lines_->here = true;
#endif
  // Made on the game's thread, a line is made soon after it is written: a few will do, and
  // without a file the lines need room for only one at a time.
  lines_->filling = Batch(HERE_BATCH);
  if (!out_) lines_->file = std::vector<char>(LINE_ROOM);
}

std::uint64_t TraceWriter::bytes() {
  flush();
  return lines_->bytes;
}

void TraceWriter::cut_at(std::uint64_t bytes) {
  AllocateBeside here(this);
  flush();
  lines_->write_file();
  if (out_ && !closed_) out_->restart_at(bytes);
  lines_->bytes = bytes;
}

void TraceWriter::restart_at(std::uint64_t lines, std::uint64_t bytes) {
  cut_at(bytes);
  count_ = 0;
  skip_ = lines;
}

void TraceWriter::go_on_at(std::uint64_t lines, std::uint64_t bytes) {
  cut_at(bytes);
  count_ = lines;
  skip_ = 0;
}

bool TraceWriter::close() {
  AllocateBeside here(this);
  flush();
  if (!out_ || closed_) return error_.empty();
  lines_->write_file();
  closed_ = true;
  return out_->finish(error_);
}

void TraceWriter::discard() {
  AllocateBeside here(this);
  flush();
  lines_->file_used = 0;
  if (out_ && !closed_) out_->discard();
  closed_ = true;
}

void TraceWriter::set_digest(TraceDigest* digest) {
  flush();
  if (digest_) digest_->set_before_reading(nullptr);
  digest_ = digest;
  if (digest_) digest_->set_before_reading([this] { flush(); });
}
