// SPDX-License-Identifier: MIT
#include <libpq-fe.h>

#include "server/sql.h"

namespace {

class PgSql final : public Sql {
 public:
  explicit PgSql(const std::string& uri) : uri_(uri) {
    // "postgresql://" alone: everything from libpq's PG* environment.
    conn_ =
        uri == "postgresql://" || uri == "postgres://" ? PQconnectdb("") : PQconnectdb(uri.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
      std::string why = PQerrorMessage(conn_);
      PQfinish(conn_);
      throw SqlError("cannot connect to PostgreSQL: " + why);
    }
    run("SET client_min_messages = warning", {});
  }
  ~PgSql() override { PQfinish(conn_); }

  Dialect dialect() const override { return Dialect::postgresql; }

  bool alive() override {
    if (PQstatus(conn_) == CONNECTION_OK) return true;
    PQreset(conn_);
    return PQstatus(conn_) == CONNECTION_OK;
  }

  std::vector<SqlRow> run(const std::string& statement,
                          const std::vector<SqlValue>& params) override {
    // A connection lost before the statement (the server restarted, an idle connection cut)
    // is made again and the statement sent once more; within a transaction it is not, as the
    // transaction is lost with it.
    if (PQstatus(conn_) != CONNECTION_OK) PQreset(conn_);
    try {
      return once(statement, params);
    } catch (const SqlError&) {
      if (PQstatus(conn_) == CONNECTION_OK || in_transaction_) throw;
      PQreset(conn_);
      return once(statement, params);
    }
  }

 private:
  std::vector<SqlRow> once(const std::string& statement, const std::vector<SqlValue>& params) {
    if (statement.rfind("BEGIN", 0) == 0) in_transaction_ = true;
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

  std::string uri_;
  PGconn* conn_ = nullptr;
  bool in_transaction_ = false;
};

}  // namespace

std::unique_ptr<Sql> open_postgresql(const std::string& uri) {
  return std::make_unique<PgSql>(uri);
}
