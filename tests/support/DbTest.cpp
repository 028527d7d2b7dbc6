/*
 * Gives each test a private database and removes it afterwards. SetUp skips when the engine's
 * settings are absent, then builds a TestDatabase and connects to its url_. The TestDatabase
 * constructor fills at most one of dir_, schema_ and database_, and the destructor reads them to
 * know what to remove. PostgreSQL schemas and databases are made and dropped over one shared
 * administrative connection, separate from those the tests use.
 */
#include "support/DbTest.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace testsupport {
namespace {

// Tells apart the databases of one process; the pid beside it in the tag tells apart programs
// running at once.
int nextNumber()
{
    static int n = 0;
    return ++n;
}

// One administrative connection per test program creates and drops the
// schemas.
db::Connection *pgAdmin()
{
    static std::unique_ptr<db::Connection> admin;
    // A failed open leaves this null, so the next call tries again.
    if (!admin) {
        std::string message;
        admin = db::Connection::open(pgTestUrl(), &message);
        if (!admin)
            ADD_FAILURE() << message;
    }
    return admin.get();
}

std::string withSearchPath(const std::string &url, const std::string &schema)
{
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return url + (url.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
    return url + " options='-csearch_path=" + schema + "'";
}

std::string envText(const char *name)
{
    const char *v = std::getenv(name);
    return v ? v : "";
}

std::string poolerUrl() { return envText("TRAVO_TEST_PG_POOLER_URL"); }

} // namespace

std::string engineName(db::Engine e) { return e == db::Engine::Sqlite ? "Sqlite" : "Postgres"; }

std::string engineParamName(const ::testing::TestParamInfo<db::Engine> &info) { return engineName(info.param); }

std::string pgTestUrl() { return envText("TRAVO_TEST_PG_URL"); }

bool pgViaPooler() { return envText("TRAVO_TEST_PG_VIA_POOLER") == "1"; }

bool TestDatabase::available(db::Engine e)
{
    // A pooled run needs both settings: the direct one to create the database, the pooler's to
    // reach it.
    return e == db::Engine::Sqlite || (!pgTestUrl().empty() && (!pgViaPooler() || !poolerUrl().empty()));
}

TestDatabase::TestDatabase(db::Engine e) : engine_(e)
{
    const std::string tag = std::to_string(::getpid()) + "_" + std::to_string(nextNumber());
    if (e == db::Engine::Sqlite) {
        namespace fs = std::filesystem;
        const fs::path dir = fs::temp_directory_path() / ("travo-test-" + tag);
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        dir_ = dir.string();
        url_ = "sqlite:" + (dir / "test.db").string();
        return;
    }
    db::Connection *admin = pgAdmin();
    // pgAdmin() has already failed the test; url_ stays empty.
    if (!admin)
        return;
    if (pgViaPooler()) {
        database_ = "t_" + tag;
        // Two calls, because PostgreSQL refuses CREATE DATABASE inside a transaction and
        // statements sent in one string share one.
        if (!admin->exec("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)") ||
            !admin->exec("CREATE DATABASE " + database_))
            ADD_FAILURE() << "cannot create database " << database_ << ": " << admin->error().message;
        url_ = poolerUrl() + " dbname=" + database_;
        return;
    }
    schema_ = "t_" + tag;
    if (!admin->exec("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE; CREATE SCHEMA " + schema_))
        ADD_FAILURE() << "cannot create schema " << schema_ << ": " << admin->error().message;
    url_ = withSearchPath(pgTestUrl(), schema_);
}

TestDatabase::~TestDatabase()
{
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    if (!schema_.empty()) {
        if (db::Connection *admin = pgAdmin())
            admin->exec("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
    }
    // The pooler's server connections to it are ended with it.
    if (!database_.empty()) {
        if (db::Connection *admin = pgAdmin())
            admin->exec("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
    }
}

std::unique_ptr<db::Connection> TestDatabase::connect() const
{
    std::string message;
    auto c = db::Connection::open(url_, &message);
    if (!c)
        ADD_FAILURE() << "cannot open " << url_ << ": " << message;
    return c;
}

void DbTest::SetUp()
{
    if (!TestDatabase::available(GetParam()))
        GTEST_SKIP() << (pgViaPooler() ? "TRAVO_TEST_PG_URL or TRAVO_TEST_PG_POOLER_URL is not set"
                                       : "TRAVO_TEST_PG_URL is not set");
    database_ = std::make_unique<TestDatabase>(GetParam());
    db_ = database_->connect();
    ASSERT_TRUE(db_);
}

void DbTest::TearDown()
{
    // The connection goes first: a transaction left open on it could hold locks that DROP SCHEMA
    // would wait for.
    db_.reset();
    database_.reset();
}

} // namespace testsupport
