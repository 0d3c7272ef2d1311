// SPDX-License-Identifier: MIT
#include <libpq-fe.h>

#include "server/sql.h"

namespace {

class PgSql final : public Sql {
 public:
  explicit PgSql(const std::string& uri) {
    // "postgresql://" alone: everything from libpq's PG* environment.
    conn_ =
        uri == "postgresql://" || uri == "postgres://" ? PQconnectdb("") : PQconnectdb(uri.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
      std::string why = PQerrorMessage(conn_);
      PQfinish(conn_);
      throw SqlError("cannot connect to PostgreSQL: " + why);
    }
    settle();
  }
  ~PgSql() override { PQfinish(conn_); }

  Dialect dialect() const override { return Dialect::postgresql; }

  bool alive() override {
    if (PQstatus(conn_) != CONNECTION_OK) reconnect();
    return PQstatus(conn_) == CONNECTION_OK;
  }

  std::vector<SqlRow> run(const std::string& statement,
                          const std::vector<SqlValue>& params) override {
    // A connection found lost (the server restarted, an idle connection cut) is made again.
    // A transaction is lost with its connection: its next statement fails, so that nothing of
    // it is stored on the new connection without the rest, and its ROLLBACK has nothing to do.
    if (PQstatus(conn_) != CONNECTION_OK) {
      const bool within = in_transaction_;
      reconnect();
      if (within && statement == "ROLLBACK") return {};
      if (within) throw SqlConnectionLost("the connection to PostgreSQL was lost in a transaction");
    }
    const bool within = in_transaction_;  // COMMIT included: whether it was done is unknown
    try {
      return once(statement, params);
    } catch (const SqlError& e) {
      if (PQstatus(conn_) == CONNECTION_OK) throw;
      // Outside a transaction the statement is sent once more on a new connection (every one
      // the server sends alone can be sent twice).
      if (within) throw SqlConnectionLost(e.what());
      reconnect();
      if (PQstatus(conn_) != CONNECTION_OK) throw SqlConnectionLost(e.what());
      return once(statement, params);
    }
  }

 private:
  void reconnect() {
    PQreset(conn_);
    in_transaction_ = false;
    if (PQstatus(conn_) == CONNECTION_OK) settle();
  }
  // What every connection is set to once made.
  void settle() { PQclear(PQexec(conn_, "SET client_min_messages = warning")); }

  std::vector<SqlRow> once(const std::string& statement, const std::vector<SqlValue>& params) {
    // A transaction ends with COMMIT or ROLLBACK whether they succeed or not.
    if (statement == "COMMIT" || statement == "ROLLBACK") in_transaction_ = false;
    std::vector<const char*> values;
    for (const SqlValue& p : params) values.push_back(p ? p->c_str() : nullptr);
    std::unique_ptr<PGresult, void (*)(PGresult*)> res(
        PQexecParams(conn_, statement.c_str(), int(values.size()), nullptr, values.data(), nullptr,
                     nullptr, 0),
        PQclear);
    const auto status = PQresultStatus(res.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
      throw SqlError(PQerrorMessage(conn_));
    if (statement.rfind("BEGIN", 0) == 0) in_transaction_ = true;
    std::vector<SqlRow> rows;
    for (int r = 0; r < PQntuples(res.get()); ++r) {
      SqlRow row;
      for (int c = 0; c < PQnfields(res.get()); ++c) {
        if (PQgetisnull(res.get(), r, c))
          row.emplace_back();
        else
          row.emplace_back(
              std::string(PQgetvalue(res.get(), r, c), std::size_t(PQgetlength(res.get(), r, c))));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  PGconn* conn_ = nullptr;
  bool in_transaction_ = false;
};

}  // namespace

std::unique_ptr<Sql> open_postgresql(const std::string& uri) {
  return std::make_unique<PgSql>(uri);
}
