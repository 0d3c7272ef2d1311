// SPDX-License-Identifier: MIT
#include "server/score_db.h"

namespace {

// Each migration takes the schema from the version before it to its own; "{id}" is the
// engine's self-numbering key.
const char* const MIGRATIONS[] = {
    // 1: runs and the queue.
    "CREATE TABLE runs ("
    " id {id},"
    " recording_sha256 TEXT NOT NULL UNIQUE,"
    " trace_sha256 TEXT NOT NULL,"
    " version TEXT NOT NULL,"
    " score BIGINT NOT NULL,"
    " level INTEGER NOT NULL,"
    " initials TEXT NOT NULL,"
    " length_ns BIGINT NOT NULL,"
    " seed INTEGER NOT NULL,"
    " received_at BIGINT NOT NULL,"
    " recording TEXT NOT NULL,"
    " UNIQUE (version, trace_sha256, initials));"
    "CREATE INDEX runs_best ON runs (version, score DESC, received_at, id);"
    "CREATE TABLE queue ("
    " id {id},"
    " recording_sha256 TEXT NOT NULL UNIQUE,"
    " recording TEXT NOT NULL,"
    " received_at BIGINT NOT NULL,"
    " taken_until BIGINT NOT NULL DEFAULT 0,"
    " taken_by TEXT,"
    " run_id BIGINT,"
    " created INTEGER NOT NULL DEFAULT 0,"
    " refusal TEXT);",
};

// Puts the engine's own key type in place of "{id}". The search starts from the front after each
// replacement and ends because neither replacement text contains "{id}" itself.
std::string for_engine(std::string s, Dialect d) {
  const std::string id = d == Dialect::sqlite ? "INTEGER PRIMARY KEY" : "BIGSERIAL PRIMARY KEY";
  for (std::size_t at; (at = s.find("{id}")) != std::string::npos;) s.replace(at, 4, id);
  return s;
}

// Cuts a migration at its semicolons, dropping them, so that it can be run one statement at a
// time. Text after the last semicolon is left out, and a semicolon inside a quoted literal would
// split its statement: a migration has to end in one and have none in its literals.
std::vector<std::string> statements(const std::string& s) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = s.find(';', from)) != std::string::npos; from = at + 1)
    out.push_back(s.substr(from, at - from));
  return out;
}

// SQL NULL reads as 0. migrate() depends on it: MAX(version) over an empty table gives one row
// holding NULL, which then means "no migration yet".
std::int64_t num(const SqlValue& v) { return v ? std::stoll(*v) : 0; }
std::string str(const SqlValue& v) { return v.value_or(""); }
std::string text(std::int64_t n) { return std::to_string(n); }

// The order here is the order run_of() reads by index; a column added or moved has to change in
// both.
const char* const RUN_COLUMNS =
    "id, score, level, initials, version, length_ns, trace_sha256, received_at";

StoredRun run_of(const SqlRow& r) {
  StoredRun s;
  s.id = num(r[0]);
  s.score = num(r[1]);
  s.level = int(num(r[2]));
  s.initials = str(r[3]);
  s.version = str(r[4]);
  s.length_ns = num(r[5]);
  s.trace_sha256 = str(r[6]);
  s.received_at = num(r[7]);
  return s;
}

// Holds a transaction open until it is committed; one not committed is rolled back.
class Transaction {
 public:
  Transaction(Sql& sql, const char* begin) : sql_(sql) { sql_.run(begin); }
  ~Transaction() {
    // A rollback that fails is swallowed: the destructor may be running while another exception
    // unwinds, and a second one leaving it would end the program.
    if (!done_) try {
        sql_.run("ROLLBACK");
      } catch (const SqlError&) {
      }
  }
  void commit() {
    sql_.run("COMMIT");
    // Set after COMMIT has returned, so a COMMIT that throws still leads to the ROLLBACK in the
    // destructor.
    done_ = true;
  }

 private:
  Sql& sql_;
  bool done_ = false;
};

// Runs `body` in one transaction. One cut short by the loss of its connection is run once more
// on the new one: each of ours can be, as what it finds done it does not do again.
template <class Body>
void in_transaction(Sql& sql, const char* begin, Body body) {
  // The Transaction lives inside the try, so it is rolled back and gone before the handler decides
  // on a second attempt. Errors other than a lost connection pass straight to the caller, and so
  // does a second loss. The body may therefore run twice and has to set afresh whatever it
  // captured by reference.
  for (int attempt = 0;; ++attempt) {
    try {
      Transaction t(sql, begin);
      body();
      t.commit();
      return;
    } catch (const SqlConnectionLost&) {
      if (attempt > 0) throw;
    }
  }
}

}  // namespace

// With open_ left empty, borrow() can make no further connection, and callers take turns on this
// one. The dialect is read in the initializer list, before the body moves the connection away.
ScoreDb::ScoreDb(std::unique_ptr<Sql> sql) : dialect_(sql->dialect()) {
  idle_.push_back(std::move(sql));
  made_ = 1;
}

ScoreDb::ScoreDb(std::function<std::unique_ptr<Sql>()> open, int connections)
    : open_(std::move(open)), most_(connections) {
  // Opened here rather than on first use because the dialect is learned from a live connection; if
  // opening fails, the constructor throws.
  idle_.push_back(open_());
  made_ = 1;
  dialect_ = idle_.back()->dialect();
}

ScoreDb::~ScoreDb() = default;

// Hands out an idle connection if there is one, else opens a new one while fewer than most_ are
// made, else waits for ~Borrowed to return one. A method that borrowed must pass its connection
// on, as with_rank() receives it: borrowing again while holding one would wait forever in a pool
// of one.
ScoreDb::Borrowed ScoreDb::borrow() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!idle_.empty()) {
      std::unique_ptr<Sql> sql = std::move(idle_.back());
      idle_.pop_back();
      return Borrowed(*this, std::move(sql));
    }
    if (open_ && made_ < most_) {
      // The place is counted before the lock is released, so that two threads cannot both take the
      // last one. Opening happens unlocked, so other threads can go on borrowing and returning
      // meanwhile. A failed opening gives the place back under the lock.
      ++made_;
      lock.unlock();
      try {
        return Borrowed(*this, open_());
      } catch (...) {
        lock.lock();
        --made_;
        throw;
      }
    }
    // Woken with or without cause, the loop looks at idle_ again, since another thread may have
    // taken the returned connection first.
    returned_.wait(lock);
  }
}

ScoreDb::Borrowed::~Borrowed() {
  {
    std::lock_guard lock(db_.mutex_);
    db_.idle_.push_back(std::move(sql_));
  }
  // Notified after the lock's block has ended, so the woken thread does not run straight into a
  // held mutex. One connection came back, so one waiter is enough.
  db_.returned_.notify_one();
}

int ScoreDb::migrate() {
  Borrowed c = borrow();
  c->run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
  // One server migrates while the others starting beside it wait.
  const bool pg = dialect() == Dialect::postgresql;
  int version = 0;
  // SQLite's IMMEDIATE takes the write lock before the version is read. PostgreSQL gets the same
  // order from the table lock below, whose EXCLUSIVE mode still lets plain reads through.
  in_transaction(*c, pg ? "BEGIN" : "BEGIN IMMEDIATE", [&] {
    if (pg) c->run("LOCK TABLE schema_version IN EXCLUSIVE MODE");
    auto rows = c->run("SELECT MAX(version) FROM schema_version");
    // Read inside the transaction and assigned anew on each attempt, so a server that waited sees
    // what the first one did and skips it.
    version = rows.empty() ? 0 : int(num(rows[0][0]));
    if (version > SCHEMA_VERSION)
      throw SqlError("the database's schema is version " + std::to_string(version) +
                     ", newer than this server's " + std::to_string(SCHEMA_VERSION));
    // MIGRATIONS[version] leads from version to version + 1. On an empty database version is 0,
    // MIGRATIONS[0] runs, a row with 1 is added and the loop ends at 1. The tables and the row are
    // committed together, so a failure halfway leaves the old version.
    for (; version < SCHEMA_VERSION; ++version) {
      for (const std::string& s : statements(for_engine(MIGRATIONS[version], dialect()))) c->run(s);
      c->run("INSERT INTO schema_version (version) VALUES ($1)", {text(version + 1)});
    }
  });
  return version;
}

int ScoreDb::schema_version() {
  Borrowed c = borrow();
  auto rows = c->run("SELECT MAX(version) FROM schema_version");
  return rows.empty() ? 0 : int(num(rows[0][0]));
}

bool ScoreDb::ready() {
  Borrowed c = borrow();
  try {
    if (!c->alive()) return false;
    auto rows = c->run("SELECT MAX(version) FROM schema_version");
    // Both an older and a newer schema count as not ready. A database without the schema_version
    // table ends in the handler below with the same answer.
    return !rows.empty() && num(rows[0][0]) == SCHEMA_VERSION;
  } catch (const SqlError&) {
    return false;
  }
}

// The rank is one more than the number of runs ahead, with ties going to the earlier received and
// then to the lower id, the order table() sorts by. For a run with score 500, received at 100 and
// id 7, the runs (600, 200, 9), (500, 90, 8) and (500, 100, 3) are ahead, so its rank is 4.
StoredRun ScoreDb::with_rank(Sql& sql, StoredRun r) {
  auto rows = sql.run(
      "SELECT COUNT(*) FROM runs WHERE version = $1 AND (score > $2 OR (score = $2 AND "
      "(received_at < $3 OR (received_at = $3 AND id < $4))))",
      {r.version, text(r.score), text(r.received_at), text(r.id)});
  r.rank = num(rows[0][0]) + 1;
  r.total = num(sql.run("SELECT COUNT(*) FROM runs WHERE version = $1", {r.version})[0][0]);
  return r;
}

std::optional<StoredRun> ScoreDb::run_by_recording(const std::string& recording_sha256) {
  Borrowed c = borrow();
  auto rows =
      c->run(std::string("SELECT ") + RUN_COLUMNS + " FROM runs WHERE recording_sha256 = $1",
             {recording_sha256});
  if (rows.empty()) return std::nullopt;
  return with_rank(*c, run_of(rows[0]));
}

std::int64_t ScoreDb::enqueue(const std::string& recording, const std::string& recording_sha256,
                              std::int64_t now) {
  Borrowed c = borrow();
  c->run(
      "INSERT INTO queue (recording_sha256, recording, received_at) VALUES ($1, $2, $3) "
      "ON CONFLICT (recording_sha256) DO NOTHING",
      {recording_sha256, recording, text(now)});
  // Read back instead of using RETURNING, because an insert that met a conflict returns no row. An
  // entry already there keeps its id and its first received_at. No row at all means it was deleted
  // between the two statements.
  auto rows = c->run("SELECT id FROM queue WHERE recording_sha256 = $1", {recording_sha256});
  if (rows.empty()) throw SqlError("the queued recording is gone");
  return num(rows[0][0]);
}

std::optional<QueuedRecording> ScoreDb::take(const std::string& worker, std::int64_t now,
                                             std::int64_t lease_s) {
  Borrowed c = borrow();
  // PostgreSQL: a row another process is taking at this moment is passed over, not waited for.
  const std::string lock_rows = dialect() == Dialect::postgresql ? " FOR UPDATE SKIP LOCKED" : "";
  // Choosing and marking are one statement, so two workers cannot leave with the same row.
  // taken_until starts at 0, which makes a new entry free at once. Taken at 1000 for 60 seconds,
  // it holds 1060 and is free again from 1061, as the comparison is strict.
  auto rows = c->run(
      "UPDATE queue SET taken_until = $1, taken_by = $2 WHERE id = (SELECT id FROM queue "
      "WHERE run_id IS NULL AND refusal IS NULL AND taken_until < $3 ORDER BY id LIMIT 1" +
          lock_rows + ") RETURNING id, recording, recording_sha256, received_at",
      {text(now + lease_s), worker, text(now)});
  if (rows.empty()) return std::nullopt;
  return QueuedRecording{num(rows[0][0]), str(rows[0][1]), str(rows[0][2]), num(rows[0][3])};
}

void ScoreDb::finish(const QueuedRecording& q, const FinishedGame& game,
                     const std::string& version) {
  Borrowed c = borrow();
  // SQLite: the write lock is taken at once, so that two processes never both read and then
  // find they cannot write. Run again after a lost connection, a run the first attempt stored
  // is found and not stored twice (it is then no longer "created").
  in_transaction(*c, dialect() == Dialect::sqlite ? "BEGIN IMMEDIATE" : "BEGIN", [&] {
    // ON CONFLICT names no column, so it covers both unique keys of runs: the same bytes, and the
    // same trace with the same version and initials. In either case no row comes back, and the
    // select below looks for the stored run by both keys.
    auto made = c->run(
        "INSERT INTO runs (recording_sha256, trace_sha256, version, score, level, initials, "
        "length_ns, seed, received_at, recording) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, "
        "$10) ON CONFLICT DO NOTHING RETURNING id",
        {q.recording_sha256, game.trace_sha256, version, text(game.score), text(game.level),
         game.initials, text(std::int64_t(game.length_ns)), text(game.seed), text(q.received_at),
         q.recording});
    std::int64_t id = 0;
    if (!made.empty()) {
      id = num(made[0][0]);
    } else {
      auto rows = c->run(
          "SELECT id FROM runs WHERE (version = $1 AND trace_sha256 = $2 AND initials = $3) OR "
          "recording_sha256 = $4",
          {version, game.trace_sha256, game.initials, q.recording_sha256});
      if (rows.empty()) throw SqlError("the run is neither new nor stored");
      id = num(rows[0][0]);
    }
    // Setting run_id is what takes the entry out of take()'s choice and makes outcome() report it
    // done. The recording is emptied because the runs table holds the text; the column is NOT
    // NULL, hence the empty string.
    c->run("UPDATE queue SET run_id = $1, created = $2, recording = '' WHERE id = $3",
           {text(id), made.empty() ? "0" : "1", text(q.id)});
  });
}

void ScoreDb::refuse(std::int64_t queue_id, const std::string& why) {
  Borrowed c = borrow();
  // A refusal that is not NULL closes the entry just as a run_id does.
  c->run("UPDATE queue SET refusal = $1, recording = '' WHERE id = $2", {why, text(queue_id)});
}

std::optional<QueueOutcome> ScoreDb::outcome(std::int64_t queue_id) {
  Borrowed c = borrow();
  auto rows = c->run("SELECT run_id, created, refusal FROM queue WHERE id = $1", {text(queue_id)});
  if (rows.empty()) return std::nullopt;
  QueueOutcome o;
  o.run_id = num(rows[0][0]);
  o.created = num(rows[0][1]) != 0;
  o.refusal = str(rows[0][2]);
  // Tested on NULL and not on the values, since num() and str() turn NULL into 0 and an empty
  // string.
  o.done = rows[0][0].has_value() || rows[0][2].has_value();
  return o;
}

void ScoreDb::forget(std::int64_t queue_id) {
  Borrowed c = borrow();
  c->run("DELETE FROM queue WHERE id = $1", {text(queue_id)});
}

void ScoreDb::prune(std::int64_t older_than) {
  Borrowed c = borrow();
  // Entries still undecided stay however old they are. The age is counted from receipt, not from
  // the verdict.
  c->run("DELETE FROM queue WHERE (run_id IS NOT NULL OR refusal IS NOT NULL) AND received_at < $1",
         {text(older_than)});
}

std::optional<StoredRun> ScoreDb::run(std::int64_t id) {
  Borrowed c = borrow();
  auto rows = c->run(std::string("SELECT ") + RUN_COLUMNS + " FROM runs WHERE id = $1", {text(id)});
  if (rows.empty()) return std::nullopt;
  return with_rank(*c, run_of(rows[0]));
}

std::optional<std::string> ScoreDb::recording(std::int64_t id) {
  Borrowed c = borrow();
  auto rows = c->run("SELECT recording FROM runs WHERE id = $1", {text(id)});
  if (rows.empty()) return std::nullopt;
  return str(rows[0][0]);
}

std::vector<StoredRun> ScoreDb::table(const std::string& version, std::int64_t since, int limit) {
  Borrowed c = borrow();
  auto rows = c->run(std::string("SELECT ") + RUN_COLUMNS +
                         " FROM runs WHERE version = $1 AND received_at >= $2 "
                         "ORDER BY score DESC, received_at, id LIMIT " +
                         std::to_string(limit),
                     {version, text(since)});
  std::vector<StoredRun> out;
  for (const SqlRow& r : rows) {
    out.push_back(run_of(r));
    // The place in this list, so with a later `since` it can be better than the rank of all time
    // that with_rank() gives.
    out.back().rank = std::int64_t(out.size());
  }
  return out;
}
