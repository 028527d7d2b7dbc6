// The PostgreSQL server stopped while travo-batch generates purchase
// orders, then started again and the generation run once more: the first
// run stored all of its orders or none, and the second adds what is
// missing without ordering an item twice. The cluster is the test's own
// (stopping the suite's would cut the tests running beside it).

#include "support/BatchRunner.h"
#include "support/DbTest.h"
#include "support/OwnCluster.h"

#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

class FailoverGeneration : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testsupport::pgTestUrl().empty())
            GTEST_SKIP() << "no PostgreSQL test cluster";
        cluster_ = std::make_unique<testsupport::OwnCluster>();
        ASSERT_FALSE(cluster_->url().empty()) << cluster_->failure();
        url_ = cluster_->url();
    }
    void TearDown() override
    {
        child_.reset();
        cluster_.reset();
    }

    bool server(const char *command) { return cluster_->server(command); }
    int64_t count(const std::string &sql)
    {
        std::string error;
        std::unique_ptr<db::Connection> c = db::Connection::open(url_, &error);
        if (!c) {
            ADD_FAILURE() << error;
            return -1;
        }
        std::unique_ptr<db::Cursor> r = c->query(sql, {});
        if (!r || !r->next()) {
            ADD_FAILURE() << sql << ": " << c->error().message;
            return -1;
        }
        return r->integer(0);
    }
    std::vector<std::string> generate() const { return {"--yes", "--db", url_, "--user", "ADMIN", "generate-orders"}; }
    // Starts the generation in the background, its messages to a file of the runner.
    void startGeneration() { child_.emplace(batch_.start(generate(), batch_.dir() / "generacion.txt")); }
    // Whether the generation's transaction holds its table locks (an
    // advisory lock of another session); false when the child ended first.
    bool generationUnderWay()
    {
        std::string error;
        std::unique_ptr<db::Connection> c = db::Connection::open(url_, &error);
        if (!c)
            return false;
        for (int i = 0; i < 3000; ++i) {
            if (child_->ended())
                return false;
            std::unique_ptr<db::Cursor> r = c->query(
                "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND pid <> pg_backend_pid()", {});
            if (r && r->next() && r->integer(0) > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    int waitGeneration() { return child_->wait(); }
    std::string told() const { return child_ ? child_->told() : std::string(); }

    testsupport::BatchRunner batch_{TRAVO_BATCH_EXE, "travo-failover"};
    std::unique_ptr<testsupport::OwnCluster> cluster_;
    std::string url_;
    std::optional<testsupport::BatchChild> child_;
};

TEST_F(FailoverGeneration, aRunCutByTheServerStoppingStoresAllOrNothingAndTheRerunOrdersEachItemOnce)
{
    testsupport::BatchResult r = batch_.exec({"--db", url_, "init", "--scale", "3000"});
    ASSERT_EQ(r.code, 0) << r.err;
    const int64_t awarded = count("SELECT COUNT(*) FROM CTZI WHERE ADJUDICADO = '4'");
    ASSERT_GT(awarded, 0);
    ASSERT_EQ(count("SELECT COUNT(*) FROM OCPI"), 0);

    startGeneration();
    const bool cut = generationUnderWay();
    ASSERT_TRUE(server("down"));
    const int first = waitGeneration();
    ASSERT_TRUE(server("up"));
    // Told to its user, whatever the moment it was cut.
    if (first != 0) {
        EXPECT_EQ(first, 1) << told();
        EXPECT_FALSE(told().empty());
    }
    const int64_t lines = count("SELECT COUNT(*) FROM OCPI");
    EXPECT_TRUE(lines == 0 || lines == awarded) << lines << " of " << awarded << " items ordered\n" << told();
    if (lines == 0) {
        EXPECT_EQ(count("SELECT COUNT(*) FROM OCP"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM CTZI WHERE ADJUDICADO = '4'"), awarded);
    }
    if (!cut)
        std::cerr << "(the generation ended before the server stopped: " << told() << ")\n";

    // Run again after the restart, and once more: every awarded item in one order line.
    for (int run = 0; run < 2; ++run) {
        const testsupport::BatchResult again = batch_.exec(generate());
        const std::string out = again.out + again.err;
        EXPECT_EQ(count("SELECT COUNT(*) FROM OCPI"), awarded) << out;
        EXPECT_EQ(count("SELECT COUNT(*) FROM CTZI WHERE ADJUDICADO = '4'"), 0) << out;
        EXPECT_EQ(count("SELECT COUNT(*) FROM CTZI WHERE ADJUDICADO = '5'"), awarded) << out;
    }
}

} // namespace
