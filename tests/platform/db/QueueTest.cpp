/*
 * Checks the connection's statement queue: enqueue() takes a statement with a handler for its
 * failure, and flush() sends what waits and returns false if something failed. The handlers write
 * to the fixture's failures list, which the tests compare with the rows left in table t. Outside a
 * transaction a failure costs only its own statement; inside one the caller rolls back the whole.
 * A query made while statements wait must already see their rows.
 */
#include "support/DbTest.h"

#include "platform/db/PgConnection.h"

#include <gtest/gtest.h>

namespace {

class DbQueue : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before it touches db().
        if (IsSkipped())
            return;
        ASSERT_TRUE(db().exec("CREATE TABLE t (id INTEGER PRIMARY KEY, s VARCHAR(20))"));
    }
    int64_t count()
    {
        auto cur = db().query("SELECT COUNT(*) FROM t");
        // -1 marks a failed query, so it can't pass for an empty table.
        return cur && cur->next() ? cur->integer(0) : -1;
    }
    // Queues an insert whose failure is noted under its label.
    void insert(int64_t id, const std::string &label)
    {
        // The label is captured by value: the handler may run at a later flush, when a temporary
        // passed by the caller is gone.
        db().enqueue("INSERT INTO t (id, s) VALUES (?, ?)", {id, label},
                     [this, label](const db::Error &e) { failures.push_back(label + ": " + e.message); });
    }

    std::vector<std::string> failures;
};

TEST_P(DbQueue, outsideTransactionEachStatementStandsAlone)
{
    insert(1, "a");
    insert(1, "dup");
    insert(2, "b");
    db().enqueue("INSERT INTO missing (id) VALUES (1)", {},
                 [this](const db::Error &e) { failures.push_back("missing: " + std::to_string(e.code != 0)); });
    insert(3, "c");
    // Two of the five fail, yet ids 1, 2 and 3 are stored.
    EXPECT_FALSE(db().flush());
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].rfind("dup: ", 0), 0u) << failures[0];
    EXPECT_EQ(failures[1], "missing: 1");
    EXPECT_EQ(count(), 3);
    // The earlier failures were told once; a flush with nothing new queued succeeds.
    EXPECT_TRUE(db().flush());
}

TEST_P(DbQueue, queuedRowsAreThereForTheNextQuery)
{
    insert(1, "a");
    insert(2, "b");
    // No flush comes before this: the query itself has to bring the queued rows in.
    EXPECT_EQ(count(), 2);
    EXPECT_TRUE(db().flush());
    EXPECT_TRUE(failures.empty());
}

TEST_P(DbQueue, failureInsideTransactionRollsEverythingBack)
{
    // Stored before the transaction begins, so this row must outlive the rollback with its text
    // unchanged.
    insert(100, "before");
    ASSERT_TRUE(db().flush());
    ASSERT_TRUE(db().begin(1000, {"t"}));
    insert(1, "a");
    insert(1, "dup");
    insert(2, "b");
    db().enqueue("UPDATE t SET s = ? WHERE id = ?", {"x", int64_t(100)}, [this](const db::Error &e) {
        failures.push_back("update: " + e.message);
    });
    const bool ok = db().flush();
    EXPECT_FALSE(ok);
    if (!ok)
        db().rollback();
    EXPECT_FALSE(db().inTransaction());
    ASSERT_FALSE(failures.empty());
    EXPECT_EQ(failures[0].rfind("dup: ", 0), 0u) << failures[0];
    // PostgreSQL skips what follows the failure; those are reported too, so
    // none of them passes for done.
    if (isPostgres())
        EXPECT_EQ(failures, (std::vector<std::string>{failures[0], "b: pipeline aborted", "update: pipeline aborted"}));
    else
        EXPECT_EQ(failures.size(), 1u);
    // Where "b" and the update did run after the failure, the rollback has undone them too.
    EXPECT_EQ(count(), 1);
    auto c = db().query("SELECT s FROM t WHERE id = 100");
    ASSERT_TRUE(c && c->next());
    EXPECT_EQ(c->text(0), "before");
}

TEST_P(DbQueue, longQueueIsSentInParts)
{
    ASSERT_TRUE(db().begin(1000, {"t"}));
    // Twice the limit and 17 more, so the queue passes its limit more than once and ends in a part
    // that doesn't fill it.
    const int n = static_cast<int>(db::PgConnection::kQueueLimit) * 2 + 17;
    for (int i = 1; i <= n; ++i)
        insert(i, "r" + std::to_string(i));
    EXPECT_TRUE(db().flush());
    ASSERT_TRUE(db().commit());
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(count(), n);
    auto c = db().query("SELECT s FROM t WHERE id = ?", {int64_t(n)});
    ASSERT_TRUE(c && c->next());
    EXPECT_EQ(c->text(0), "r" + std::to_string(n));
}

TEST_P(DbQueue, badStatementTextFailsOnlyItself)
{
    db().enqueue("INSERT INTO t (id, s) VALUES (?, ?", {int64_t(1), "x"},
                 [this](const db::Error &) { failures.push_back("syntax"); });
    // The same text again: a failed preparation is not kept.
    db().enqueue("INSERT INTO t (id, s) VALUES (?, ?", {int64_t(2), "x"},
                 [this](const db::Error &) { failures.push_back("syntax again"); });
    insert(3, "c");
    EXPECT_FALSE(db().flush());
    EXPECT_EQ(failures, (std::vector<std::string>{"syntax", "syntax again"}));
    EXPECT_EQ(count(), 1);
}

TEST_P(DbQueue, handlerMayUseTheConnection)
{
    int64_t seen = -1;
    insert(1, "a");
    // Id 1 is taken, so the handler runs during flush() and queries the same connection; 1 shows
    // that its query worked, since a failed one gives -1.
    db().enqueue("INSERT INTO t (id) VALUES (?)", {int64_t(1)}, [&](const db::Error &) { seen = count(); });
    EXPECT_FALSE(db().flush());
    EXPECT_EQ(seen, 1);
}

TRAVO_INSTANTIATE_DB_TESTS(DbQueue);

} // namespace
