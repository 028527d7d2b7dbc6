#include "support/DbTest.h"
#include "support/LimitedSpace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

class DbTransaction : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(db().exec("CREATE TABLE t (id INTEGER PRIMARY KEY, s VARCHAR(20))"));
        ASSERT_TRUE(db().exec("CREATE TABLE u (id INTEGER PRIMARY KEY)"));
    }
    int64_t count(db::Connection &c, const std::string &table = "t")
    {
        auto cur = c.query("SELECT COUNT(*) FROM " + table);
        return cur && cur->next() ? cur->integer(0) : -1;
    }
};

TEST_P(DbTransaction, commitKeepsAndRollbackDiscards)
{
    auto other = connect();
    ASSERT_TRUE(other);
    ASSERT_TRUE(db().begin(1000, {"t"})) << db().error().message;
    EXPECT_TRUE(db().inTransaction());
    ASSERT_TRUE(db().exec("INSERT INTO t (id) VALUES (1)"));
    EXPECT_EQ(count(*other), 0);
    ASSERT_TRUE(db().commit()) << db().error().message;
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(count(*other), 1);

    ASSERT_TRUE(db().begin(1000));
    ASSERT_TRUE(db().exec("INSERT INTO t (id) VALUES (2)"));
    ASSERT_TRUE(db().rollback());
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(count(db()), 1);
}

TEST_P(DbTransaction, transactionObjectRollsBackUnlessCommitted)
{
    {
        db::Transaction tx(db(), 1000, {"t"});
        ASSERT_TRUE(tx.active());
        ASSERT_TRUE(db().exec("INSERT INTO t (id) VALUES (1)"));
    }
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(count(db()), 0);
    {
        db::Transaction tx(db(), 1000, {"t"});
        ASSERT_TRUE(db().exec("INSERT INTO t (id) VALUES (1)"));
        EXPECT_TRUE(tx.commit());
    }
    EXPECT_EQ(count(db()), 1);
}

TEST_P(DbTransaction, misuseIsAnError)
{
    EXPECT_FALSE(db().commit());
    EXPECT_NE(db().error().code, 0);
    EXPECT_FALSE(db().rollback());
    ASSERT_TRUE(db().begin(1000));
    EXPECT_FALSE(db().begin(1000));
    EXPECT_NE(db().error().code, 0);
    EXPECT_TRUE(db().inTransaction());
    EXPECT_TRUE(db().rollback());
}

TEST_P(DbTransaction, secondBeginOnLockedTablesWaitsOutItsTimeout)
{
    auto other = connect();
    ASSERT_TRUE(other);
    const std::vector<std::string> tables = {"t", "u"};
    ASSERT_TRUE(db().begin(1000, tables)) << db().error().message;

    EXPECT_FALSE(other->begin(200, tables));
    EXPECT_NE(other->error().code, 0);
    EXPECT_FALSE(other->error().message.empty());
    if (isPostgres()) {
        EXPECT_EQ(other->error().sqlState, "55P03");
    }
    EXPECT_FALSE(other->inTransaction());

    // Readers are not kept out.
    EXPECT_EQ(count(*other), 0);

    ASSERT_TRUE(db().exec("INSERT INTO t (id) VALUES (1)"));
    ASSERT_TRUE(db().commit());
    ASSERT_TRUE(other->begin(1000, tables)) << other->error().message;
    EXPECT_EQ(count(*other), 1);
    EXPECT_TRUE(other->commit());
}

// Writers beside each other: on PostgreSQL two of them hold the tables at
// once and wait only for a row the other locked (within their timeout),
// while a transaction that takes the tables whole waits for both. SQLite
// has one writer at a time.
TEST_P(DbTransaction, writersBesideEachOtherWaitOnlyForTheRowsTheyShare)
{
    if (!isPostgres())
        GTEST_SKIP() << "SQLite has one writer at a time";
    ASSERT_TRUE(db().exec("INSERT INTO t (id, s) VALUES (1, 'a'), (2, 'b')"));
    auto other = connect(), third = connect();
    ASSERT_TRUE(other && third);
    const std::vector<std::string> tables = {"t", "u"};
    const std::string lockRow = db().lockingSelect("SELECT s FROM t WHERE id = ?");
    ASSERT_TRUE(db().beginWriting(1000, tables)) << db().error().message;
    auto mine = db().query(lockRow, {int64_t(1)});
    ASSERT_TRUE(mine && mine->next()) << db().error().message;
    mine.reset();

    ASSERT_TRUE(other->beginWriting(200, tables)) << other->error().message;
    auto theirs = other->query(lockRow, {int64_t(2)});
    ASSERT_TRUE(theirs && theirs->next()) << other->error().message;
    theirs.reset();
    EXPECT_TRUE(other->exec("UPDATE t SET s = 'B' WHERE id = 2")) << other->error().message;
    // The row the first writer holds: not had within the timeout.
    EXPECT_FALSE(other->query(lockRow, {int64_t(1)}));
    EXPECT_TRUE(db::lockNotHad(other->error())) << other->error().message;
    other->rollback();

    EXPECT_FALSE(third->begin(200, tables));
    EXPECT_TRUE(db::lockNotHad(third->error())) << third->error().message;
    EXPECT_FALSE(db::lockNotHad(db::Error{}));
    ASSERT_TRUE(db().commit());
    ASSERT_TRUE(third->begin(200, tables)) << third->error().message;
    EXPECT_TRUE(third->commit());
}

// A database that takes no writes says so, reads on, and refuses to begin
// with its own cause, never as a lock not had.
TEST_P(DbTransaction, aReadOnlyDatabaseSaysSoAndBeginsNothing)
{
    ASSERT_TRUE(db().exec("INSERT INTO t (id, s) VALUES (1, 'a')"));
    EXPECT_FALSE(db().readOnly());
    std::unique_ptr<db::Connection> reader;
    if (isPostgres()) {
        reader = connect();
        ASSERT_TRUE(reader && reader->exec("SET default_transaction_read_only = on"));
    } else {
        namespace fs = std::filesystem;
        const std::string file = db::Connection::sqliteFile(freshUrl());
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        reader = connect();
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    }
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->readOnly());
    EXPECT_EQ(count(*reader), 1);
    EXPECT_FALSE(reader->begin(200, {"t"}));
    EXPECT_TRUE(reader->error()) << "refused with a cause";
    EXPECT_FALSE(db::lockNotHad(reader->error())) << reader->error().message;
    EXPECT_EQ(reader->error().message, db::Connection::kReadOnlyText);
    EXPECT_FALSE(reader->inTransaction());
    // Every way of beginning to write is refused so, and asked again each time.
    const std::vector<std::function<bool()>> begins = {
        [&] { return reader->begin(200); },
        [&] { return reader->beginWriting(200, {"t"}); },
    };
    for (std::size_t i = 0; i < begins.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(begins[i]());
        EXPECT_EQ(reader->error().message, db::Connection::kReadOnlyText);
        EXPECT_FALSE(reader->inTransaction());
    }
    if (isPostgres()) {
        ASSERT_TRUE(reader->exec("SET default_transaction_read_only = off"));
        for (std::size_t i = 0; i < begins.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(begins[i]()) << reader->error().message;
            EXPECT_TRUE(reader->rollback());
        }
    }
}

// Turns on a table go one at a time, within the transaction's lock limit;
// beside them the other writers of the table go on, and one that takes
// the tables whole waits for them.
TEST_P(DbTransaction, turnsGoOneAtATimeBesideTheOtherWriters)
{
    if (!isPostgres())
        GTEST_SKIP() << "SQLite has one writer at a time";
    auto other = connect(), third = connect();
    ASSERT_TRUE(other && third);
    const std::vector<std::string> tables = {"t"};
    EXPECT_FALSE(db().takeTurn("u")) << "only inside a transaction";
    ASSERT_TRUE(db().beginWriting(1000, tables)) << db().error().message;
    ASSERT_TRUE(db().takeTurn("u")) << db().error().message;

    ASSERT_TRUE(other->beginWriting(200, tables)) << other->error().message;
    EXPECT_FALSE(other->takeTurn("u"));
    EXPECT_TRUE(db::lockNotHad(other->error())) << other->error().message;
    EXPECT_TRUE(other->rollback());
    // Another table's turn, and a writer with no turn, are not kept out.
    ASSERT_TRUE(other->beginWriting(200, tables)) << other->error().message;
    EXPECT_TRUE(other->takeTurn("t")) << other->error().message;
    EXPECT_TRUE(other->rollback());
    ASSERT_TRUE(third->beginWriting(200, {"t", "u"})) << third->error().message;
    EXPECT_TRUE(third->exec("INSERT INTO u (id) VALUES (1)")) << third->error().message;
    EXPECT_TRUE(third->commit());
    EXPECT_FALSE(third->begin(200, tables));
    EXPECT_TRUE(db::lockNotHad(third->error())) << third->error().message;

    ASSERT_TRUE(db().commit());
    ASSERT_TRUE(other->beginWriting(200, tables)) << other->error().message;
    EXPECT_TRUE(other->takeTurn("u")) << other->error().message;
    EXPECT_FALSE(other->takeTurn("t; DROP TABLE t"));
    EXPECT_TRUE(other->rollback());
    EXPECT_TRUE(db().tableExists("t"));
}

TEST_P(DbTransaction, lockingAnUnknownTableFails)
{
    if (!isPostgres())
        GTEST_SKIP() << "SQLite locks the whole database";
    EXPECT_FALSE(db().begin(1000, {"no_such_table"}));
    EXPECT_EQ(db().error().sqlState, "42P01");
    EXPECT_FALSE(db().inTransaction());
    EXPECT_FALSE(db().begin(1000, {"t; DROP TABLE t"}));
    EXPECT_TRUE(db().tableExists("t"));
}

// PostgreSQL ends a transaction at its first failed statement; committing it
// must not look like success.
TEST_P(DbTransaction, commitAfterFailedStatementReportsWhatHappened)
{
    ASSERT_TRUE(db().begin(1000, {"t"}));
    ASSERT_TRUE(db().exec("INSERT INTO t (id) VALUES (1)"));
    EXPECT_FALSE(db().exec("INSERT INTO t (id) VALUES (1)"));
    if (isPostgres()) {
        EXPECT_FALSE(db().commit());
        EXPECT_EQ(db().error().sqlState, "25P02");
        EXPECT_NE(db().error().message.find("duplicate key"), std::string::npos) << db().error().message;
        EXPECT_EQ(count(db()), 0);
    } else {
        EXPECT_TRUE(db().commit());
        EXPECT_EQ(count(db()), 1);
    }
    EXPECT_FALSE(db().inTransaction());
}

TRAVO_INSTANTIATE_DB_TESTS(DbTransaction);

} // namespace

// After a full disk SQLite may roll the open transaction back by itself and
// go on in autocommit: nothing the transaction sends afterwards may be
// stored on its own, and its commit must say it was rolled back.
class SqliteFullDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto c = database.connect();
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT)"));
        ASSERT_TRUE(c->exec("CREATE TABLE u (s TEXT)"));
        c.reset();
        space = std::make_unique<testsupport::LimitedSpace>(db::Connection::sqliteFile(database.url()), 64 * 1024);
        conn = space->connect();
        ASSERT_TRUE(conn);
    }
    // Fills the transaction until the database refuses a row.
    void fill()
    {
        const std::string row(2000, 'x');
        for (int i = 0; i < 20000; ++i) {
            if (!conn->exec("INSERT INTO t (s) VALUES (?)", {row + std::to_string(i)})) {
                EXPECT_EQ(conn->error().code, 13) << conn->error().message;   // SQLITE_FULL
                return;
            }
        }
        FAIL() << "the database never filled up";
    }
    int64_t count(const std::string &table)
    {
        auto other = space->connect();
        auto cur = other ? other->query("SELECT COUNT(*) FROM " + table) : nullptr;
        return cur && cur->next() ? cur->integer(0) : -1;
    }

    testsupport::TestDatabase database{db::Engine::Sqlite};
    std::unique_ptr<testsupport::LimitedSpace> space;
    std::unique_ptr<db::Connection> conn;
};

TEST_F(SqliteFullDisk, statementsAfterTheEnginesRollbackAreRefusedAndCommitSaysSo)
{
    ASSERT_TRUE(conn->begin(1000)) << conn->error().message;
    ASSERT_TRUE(conn->exec("INSERT INTO u (s) VALUES ('before')"));
    fill();
    ASSERT_TRUE(conn->transactionAborted()) << "SQLite kept the transaction: nothing to guard";
    EXPECT_TRUE(conn->inTransaction());

    // A write, a read, a savepoint (which would open a transaction of its own), a script.
    EXPECT_FALSE(conn->exec("INSERT INTO u (s) VALUES ('after')"));
    EXPECT_EQ(conn->error().sqlState, "25P02") << conn->error().message;
    EXPECT_NE(conn->error().message.find("database or disk is full"), std::string::npos) << conn->error().message;
    EXPECT_FALSE(conn->query("SELECT COUNT(*) FROM u"));
    EXPECT_FALSE(conn->exec("SAVEPOINT s1"));
    EXPECT_FALSE(conn->exec("INSERT INTO u (s) VALUES ('x'); INSERT INTO u (s) VALUES ('y')"));
    auto prepared = conn->prepare("INSERT INTO u (s) VALUES (?)");
    ASSERT_TRUE(prepared);
    EXPECT_FALSE(prepared->exec({std::string("prepared")}));

    EXPECT_FALSE(conn->commit());
    EXPECT_NE(conn->error().message.find("rolled back"), std::string::npos) << conn->error().message;
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(count("u"), 0);

    // The connection works again once the transaction has ended.
    EXPECT_TRUE(conn->exec("INSERT INTO u (s) VALUES ('later')")) << conn->error().message;
    EXPECT_EQ(count("u"), 1);
}

TEST_F(SqliteFullDisk, transactionObjectEndsALostTransactionQuietly)
{
    {
        db::Transaction tx(*conn, 1000);
        ASSERT_TRUE(tx.active());
        fill();
        ASSERT_TRUE(conn->transactionAborted());
        EXPECT_FALSE(conn->exec("INSERT INTO u (s) VALUES ('after')"));
    }
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(count("t"), 0);
    EXPECT_EQ(count("u"), 0);
    {
        db::Transaction tx(*conn, 1000);
        fill();
        EXPECT_TRUE(tx.rollback());
    }
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_TRUE(conn->begin(1000)) << conn->error().message;
    EXPECT_TRUE(conn->rollback());
}
