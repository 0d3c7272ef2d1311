// SPDX-License-Identifier: MIT
// The score server's tables on either engine: the runs verified, and the queue of recordings
// waiting for a worker. Any number of server processes may share one database: a worker takes
// a recording for a while (its lease), and one taken by a process that died is taken again
// once the lease is over.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/replay.h"
#include "server/sql.h"

// The schema's version once every migration ran.
inline constexpr int SCHEMA_VERSION = 1;

struct StoredRun {
  std::int64_t id = 0;
  std::int64_t score = 0;
  int level = 0;
  std::string initials;
  std::string version;
  std::int64_t length_ns = 0;
  std::string trace_sha256;
  std::int64_t received_at = 0;  // seconds since 1970, UTC
  std::int64_t rank = 0;         // in its version's table of all time
  std::int64_t total = 0;        // entries in that table (as a run is answered; 0 in lists)
};

// A recording waiting in the queue, as a worker takes it.
struct QueuedRecording {
  std::int64_t id = 0;
  std::string recording;
  std::string recording_sha256;
  std::int64_t received_at = 0;
};

// What became of a queued recording.
struct QueueOutcome {
  bool done = false;        // verified or refused
  std::int64_t run_id = 0;  // when verified
  bool created = false;     // the run is new
  std::string refusal;      // when refused
};

// Each statement, or each transaction, has a connection to itself while it runs.
class ScoreDb {
 public:
  // One connection, taken by each statement in turn.
  explicit ScoreDb(std::unique_ptr<Sql> sql);
  // Up to `connections` of them, made by `open` when every one made is in use (the first at
  // once), so that a read of the table does not wait behind a write, nor a request behind a
  // worker waiting for the database's write lock.
  ScoreDb(std::function<std::unique_ptr<Sql>()> open, int connections);
  ~ScoreDb();
  Dialect dialect() const { return dialect_; }

  // Creates the tables or brings them to SCHEMA_VERSION; the version reached.
  int migrate();
  int schema_version();
  bool ready();

  // A run already verified from these very bytes.
  std::optional<StoredRun> run_by_recording(const std::string& recording_sha256);
  // Puts a recording in the queue (once: the same bytes again give the same entry).
  std::int64_t enqueue(const std::string& recording, const std::string& recording_sha256,
                       std::int64_t now);
  // Takes the oldest recording no worker holds, for `lease_s` seconds.
  std::optional<QueuedRecording> take(const std::string& worker, std::int64_t now,
                                      std::int64_t lease_s);
  // Stores the verified game and marks its queue entry done; a game already stored (the same
  // trace) is not stored again.
  void finish(const QueuedRecording& q, const FinishedGame& game, const std::string& version);
  void refuse(std::int64_t queue_id, const std::string& why);
  // Nothing when the entry is gone.
  std::optional<QueueOutcome> outcome(std::int64_t queue_id);
  void forget(std::int64_t queue_id);
  // Drops outcomes nobody came back for.
  void prune(std::int64_t older_than);

  std::optional<StoredRun> run(std::int64_t id);
  std::optional<std::string> recording(std::int64_t id);
  // Best first, from `since` on, of one version; each with its rank in that list.
  std::vector<StoredRun> table(const std::string& version, std::int64_t since, int limit);

 private:
  // A connection borrowed from the pool, given back when it goes.
  class Borrowed {
   public:
    Borrowed(ScoreDb& db, std::unique_ptr<Sql> sql) : db_(db), sql_(std::move(sql)) {}
    ~Borrowed();
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    Sql& operator*() { return *sql_; }
    Sql* operator->() { return sql_.get(); }

   private:
    ScoreDb& db_;
    std::unique_ptr<Sql> sql_;
  };
  Borrowed borrow();
  StoredRun with_rank(Sql& sql, StoredRun r);

  std::function<std::unique_ptr<Sql>()> open_;
  int most_ = 1, made_ = 0;
  Dialect dialect_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Sql>> idle_;
};
