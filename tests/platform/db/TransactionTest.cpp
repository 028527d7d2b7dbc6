#include "support/DbTest.h"

#include <gtest/gtest.h>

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
