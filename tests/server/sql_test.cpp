// SPDX-License-Identifier: MIT
// The PostgreSQL connection when it is cut: a statement alone is sent again on a new
// connection, a transaction is lost with its connection and says so, and nothing of it is
// stored.
#include <gtest/gtest.h>

#include "server/sql.h"
#include "tests/server/server_process.h"

namespace {

class SqlPostgreSQL : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    sql_ = open_database("postgresql://");
    sql_->run("DROP TABLE IF EXISTS cut");
    sql_->run("CREATE TABLE cut (n INTEGER)");
  }
  // Ends every other connection to the database, as a restart of the server would.
  static void cut_the_others() {
    open_database("postgresql://")
        ->run(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
            "AND datname = current_database()");
  }
  std::string count() { return *sql_->run("SELECT COUNT(*) FROM cut")[0][0]; }
  std::unique_ptr<Sql> sql_;
};

TEST_P(SqlPostgreSQL, AStatementAloneIsSentAgainOnANewConnection) {
  cut_the_others();
  sql_->run("INSERT INTO cut VALUES (1)");
  EXPECT_EQ(count(), "1");
  EXPECT_TRUE(sql_->alive());
}

// Cut between two statements, and cut just before the COMMIT: the COMMIT must not be taken as
// done on the new connection, which has no transaction to commit.
TEST_P(SqlPostgreSQL, ATransactionCutShortIsReportedAndNothingOfItStored) {
  for (bool before_commit : {false, true}) {
    sql_->run("BEGIN");
    sql_->run("INSERT INTO cut VALUES (1)");
    cut_the_others();
    if (!before_commit) {
      EXPECT_THROW(sql_->run("INSERT INTO cut VALUES (2)"), SqlConnectionLost);
    }
    EXPECT_THROW(sql_->run("COMMIT"), SqlConnectionLost) << before_commit;
    EXPECT_NO_THROW(sql_->run("ROLLBACK"));
    EXPECT_EQ(count(), "0") << before_commit;
  }
  // And the connection serves again.
  sql_->run("BEGIN");
  sql_->run("INSERT INTO cut VALUES (3)");
  sql_->run("COMMIT");
  EXPECT_EQ(count(), "1");
}

INSTANTIATE_TEST_SUITE_P(Engines, SqlPostgreSQL, testing::ValuesIn(postgresql_engine()),
                         [](const auto& p) { return p.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SqlPostgreSQL);

}  // namespace
