// The PostgreSQL driver through a transaction pooler (pgbouncer in
// transaction pooling): clients in turn and at once share the server's
// connections, so nothing named on one may outlive its transaction. The
// cases with a server run in the pooled run of this program only
// (travo_add_pooled_tests); the option's reading needs none.

#include "support/DbTest.h"

#include "platform/db/PgConnection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Pooling = db::PgConnection::Pooling;

TEST(PoolerOption, isTakenOffWhatLibpqReads)
{
    struct Case {
        std::string given;
        bool ok;
        std::string libpq;
        Pooling pooling;
    };
    const std::vector<Case> cases = {
        {"host=h dbname=d", true, "host=h dbname=d", Pooling::Direct},
        {"host=h pooler=transaction dbname=d", true, "host=h  dbname=d", Pooling::Transaction},
        {"host=h dbname=d pooler = 'transaction'", true, "host=h dbname=d ", Pooling::Transaction},
        {"pooler=transaction pooler=direct host=h", true, "  host=h", Pooling::Direct},
        // A value that merely contains the word is not the option.
        {"host=h application_name='pooler=transaction'", true, "host=h application_name='pooler=transaction'",
         Pooling::Direct},
        {"host=h password='a b\\' pooler=x' pooler=transaction", true, "host=h password='a b\\' pooler=x' ",
         Pooling::Transaction},
        {"postgresql://u@h:6432/d?pooler=transaction", true, "postgresql://u@h:6432/d", Pooling::Transaction},
        {"postgresql://u@h/d?sslmode=disable&pooler=transaction&connect_timeout=5", true,
         "postgresql://u@h/d?sslmode=disable&connect_timeout=5", Pooling::Transaction},
        {"postgres://h/d?pooler=direct", true, "postgres://h/d", Pooling::Direct},
        {"postgresql://h/d", true, "postgresql://h/d", Pooling::Direct},
        {"host=h pooler=session", false, "", Pooling::Direct},
        {"postgresql://h/d?pooler=", false, "", Pooling::Direct},
    };
    for (const Case &c : cases) {
        std::string libpq = "(untouched)", why;
        Pooling pooling = Pooling::Direct;
        const bool ok = db::PgConnection::takePoolerOption(c.given, &libpq, &pooling, &why);
        EXPECT_EQ(ok, c.ok) << c.given;
        if (!c.ok) {
            EXPECT_NE(why.find("pooler=transaction"), std::string::npos) << why;
            EXPECT_EQ(libpq, "(untouched)");
            continue;
        }
        EXPECT_EQ(libpq, c.libpq) << c.given;
        EXPECT_EQ(pooling, c.pooling) << c.given;
    }
}

TEST(PoolerOption, anUnknownValueIsRefusedBeforeAnyServerIsAsked)
{
    std::string why;
    EXPECT_FALSE(db::Connection::open("host=127.0.0.1 port=1 password=secret pooler=statement", &why));
    EXPECT_NE(why.find("pooler=statement no se reconoce"), std::string::npos) << why;
    EXPECT_EQ(why.find("secret"), std::string::npos) << why;
    EXPECT_EQ(why.find("pooler=statement pooler"), std::string::npos) << why;
}

class PoolerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::pgViaPooler() || !testsupport::TestDatabase::available(db::Engine::Postgres))
            GTEST_SKIP() << "only in the pooled run, with TRAVO_TEST_PG_POOLER_URL";
        database_ = std::make_unique<testsupport::TestDatabase>(db::Engine::Postgres);
        auto c = database_->connect();
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, s VARCHAR(20))"));
        for (int i = 1; i <= 20; ++i)
            ASSERT_TRUE(c->exec("INSERT INTO t (id, s) VALUES (?, ?)", {int64_t(i), "r" + std::to_string(i)}));
    }

    std::unique_ptr<db::Connection> connect()
    {
        auto c = database_->connect();
        auto *pg = dynamic_cast<db::PgConnection *>(c.get());
        EXPECT_TRUE(pg && pg->pooling() == Pooling::Transaction);
        return c;
    }

    // What the server connection the next statement reaches holds of anyone's.
    static int64_t leftOnTheServer(db::Connection &c)
    {
        auto r = c.query("SELECT (SELECT COUNT(*) FROM pg_prepared_statements) + "
                         "(SELECT COUNT(*) FROM pg_cursors WHERE name <> '')");
        return r && r->next() ? r->integer(0) : -1;
    }

    std::unique_ptr<testsupport::TestDatabase> database_;
};

// Each client numbers its statements from the start: on a server connection
// another client left them on, a named one was refused as already there.
TEST_F(PoolerTest, clientsInTurnPrepareCacheAndQueueTheSameStatements)
{
    // More clients than the pooler keeps server connections for a database.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("client " + std::to_string(round));
        auto c = connect();
        ASSERT_TRUE(c);
        db::Statement *cached = c->prepareCached("SELECT s FROM t WHERE id = ?");
        ASSERT_TRUE(cached) << c->error().message;
        auto rows = cached->query({int64_t(3)});
        ASSERT_TRUE(rows) << cached->error().message;
        ASSERT_TRUE(rows->next());
        EXPECT_EQ(rows->text(0), "r3");
        rows.reset();

        auto update = c->prepare("UPDATE t SET s = ? WHERE id = ?");
        ASSERT_TRUE(update) << c->error().message;
        ASSERT_TRUE(update->exec({"u" + std::to_string(round), int64_t(4)})) << update->error().message;
        EXPECT_EQ(update->changes(), 1);

        std::vector<std::string> failures;
        for (int i = 0; i < 3; ++i)
            c->enqueue("UPDATE t SET s = ? WHERE id = ?", {"q" + std::to_string(round), int64_t(5 + i)},
                       [&](const db::Error &e) { failures.push_back(e.message); });
        EXPECT_TRUE(c->flush());
        EXPECT_TRUE(failures.empty()) << failures.front();
        EXPECT_EQ(leftOnTheServer(*c), 0);
    }
    auto c = connect();
    auto r = c->query("SELECT s FROM t WHERE id IN (4, 7) ORDER BY id");
    ASSERT_TRUE(r && r->next());
    EXPECT_EQ(r->text(0), "u7");
    ASSERT_TRUE(r->next());
    EXPECT_EQ(r->text(0), "q7");
}

// A text prepared through the pooler is still checked when prepared, and a
// statement run again after other clients' transactions runs its own text.
TEST_F(PoolerTest, aPreparedStatementRunsAgainWhereverItsTurnLands)
{
    auto a = connect();
    auto b = connect();
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->prepare("SELECT nothing FROM t WHERE id = ?"));
    EXPECT_EQ(a->error().sqlState, "42703");
    auto read = a->prepare("SELECT s FROM t WHERE id = ?");
    ASSERT_TRUE(read) << a->error().message;
    for (int64_t id = 1; id <= 6; ++id) {
        // b's transaction holds one server connection meanwhile.
        db::Transaction tx(*b, 5000);
        ASSERT_TRUE(tx.active()) << b->error().message;
        ASSERT_TRUE(b->exec("UPDATE t SET s = 'b' WHERE id = 20"));
        auto r = read->query({id});
        ASSERT_TRUE(r && r->next()) << read->error().message;
        EXPECT_EQ(r->text(0), "r" + std::to_string(id));
        ASSERT_TRUE(tx.commit()) << b->error().message;
    }
}

// A cached text goes to the server with its first run, not in a check of
// its own: a refused one is told by that run, and until then the
// transaction it was taken in goes on.
TEST_F(PoolerTest, aCachedStatementIsCheckedByItsFirstRun)
{
    auto c = connect();
    ASSERT_TRUE(c);
    db::Transaction tx(*c, 5000);
    ASSERT_TRUE(tx.active()) << c->error().message;
    db::Statement *refused = c->prepareCached("SELECT nothing FROM t WHERE id = ?");
    ASSERT_TRUE(refused) << c->error().message;
    auto r = c->query("SELECT s FROM t WHERE id = 2");
    ASSERT_TRUE(r && r->next()) << c->error().message;
    EXPECT_EQ(r->text(0), "r2");
    r.reset();
    EXPECT_FALSE(refused->query({int64_t(1)}));
    EXPECT_EQ(refused->error().sqlState, "42703");
    EXPECT_TRUE(c->transactionAborted());
    tx.rollback();
    // The same text, taken from the cache again, is refused again.
    EXPECT_FALSE(c->prepareCached("SELECT nothing FROM t WHERE id = ?")->query({int64_t(1)}));
    db::Statement *read = c->prepareCached("SELECT s FROM t WHERE id = ?");
    ASSERT_TRUE(read);
    auto rows = read->query({int64_t(3)});
    ASSERT_TRUE(rows && rows->next()) << read->error().message;
    EXPECT_EQ(rows->text(0), "r3");
}

// A stream walked outside a transaction while another client's
// transactions take server connections: read whole, no cursor held.
TEST_F(PoolerTest, aStreamOutsideATransactionComesWholeBesideOtherClients)
{
    auto a = connect();
    auto b = connect();
    ASSERT_TRUE(a && b);
    auto rows = a->stream("SELECT id FROM t WHERE id > ? ORDER BY id", 3, db::Connection::Outside::HeldCursor,
                          {int64_t(0)});
    ASSERT_TRUE(rows) << a->error().message;
    std::vector<int64_t> seen;
    while (rows->next()) {
        seen.push_back(rows->integer(0));
        db::Transaction tx(*b, 5000);
        ASSERT_TRUE(tx.active()) << b->error().message;
        ASSERT_TRUE(b->exec("UPDATE t SET s = 'seen' WHERE id = ?", {seen.back()}));
        auto other = a->query("SELECT COUNT(*) FROM t WHERE s = 'seen'");
        ASSERT_TRUE(other && other->next()) << a->error().message;
        EXPECT_EQ(other->integer(0), int64_t(seen.size()) - 1);
        ASSERT_TRUE(tx.commit());
    }
    EXPECT_FALSE(rows->error()) << rows->error().message;
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(leftOnTheServer(*a), 0);

    // Inside a transaction the stream is still a cursor of it, read in batches.
    db::ReadTransaction snapshot(*a);
    ASSERT_TRUE(snapshot.active()) << a->error().message;
    rows = a->stream("SELECT id FROM t ORDER BY id", 3);
    ASSERT_TRUE(rows) << a->error().message;
    int64_t n = 0;
    while (rows->next()) {
        ++n;
        auto open = a->query("SELECT COUNT(*) FROM pg_cursors WHERE name <> ''");
        ASSERT_TRUE(open && open->next());
        EXPECT_EQ(open->integer(0), 1);
    }
    EXPECT_EQ(n, 20);
}

// The line's settings are set once, outside any transaction: they hold on
// every server connection the pooler hands the client, also after another
// client set its own on them.
TEST_F(PoolerTest, datesComeAsTheyWereSetWhateverServerConnectionServes)
{
    auto other = connect();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->exec("SET DateStyle = 'SQL, DMY'"));
    auto a = connect();
    ASSERT_TRUE(a);
    ASSERT_TRUE(a->exec("CREATE TABLE d (id INTEGER PRIMARY KEY, f DATE)"));
    ASSERT_TRUE(a->exec("INSERT INTO d (id, f) VALUES (1, ?)", {db::DayNumber{db::dayFromIso("2025-11-20")}}));
    for (int i = 0; i < 8; ++i) {
        auto theirs = other->query("SELECT f FROM d");
        ASSERT_TRUE(theirs && theirs->next()) << other->error().message;
        EXPECT_EQ(theirs->text(0), "20/11/2025");
        auto ours = a->query("SELECT f FROM d WHERE f = ?", {db::DayNumber{db::dayFromIso("2025-11-20")}});
        ASSERT_TRUE(ours && ours->next()) << a->error().message;
        EXPECT_EQ(ours->text(0), "2025-11-20");
    }
}

} // namespace
