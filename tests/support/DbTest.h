#pragma once
// Database tests run once per engine.
//
//   class MyTest : public testsupport::DbTest {};
//   TEST_P(MyTest, storesRows) { ASSERT_TRUE(db().exec("CREATE TABLE t (a INTEGER)")); ... }
//   TRAVO_INSTANTIATE_DB_TESTS(MyTest);
//
// Each test gets a fresh empty database: on SQLite a file in a temporary
// folder, on PostgreSQL a schema of its own in the database named by
// TRAVO_TEST_PG_URL (the PostgreSQL cases are skipped when it is unset).
// With TRAVO_TEST_PG_VIA_POOLER=1 (the programs' pooled runs, see
// travo_add_pooled_tests) the PostgreSQL cases go through the pooler of
// TRAVO_TEST_PG_POOLER_URL instead: each test gets a database of its own,
// created and dropped on the server directly, and every connection of the
// test (the batch's too) reaches it through the pooler.
// A fixture that overrides SetUp calls DbTest::SetUp() first and returns
// when IsSkipped().

#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace db {
// Lets GoogleTest print the parameter by name.
inline void PrintTo(Engine e, std::ostream *os) { *os << (e == Engine::Sqlite ? "Sqlite" : "Postgres"); }
} // namespace db

namespace testsupport {

// "Sqlite" / "Postgres", for test names.
std::string engineName(db::Engine e);
std::string engineParamName(const ::testing::TestParamInfo<db::Engine> &info);

// The PostgreSQL connection string of the test cluster; empty when unset.
std::string pgTestUrl();
// Whether this run's PostgreSQL cases go through the pooler.
bool pgViaPooler();

// A fresh empty database, removed when the object goes.
class TestDatabase {
public:
    // Check available() first: creating one for an engine that is not
    // available fails the test.
    static bool available(db::Engine e);
    explicit TestDatabase(db::Engine e);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    db::Engine engine() const { return engine_; }
    // What db::Connection::open takes.
    const std::string &url() const { return url_; }
    // A new connection to it; fails the test (and returns null) when it cannot be opened.
    std::unique_ptr<db::Connection> connect() const;

private:
    db::Engine engine_;
    std::string url_;
    std::string dir_;      // SQLite
    std::string schema_;   // PostgreSQL
    std::string database_; // PostgreSQL through the pooler
};

class DbTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    db::Engine engine() const { return GetParam(); }
    bool isPostgres() const { return GetParam() == db::Engine::Postgres; }
    const std::string &freshUrl() const { return database_->url(); }
    // Another connection to the test's database.
    std::unique_ptr<db::Connection> connect() const { return database_->connect(); }
    // The connection opened for the test.
    db::Connection &db() { return *db_; }

    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<db::Connection> db_;
};

} // namespace testsupport

#define TRAVO_INSTANTIATE_DB_TESTS(Suite)                                                                             \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(::db::Engine::Sqlite, ::db::Engine::Postgres),        \
                             ::testsupport::engineParamName)
