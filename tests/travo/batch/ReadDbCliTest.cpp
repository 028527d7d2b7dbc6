// Queries pointed at a second, read-only database (--read-db, or the
// TRAVO_READ_DB setting): the lists come from there, while the sign-on, the
// rights and every write stay on --db. Here the read-only database is a
// read-only copy of an SQLite file; the standby server case runs in
// StandbyTest.

#include "support/BatchRunner.h"

#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using Result = testsupport::BatchResult;

class ReadDbCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(batch_.onDb("init --demo").code, 0);
        // The copy is taken before the primary changes: it stands for a
        // standby that has not replayed them.
        fs::copy_file(batch_.dir() / "demo.db", copy_);
        std::string error;
        std::unique_ptr<db::Connection> c = db::Connection::open("sqlite:" + copy_.string(), &error);
        ASSERT_TRUE(c) << error;
        // On the copy ADMIN may not sign on: only the primary's user counts.
        ASSERT_TRUE(c->exec("UPDATE ZUSR SET ACTIVO = 0 WHERE USUARIO = 'ADMIN'")) << c->error().message;
        c.reset();
        fs::permissions(copy_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    void TearDown() override
    {
        unsetenv("TRAVO_READ_DB");
        std::error_code ec;
        fs::permissions(copy_, fs::perms::owner_read | fs::perms::owner_write, ec);
    }

    Result run(const std::string &args) { return batch_.onDb("--user ADMIN " + args); }
    std::string reader() const { return "sqlite:" + copy_.string(); }

    testsupport::BatchRunner batch_{TRAVO_BATCH_EXE, "travo-read-db"};
    fs::path copy_ = batch_.dir() / "lectura.db";
};

const char *const kAwardedBefore = "00000010\t800456123\t4\tAdjudicada\n"
                                   "00000012\t890100321\t4\tAdjudicada\n"
                                   "00000013\t900345672\t4\tAdjudicada\n";

TEST_F(ReadDbCliTest, queriesReadTheSecondDatabaseAndWritesGoToTheFirst)
{
    // A writing command given --read-db writes where --db says.
    Result r = run("--yes --read-db " + reader() + " award 00000008");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE((r.out + r.err).find("estado \"3\" -> \"4\""), std::string::npos) << r.out << r.err;

    r = run("quotations --status 4");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "00000008\t830045678\t4\tAdjudicada\n" + std::string(kAwardedBefore));

    // Signed on and rights read on --db (the copy's ADMIN is inactive),
    // the list read on the copy.
    r = run("--read-db " + reader() + " quotations --status 4");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, kAwardedBefore);

    r = run("--read-db=" + reader() + " status --status 4");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("00000008"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("00000010"), std::string::npos) << r.out;

    r = run("--read-db " + reader() + " assignments 00000008");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("00000008\t830045678"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\tEvaluada\t"), std::string::npos) << r.out;

    // The setting, when no --read-db is given.
    setenv("TRAVO_READ_DB", reader().c_str(), 1);
    r = run("quotations --status 4");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, kAwardedBefore);
    r = run("--read-db " + batch_.url() + " quotations --status 4");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("00000008"), 0u) << r.out;
}

TEST_F(ReadDbCliTest, anUnusableReadDatabaseIsRefusedBeforeTheQuery)
{
    const struct {
        const char *name;
        std::string url;
        const char *told;
    } cases[] = {
        {"missing", "sqlite:" + (batch_.dir() / "no-existe.db").string(),
         "no se puede abrir la base de datos de lectura"},
        {"not a database", "ftp://servidor/base", "(--read-db) no es una base de datos"},
    };
    for (const auto &c : cases) {
        Result r = run("--read-db " + c.url + " quotations");
        EXPECT_EQ(r.code, 2) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.told), std::string::npos) << c.name << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.name;
    }
    EXPECT_FALSE(fs::exists(batch_.dir() / "no-existe.db"));
}

} // namespace
