// SPDX-License-Identifier: MIT
#include <sqlite3.h>

#include <cctype>

#include "server/sql.h"

namespace {

// Runs each statement on one SQLite connection: the text is rewritten to SQLite's parameter form,
// prepared, bound and stepped to the end, and its rows are copied out as text before the statement
// is finalized. open_database picks the engine by the URL's prefix and reaches this class through
// open_sqlite. The connection is opened without SQLite's own mutex, so calls on one object must
// not overlap between threads.
class SqliteSql final : public Sql {
 public:
  explicit SqliteSql(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open can still leave a handle that holds the message, so it is read before the
      // close. The close belongs here because a constructor that throws runs no destructor.
      std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw SqlError("cannot open SQLite database " + path + ": " + why);
    }
    // Other processes (a second server on the same file) wait rather than fail at once.
    sqlite3_busy_timeout(db_, 5000);
    run("PRAGMA journal_mode=WAL", {});
    run("PRAGMA foreign_keys=ON", {});
  }
  ~SqliteSql() override { sqlite3_close(db_); }

  Dialect dialect() const override { return Dialect::sqlite; }
  bool alive() override { return true; }

  std::vector<SqlRow> run(const std::string& statement,
                          const std::vector<SqlValue>& params) override {
    sqlite3_stmt* st = nullptr;
    const std::string text = numbered(statement);
    if (sqlite3_prepare_v2(db_, text.c_str(), int(text.size()), &st, nullptr) != SQLITE_OK)
      throw SqlError(sqlite3_errmsg(db_));
    // Finalizes on every way out from here, a throw included; sqlite3_close refuses while a
    // statement is still open.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> hold(st, sqlite3_finalize);
    for (std::size_t i = 0; i < params.size(); ++i) {
      const int at = int(i) + 1;
      const int rc = params[i] ? sqlite3_bind_text(st, at, params[i]->data(),
                                                   int(params[i]->size()), SQLITE_TRANSIENT)
                               : sqlite3_bind_null(st, at);
      if (rc != SQLITE_OK) throw SqlError(sqlite3_errmsg(db_));
    }
    std::vector<SqlRow> rows;
    for (;;) {
      const int rc = sqlite3_step(st);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) throw SqlError(sqlite3_errmsg(db_));
      SqlRow row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        if (sqlite3_column_type(st, c) == SQLITE_NULL) {
          row.emplace_back();
          continue;
        }
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        // The byte count is asked for after the text, since fetching the text may convert the
        // value; using it keeps embedded zero bytes.
        row.emplace_back(std::string(p, std::size_t(sqlite3_column_bytes(st, c))));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

 private:
  // "$N" as SQLite's "?N", so that a parameter named twice or out of order binds by number.
  static std::string numbered(const std::string& s) {
    std::string out = s;
    for (std::size_t i = 0; i + 1 < out.size(); ++i)
      if (out[i] == '$' && std::isdigit(static_cast<unsigned char>(out[i + 1]))) out[i] = '?';
    return out;
  }

  sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<Sql> open_sqlite(const std::string& path) {
  return std::make_unique<SqliteSql>(path);
}

std::unique_ptr<Sql> open_database(const std::string& url) {
  // 7 is the length of "sqlite:", so "sqlite:a.db" opens "a.db".
  if (url.rfind("sqlite:", 0) == 0) return open_sqlite(url.substr(7));
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
    return open_postgresql(url);
  throw SqlError("--database takes sqlite:PATH or postgresql://..., not " + url);
}
