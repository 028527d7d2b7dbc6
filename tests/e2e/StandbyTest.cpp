// A standby of the suite's PostgreSQL cluster (scripts/test.sh makes it
// with pg_basebackup -R and names it in TRAVO_TEST_PG_STANDBY_URL): the
// queries read from it with --read-db, a writing command sent to it is
// refused once before it starts, and a multi-host URL whose first host is
// the standby finds the primary with target_session_attrs=read-write.

#include "support/BatchRunner.h"
#include "support/DbTest.h"

#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

using Result = testsupport::BatchResult;

// Empty when the variable is unset, which SetUp() takes as a reason to skip; a std::string must
// not be built from the null that getenv returns then.
std::string standbyUrl()
{
    const char *v = std::getenv("TRAVO_TEST_PG_STANDBY_URL");
    return v ? v : "";
}

// "key=value ..." connection string: the value of key.
std::string valueOf(const std::string &url, const std::string &key)
{
    // The space put before both strings lets a key match only at the start of a word, the first
    // one included. It also makes the index found equal to the key's own index in url: in "host=h
    // port=5", "port" gives 7, and the value starts at 7 + 4 + 1 = 12.
    const std::size_t at = (" " + url).find(" " + key + "=");
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + key.size() + 1;
    // For the last key, find() gives npos and the huge count left is clamped by substr() to the
    // end of the string. A value ends at its first space, so quoted values holding spaces are not
    // supported.
    return url.substr(from, url.find(' ', from) - from);
}

// A connection string holds spaces, so it is quoted to stay one argument of the command line;
// quotes inside it are not escaped.
std::string inQuotes(const std::string &url) { return "\"" + url + "\""; }

// Each test gets its own schema, written through primary_ only and read back through standby_ or
// multiHost_. Anything written must be followed by replayed() before the standby is read.
class StandbyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testsupport::pgTestUrl().empty() || standbyUrl().empty())
            GTEST_SKIP() << "no PostgreSQL test cluster with a standby";
        database_ = std::make_unique<testsupport::TestDatabase>(db::Engine::Postgres);
        primary_ = database_->url();
        // The test's schema, on the standby and through both hosts.
        const std::string schema = primary_.substr(testsupport::pgTestUrl().size());
        // The suffix cut from primary_ carries its own separator, so it is appended as it is.
        standby_ = standbyUrl() + schema;
        // Hosts and ports pair by position: the standby's port comes first, so the client meets
        // the read-only server before the primary.
        multiHost_ = "host=127.0.0.1,127.0.0.1 port=" + valueOf(standbyUrl(), "port") + "," +
                     valueOf(testsupport::pgTestUrl(), "port") + " dbname=" + valueOf(standbyUrl(), "dbname") +
                     " user=" + valueOf(standbyUrl(), "user") + " target_session_attrs=read-write" + schema;
        Result r = batch_.run("--db " + inQuotes(primary_) + " init --demo");
        ASSERT_EQ(r.code, 0) << r.err;
        replayed();
    }
    void TearDown() override { database_.reset(); }

    // Waits until the standby has replayed what the primary wrote so far.
    void replayed()
    {
        std::string error;
        std::unique_ptr<db::Connection> p = db::Connection::open(testsupport::pgTestUrl(), &error);
        std::unique_ptr<db::Connection> s = db::Connection::open(standbyUrl(), &error);
        ASSERT_TRUE(p && s) << error;
        // Read once, after the writes, so that tests writing beside this one do not move the
        // target.
        std::unique_ptr<db::Cursor> at = p->query("SELECT pg_current_wal_insert_lsn()::text", {});
        ASSERT_TRUE(at && at->next()) << p->error().message;
        const std::string lsn = at->text(0);
        // 600 tries 100 ms apart: about a minute before the test fails.
        for (int i = 0; i < 600; ++i) {
            // Compared as pg_lsn, because text would put 0/9000000 after 0/10000000. A null replay
            // position, from a server that is not a standby, falls to 'no'.
            std::unique_ptr<db::Cursor> c =
                s->query("SELECT CASE WHEN pg_last_wal_replay_lsn() >= CAST(? AS pg_lsn) THEN 'si' ELSE 'no' END",
                         {db::Value(lsn)});
            ASSERT_TRUE(c && c->next()) << s->error().message;
            if (c->text(0) == "si")
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        FAIL() << "the standby did not replay " << lsn;
    }

    // The options come before args, so a test can put further ones, such as --read-db, ahead of
    // its command.
    Result run(const std::string &db, const std::string &args)
    {
        return batch_.run("--db " + inQuotes(db) + " --user ADMIN " + args);
    }

    testsupport::BatchRunner batch_{TRAVO_BATCH_EXE, "travo-standby"};
    std::unique_ptr<testsupport::TestDatabase> database_;
    std::string primary_, standby_, multiHost_;
};

TEST_F(StandbyTest, theQueriesReadFromTheStandby)
{
    for (const std::string command : {"status --items", "quotations --status 4", "assignments 00000015"}) {
        const Result own = run(primary_, command);
        ASSERT_EQ(own.code, 0) << command << "\n" << own.err;
        const Result there = run(primary_, "--read-db " + inQuotes(standby_) + " " + command);
        EXPECT_EQ(there.code, 0) << command << "\n" << there.err;
        EXPECT_EQ(there.err, "") << command;
        EXPECT_EQ(there.out, own.out) << command;
        // Without this, two empty outputs would pass as equal.
        EXPECT_FALSE(there.out.empty()) << command;
        // The standby alone serves them too.
        const Result alone = run(standby_, command);
        EXPECT_EQ(alone.code, 0) << command << "\n" << alone.err;
        EXPECT_EQ(alone.out, own.out) << command;
    }
}

TEST_F(StandbyTest, aWritingCommandOnTheStandbyIsRefusedOnceBeforeItStarts)
{
    for (const std::string command : {"--yes award 00000008", "--yes generate-orders", "delete-order 00000001 --yes",
                                      "answer 00000001 --response-date 20.11.2025",
                                      "rates set USD 4000 --from 01.12.2025", "rates delete USD --from 01.11.2025"}) {
        const Result r = run(standby_, command);
        EXPECT_EQ(r.code, 1) << command << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("travo-batch: La base de datos es de solo lectura", 0), 0u) << command << "\n" << r.err;
        // One line break means one message: the refusal is not repeated by a later step.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << command << "\n" << r.err;
        EXPECT_EQ(r.out, "") << command;
    }
    // Nothing changed on the primary.
    EXPECT_EQ(run(primary_, "quotations --status 3").out.find("00000008\t830045678\t3"), 0u);
}

TEST_F(StandbyTest, aMultiHostUrlFindsThePrimaryPastTheStandby)
{
    Result r = run(multiHost_, "--yes award 00000008");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE((r.out + r.err).find("estado \"3\" -> \"4\""), std::string::npos) << r.out << r.err;
    // Read straight from the primary, to show which server stored the award.
    r = run(primary_, "quotations --status 4");
    EXPECT_EQ(r.out.find("00000008\t830045678\t4\tAdjudicada"), 0u) << r.out;
    // What the primary stored reaches the standby's readers.
    replayed();
    r = run(multiHost_, "--read-db " + inQuotes(standby_) + " quotations --status 4");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("00000008\t830045678\t4\tAdjudicada"), 0u) << r.out;
}

} // namespace
