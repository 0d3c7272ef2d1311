// SPDX-License-Identifier: MIT
// The one small interface the score server's tables are kept through, with SQLite (the
// embedded default) and PostgreSQL behind it: statements with "$1".."$N" parameters, every
// value passed and read as text, so that the same statements and the same tests run on both.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

enum class Dialect { sqlite, postgresql };

using SqlValue = std::optional<std::string>;  // nothing: NULL
using SqlRow = std::vector<SqlValue>;

struct SqlError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The connection went while a statement ran or a transaction was open: what it did may be
// lost, and sending it again on a new connection may succeed.
struct SqlConnectionLost : SqlError {
  using SqlError::SqlError;
};

class Sql {
 public:
  virtual ~Sql() = default;
  virtual Dialect dialect() const = 0;
  // Runs one statement; the rows it returns. Throws SqlError with the engine's message.
  virtual std::vector<SqlRow> run(const std::string& statement,
                                  const std::vector<SqlValue>& params = {}) = 0;
  // Whether the connection can be used (for readiness); reconnects when it was lost.
  virtual bool alive() = 0;
};

// "sqlite:PATH" or "postgresql://..." (a libpq URI; "postgresql://" alone takes libpq's PG*
// environment). Throws SqlError when it cannot be opened.
std::unique_ptr<Sql> open_database(const std::string& url);

std::unique_ptr<Sql> open_sqlite(const std::string& path);
std::unique_ptr<Sql> open_postgresql(const std::string& uri);
