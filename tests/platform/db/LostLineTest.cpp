// A PostgreSQL line that goes under an open connection: its server session
// ended from another connection (as a server restart ends it).

#include "support/DbTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>

namespace {

class LostLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::TestDatabase::available(db::Engine::Postgres))
            GTEST_SKIP() << "no PostgreSQL test cluster";
        database_ = std::make_unique<testsupport::TestDatabase>(db::Engine::Postgres);
        db_ = database_->connect();
        other_ = database_->connect();
        ASSERT_TRUE(db_ && other_);
        ASSERT_TRUE(db_->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, s VARCHAR(20))")) << db_->error().message;
    }

    // Ends the server session of db_, as a restart does, and waits until it is gone.
    void cutLine()
    {
        auto pid = db_->query("SELECT pg_backend_pid()");
        ASSERT_TRUE(pid && pid->next());
        auto done = other_->query("SELECT pg_terminate_backend(?, 10000)", {pid->integer(0)});
        ASSERT_TRUE(done && done->next()) << other_->error().message;
        ASSERT_EQ(done->integer(0), 1);
    }
    int64_t count()
    {
        auto c = other_->query("SELECT COUNT(*) FROM t");
        return c && c->next() ? c->integer(0) : -1;
    }

    std::unique_ptr<testsupport::TestDatabase> database_;
    std::unique_ptr<db::Connection> db_, other_;
};

TEST_F(LostLine, staysLostUntilReopenedAndThenWorksWithFreshStatements)
{
    const std::string byId = "SELECT s FROM t WHERE id = ?";
    ASSERT_TRUE(db_->exec("INSERT INTO t (id, s) VALUES (?, ?)", {int64_t(1), std::string("uno")}));
    ASSERT_TRUE(db_->prepareCached(byId));
    std::unique_ptr<db::Statement> held = db_->prepare("SELECT COUNT(*) FROM t");
    ASSERT_TRUE(held);
    cutLine();

    EXPECT_FALSE(db_->lineLost()) << "nothing has found it gone yet";
    db::Statement *st = db_->prepareCached(byId);
    ASSERT_TRUE(st);
    EXPECT_FALSE(st->query({int64_t(1)}));
    EXPECT_TRUE(db::isConnectionLoss(st->error())) << st->error().sqlState << " " << st->error().message;
    EXPECT_TRUE(db_->lineLost());
    // Every call fails at once, with a loss, until the line is opened again.
    EXPECT_FALSE(db_->exec("INSERT INTO t (id) VALUES (2)"));
    EXPECT_TRUE(db::isConnectionLoss(db_->error())) << db_->error().sqlState;
    EXPECT_FALSE(db_->begin(1000));
    EXPECT_TRUE(db::isConnectionLoss(db_->error()));
    bool queueFailed = false;
    db_->enqueue("INSERT INTO t (id) VALUES (?)", {int64_t(3)}, [&](const db::Error &e) {
        queueFailed = db::isConnectionLoss(e);
    });
    EXPECT_FALSE(db_->flush());
    EXPECT_TRUE(queueFailed);
    EXPECT_FALSE(db_->transactionCut());
    EXPECT_EQ(count(), 1);

    ASSERT_TRUE(db_->reconnect()) << db_->error().message;
    EXPECT_FALSE(db_->lineLost());
    EXPECT_EQ(db_->reconnects(), 1u);
    // The same parameters: the test's schema is still the one searched.
    st = db_->prepareCached(byId);
    ASSERT_TRUE(st) << db_->error().message;
    auto c = st->query({int64_t(1)});
    ASSERT_TRUE(c && c->next()) << st->error().message;
    EXPECT_EQ(c->text(0), "uno");
    c.reset();
    // A statement of the old line fails; dropping it inside a transaction
    // of the new line leaves that transaction whole.
    EXPECT_FALSE(held->query({}));
    ASSERT_TRUE(db_->begin(1000));
    held.reset();
    db_->enqueue("INSERT INTO t (id) VALUES (?)", {int64_t(4)}, {});
    EXPECT_TRUE(db_->flush());
    EXPECT_TRUE(db_->commit()) << db_->error().message;
    EXPECT_EQ(count(), 2);
    EXPECT_TRUE(db_->reconnect()) << "a line that is up is left as it is";
    EXPECT_EQ(db_->reconnects(), 1u);
}

// A list of hosts: the line is opened again as at its first opening, on the
// first host that answers as the connection string asks (read-write).
TEST_F(LostLine, aListOfHostsIsOpenedAgainOnTheFirstReadWriteHost)
{
    const std::string url = database_->url();
    std::smatch port;
    if (url.find("://") != std::string::npos || !std::regex_search(url, port, std::regex("port=([0-9]+)")))
        GTEST_SKIP() << "the test cluster is not named by a connection string with a port";
    // Nothing listens on port 1: the first host refuses, the second is the cluster.
    std::string message;
    db_ = db::Connection::open(url + " host=127.0.0.1,127.0.0.1 port=1," + port[1].str() +
                                   " target_session_attrs=read-write",
                               &message);
    ASSERT_TRUE(db_) << message;
    cutLine();
    EXPECT_FALSE(db_->query("SELECT 1"));
    EXPECT_TRUE(db_->lineLost());
    ASSERT_TRUE(db_->reconnect()) << db_->error().message;
    auto c = db_->query("SELECT inet_server_port(), pg_is_in_recovery(), (SELECT COUNT(*) FROM t)");
    ASSERT_TRUE(c && c->next()) << db_->error().message;
    EXPECT_EQ(c->text(0), port[1].str());
    EXPECT_EQ(c->integer(1), 0);
    EXPECT_EQ(c->integer(2), 0);
}

// Nothing of a transaction cut with its line is stored, and nothing after
// it runs in autocommit until the transaction is ended.
TEST_F(LostLine, aTransactionCutWithTheLineStoresNothingAndIsNotResumed)
{
    struct Ending {
        const char *name;
        bool commit;
    };
    for (const Ending &ending : {Ending{"commit", true}, Ending{"rollback", false}}) {
        SCOPED_TRACE(ending.name);
        ASSERT_TRUE(other_->exec("DELETE FROM t"));
        {
            db::Transaction tx(*db_, 1000, {"t"});
            ASSERT_TRUE(tx.active()) << db_->error().message;
            ASSERT_TRUE(db_->exec("INSERT INTO t (id) VALUES (1)"));
            cutLine();
            EXPECT_FALSE(db_->exec("INSERT INTO t (id) VALUES (2)"));
            EXPECT_TRUE(db::isConnectionLoss(db_->error()));
            EXPECT_TRUE(db_->transactionCut());
            EXPECT_TRUE(db_->inTransaction());
            ASSERT_TRUE(db_->reconnect()) << db_->error().message;
            EXPECT_TRUE(db_->inTransaction()) << "the cut transaction is still to be ended";
            EXPECT_FALSE(db_->exec("INSERT INTO t (id) VALUES (3)")) << "ran in autocommit";
            EXPECT_TRUE(db::isConnectionLoss(db_->error()));
            EXPECT_FALSE(db_->begin(1000));
            if (ending.commit) {
                EXPECT_FALSE(tx.commit());
                EXPECT_TRUE(db::isConnectionLoss(db_->error())) << db_->error().sqlState;
            }
        }
        EXPECT_FALSE(db_->inTransaction());
        EXPECT_FALSE(db_->transactionCut()) << "told by the reconnect that followed it";
        EXPECT_EQ(count(), 0);
        ASSERT_TRUE(db_->exec("INSERT INTO t (id) VALUES (4)")) << db_->error().message;
        EXPECT_EQ(count(), 1);
    }
}

} // namespace
