#include "support/DbTest.h"

#include "platform/db/SqlText.h"

#include <gtest/gtest.h>

namespace {

using db::DayNumber;
using db::Null;
using db::Value;

class DbConnection : public testsupport::DbTest {
protected:
    void createTable()
    {
        const std::string ddl = isPostgres()
            ? "CREATE TABLE t (id INTEGER PRIMARY KEY, i BIGINT, r DOUBLE PRECISION, s VARCHAR(100), d DATE)"
            : "CREATE TABLE t (id INTEGER PRIMARY KEY, i INTEGER, r REAL, s TEXT, d TEXT)";
        ASSERT_TRUE(db().exec(ddl)) << db().error().message;
    }
};

TEST_P(DbConnection, parametersOfEveryTypeRoundTrip)
{
    createTable();
    struct Row {
        const char *name;
        int64_t i;
        double r;
        std::string s;
        int32_t day;
    };
    const Row rows[] = {
        {"plain", 42, 2.5, "abc", 4},
        {"quotes", -7, -0.125, "O'Brien \"dice\" ''", 72746},
        {"unicode", 9007199254740993, 1e-7, "Cotización Ñandú €", 2994626},
        {"question", 0, 5.0, "¿? and $1", 0},
        {"empty", 1, 0.0, "", 61730},
    };
    int id = 0;
    for (const auto &row : rows)
        ASSERT_TRUE(db().exec("INSERT INTO t (id, i, r, s, d) VALUES (?, ?, ?, ?, ?)",
                              {int64_t(++id), row.i, row.r, row.s, DayNumber{row.day}}))
            << row.name << ": " << db().error().message;

    auto c = db().query("SELECT i, r, s, d FROM t WHERE id = ?", {int64_t(0)});
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->next());
    id = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        c = db().query("SELECT i, r, s, d FROM t WHERE id = ?", {int64_t(++id)});
        ASSERT_TRUE(c) << db().error().message;
        ASSERT_TRUE(c->next());
        EXPECT_EQ(c->integer(0), row.i);
        EXPECT_EQ(c->text(0), std::to_string(row.i));
        EXPECT_EQ(c->real(1), row.r);
        EXPECT_EQ(c->text(2), row.s);
        EXPECT_EQ(c->day(3), row.day);
        EXPECT_EQ(c->isNull(3), row.day == 0);
        EXPECT_EQ(c->text(3), db::isoFromDay(row.day));
        EXPECT_FALSE(c->next());
    }
}

TEST_P(DbConnection, numbersReadAsPlainText)
{
    createTable();
    ASSERT_TRUE(db().exec("INSERT INTO t (id, i, r) VALUES (?, ?, ?)", {int64_t(1), int64_t(12), 5.0}));
    ASSERT_TRUE(db().exec("INSERT INTO t (id, i, r) VALUES (?, ?, ?)", {int64_t(2), Null{}, 1234.75}));
    auto c = db().query("SELECT id AS key, i, r FROM t ORDER BY id");
    ASSERT_TRUE(c) << db().error().message;
    ASSERT_EQ(c->columnCount(), 3);
    EXPECT_EQ(c->columnName(0), "key");
    ASSERT_TRUE(c->next());
    EXPECT_EQ(c->text(1), "12");
    EXPECT_EQ(c->text(2), "5");
    ASSERT_TRUE(c->next());
    EXPECT_TRUE(c->isNull(1));
    EXPECT_EQ(c->text(1), "");
    EXPECT_EQ(c->integer(1), 0);
    EXPECT_EQ(c->text(2), "1234.75");
    EXPECT_EQ(c->integer(2), 1234);
    EXPECT_FALSE(c->next());
}

TEST_P(DbConnection, nullParametersStoreNull)
{
    createTable();
    ASSERT_TRUE(db().exec("INSERT INTO t (id, i, r, s, d) VALUES (?, ?, ?, ?, ?)",
                          {int64_t(1), Null{}, Null{}, Null{}, Null{}}));
    auto c = db().query("SELECT COUNT(*) FROM t WHERE i IS NULL AND r IS NULL AND s IS NULL AND d IS NULL");
    ASSERT_TRUE(c && c->next());
    EXPECT_EQ(c->integer(0), 1);
}

TEST_P(DbConnection, datesCompareAsDates)
{
    createTable();
    const int32_t days[] = {61730, 72746, 4, 72747};
    int64_t id = 0;
    for (int32_t d : days)
        ASSERT_TRUE(db().exec("INSERT INTO t (id, d) VALUES (?, ?)", {++id, DayNumber{d}}));
    auto c = db().query("SELECT d FROM t WHERE d >= ? ORDER BY d", {DayNumber{72746}});
    ASSERT_TRUE(c) << db().error().message;
    std::vector<int32_t> got;
    while (c->next())
        got.push_back(c->day(0));
    EXPECT_EQ(got, (std::vector<int32_t>{72746, 72747}));
}

TEST_P(DbConnection, questionMarksInLiteralsAreNotParameters)
{
    createTable();
    ASSERT_TRUE(db().exec("INSERT INTO t (id, s) VALUES (1, 'a?b')")) << db().error().message;
    ASSERT_TRUE(db().exec("INSERT INTO t (id, s) VALUES (?, 'c?d')", {int64_t(2)})) << db().error().message;
    auto c = db().query("SELECT s FROM t WHERE s LIKE '%?%' AND id >= ? ORDER BY id", {int64_t(1)});
    ASSERT_TRUE(c) << db().error().message;
    ASSERT_TRUE(c->next());
    EXPECT_EQ(c->text(0), "a?b");
    ASSERT_TRUE(c->next());
    EXPECT_EQ(c->text(0), "c?d");
}

TEST_P(DbConnection, failuresCarryCodeAndMessage)
{
    createTable();
    EXPECT_FALSE(db().exec("SELEC 1"));
    EXPECT_NE(db().error().code, 0);
    EXPECT_FALSE(db().error().message.empty());
    if (isPostgres()) {
        EXPECT_EQ(db().error().sqlState, "42601");
    }

    EXPECT_FALSE(db().query("SELECT * FROM no_such_table"));
    EXPECT_NE(db().error().code, 0);
    EXPECT_NE(db().error().message.find("no_such_table"), std::string::npos) << db().error().message;

    ASSERT_TRUE(db().exec("INSERT INTO t (id) VALUES (?)", {int64_t(1)}));
    EXPECT_FALSE(db().exec("INSERT INTO t (id) VALUES (?)", {int64_t(1)}));
    EXPECT_EQ(db().error().sqlState, isPostgres() ? "23505" : "");
    EXPECT_EQ(db().error().code, isPostgres() ? db::foldSqlState("23505") : 19 /* SQLITE_CONSTRAINT */);

    // The error lasts until the next call only.
    EXPECT_TRUE(db().exec("INSERT INTO t (id) VALUES (?)", {int64_t(2)}));
    EXPECT_FALSE(db().error());
}

TEST_P(DbConnection, changesCountsRowsOfTheLastStatement)
{
    createTable();
    for (int64_t id = 1; id <= 4; ++id)
        ASSERT_TRUE(db().exec("INSERT INTO t (id, i) VALUES (?, ?)", {id, id % 2}));
    EXPECT_EQ(db().changes(), 1);
    ASSERT_TRUE(db().exec("UPDATE t SET s = 'x' WHERE i = ?", {int64_t(1)}));
    EXPECT_EQ(db().changes(), 2);
    // A pass-through UPDATE sent as a query gives no rows but its count.
    auto c = db().query("UPDATE t SET s = 'y' WHERE i = 0");
    ASSERT_TRUE(c) << db().error().message;
    EXPECT_FALSE(c->next());
    EXPECT_EQ(db().changes(), 2);
    ASSERT_TRUE(db().exec("DELETE FROM t"));
    EXPECT_EQ(db().changes(), 4);
}

TEST_P(DbConnection, preparedStatementRunsAgainWithNewParameters)
{
    createTable();
    auto ins = db().prepare("INSERT INTO t (id, s) VALUES (?, ?)");
    ASSERT_TRUE(ins) << db().error().message;
    for (int64_t id = 1; id <= 3; ++id)
        ASSERT_TRUE(ins->exec({id, "row " + std::to_string(id)})) << ins->error().message;
    EXPECT_EQ(ins->changes(), 1);
    EXPECT_FALSE(ins->exec({int64_t(1), "again"}));
    EXPECT_NE(ins->error().code, 0);

    auto sel = db().prepare("SELECT s FROM t WHERE id = ?");
    ASSERT_TRUE(sel);
    for (int64_t id : {3, 1}) {
        auto c = sel->query({id});
        ASSERT_TRUE(c && c->next()) << sel->error().message;
        EXPECT_EQ(c->text(0), "row " + std::to_string(id));
    }
    EXPECT_FALSE(db().prepare("SELECT FROM WHERE"));
    EXPECT_NE(db().error().code, 0);
}

TEST_P(DbConnection, twoCursorsOverOneTextReadIndependently)
{
    createTable();
    for (int64_t id = 1; id <= 3; ++id)
        ASSERT_TRUE(db().exec("INSERT INTO t (id) VALUES (?)", {id}));
    const std::string sql = "SELECT id FROM t ORDER BY id";
    auto a = db().query(sql);
    ASSERT_TRUE(a && a->next());
    auto b = db().query(sql);
    ASSERT_TRUE(b && b->next() && b->next());
    EXPECT_EQ(a->integer(0), 1);
    EXPECT_EQ(b->integer(0), 2);
    ASSERT_TRUE(a->next());
    EXPECT_EQ(a->integer(0), 2);
    a.reset();
    b.reset();
    auto c = db().query(sql);
    ASSERT_TRUE(c && c->next());
    EXPECT_EQ(c->integer(0), 1);
}

TEST_P(DbConnection, cursorOutlivesItsConnection)
{
    createTable();
    ASSERT_TRUE(db().exec("INSERT INTO t (id, s) VALUES (1, 'kept')"));
    auto c = db().query("SELECT s FROM t");
    ASSERT_TRUE(c);
    db_.reset();
    ASSERT_TRUE(c->next());
    EXPECT_EQ(c->text(0), "kept");
}

TEST_P(DbConnection, textStatementMayHoldSeveralStatements)
{
    ASSERT_TRUE(db().exec("CREATE TABLE a (x INTEGER); CREATE TABLE b (y INTEGER); INSERT INTO a VALUES (1);"))
        << db().error().message;
    EXPECT_TRUE(db().tableExists("b"));
    auto c = db().query("SELECT x FROM a");
    ASSERT_TRUE(c && c->next());
    EXPECT_EQ(c->integer(0), 1);
}

TEST_P(DbConnection, tableExistsIgnoresCase)
{
    ASSERT_TRUE(db().exec("CREATE TABLE CTZI (x INTEGER)"));
    EXPECT_TRUE(db().tableExists("CTZI"));
    EXPECT_TRUE(db().tableExists("ctzi"));
    EXPECT_FALSE(db().tableExists("CTZ"));
}

TEST_P(DbConnection, statementCacheKeepsRecentTextsWithinItsBound)
{
    createTable();
    const std::string insert = "INSERT INTO t (id, s) VALUES (?, ?)";
    db::Statement *st = db().prepareCached(insert);
    ASSERT_TRUE(st) << db().error().message;
    ASSERT_TRUE(st->exec({int64_t(1), std::string("a")})) << st->error().message;
    EXPECT_EQ(db().prepareCached(insert), st);
    // A refused text: told at once, or, through a pooler, by its run.
    if (db::Statement *refused = db().prepareCached("SELECT nothing FROM nowhere")) {
        EXPECT_TRUE(testsupport::pgViaPooler() && GetParam() == db::Engine::Postgres);
        EXPECT_FALSE(refused->query({}));
        EXPECT_TRUE(refused->error());
    } else {
        EXPECT_TRUE(db().error());
    }
    // Many more texts than the bound: the cache stays bounded, the text in
    // use all along stays, every statement still runs.
    for (std::size_t i = 0; i < db::Connection::kStatementCacheLimit + 20; ++i) {
        db::Statement *q = db().prepareCached("SELECT id FROM t WHERE id > " + std::to_string(i));
        ASSERT_TRUE(q) << db().error().message;
        auto c = q->query({});
        ASSERT_TRUE(c);
        EXPECT_EQ(c->next(), i == 0);
        EXPECT_EQ(db().prepareCached(insert), st);
    }
    EXPECT_EQ(db().cachedStatements(), db::Connection::kStatementCacheLimit);
    ASSERT_TRUE(st->exec({int64_t(2), std::string("b")})) << st->error().message;
}

TEST_P(DbConnection, streamReadsLongSelectionsInBatchesBesideOtherStatements)
{
    createTable();
    ASSERT_TRUE(db().exec("CREATE TABLE seen (id INTEGER)"));
    ASSERT_TRUE(db().begin(1000));
    for (int64_t id = 1; id <= 250; ++id)
        ASSERT_TRUE(db().exec("INSERT INTO t (id, s) VALUES (?, 'x')", {id}));
    auto c = db().stream("SELECT id, s FROM t ORDER BY id", 64);
    ASSERT_TRUE(c) << db().error().message;
    int64_t expected = 0;
    while (c->next()) {
        ASSERT_EQ(c->integer(0), ++expected);
        EXPECT_EQ(c->text(1), "x");
        EXPECT_EQ(c->columnCount(), 2);
        // Statements between rows, inside the same transaction.
        ASSERT_TRUE(db().exec("INSERT INTO seen (id) VALUES (?)", {expected})) << db().error().message;
    }
    EXPECT_FALSE(c->error()) << c->error().message;
    EXPECT_EQ(expected, 250);
    c.reset();
    ASSERT_TRUE(db().commit()) << db().error().message;
    auto n = db().query("SELECT COUNT(*) FROM seen");
    ASSERT_TRUE(n && n->next());
    EXPECT_EQ(n->integer(0), 250);

    // Outside a transaction, and a refused text.
    auto plain = db().stream("SELECT id FROM t WHERE id <= 3", 2);
    ASSERT_TRUE(plain);
    int rows = 0;
    while (plain->next())
        ++rows;
    EXPECT_EQ(rows, 3);
    ASSERT_TRUE(db().begin(1000));
    EXPECT_FALSE(db().stream("SELECT nothing FROM nowhere", 10));
    EXPECT_TRUE(db().error());
    db().rollback();
}

TRAVO_INSTANTIATE_DB_TESTS(DbConnection);

TEST(DbOpen, failureNamesTheDatabaseWithoutPassword)
{
    std::string message;
    EXPECT_FALSE(db::Connection::open("host=127.0.0.1 port=1 dbname=nowhere user=u password=s3cr3t", &message));
    EXPECT_NE(message.find("port=1"), std::string::npos) << message;
    EXPECT_EQ(message.find("s3cr3t"), std::string::npos) << message;

    message.clear();
    EXPECT_FALSE(db::Connection::open("postgresql://u:s3cr3t@127.0.0.1:1/nowhere", &message));
    EXPECT_EQ(message.find("s3cr3t"), std::string::npos) << message;
    EXPECT_NE(message.find("nowhere"), std::string::npos) << message;

    message.clear();
    EXPECT_FALSE(db::Connection::open("sqlite:/no/such/folder/x.db", &message));
    EXPECT_NE(message.find("/no/such/folder/x.db"), std::string::npos) << message;
}

TEST(DbOpen, urlChoosesTheEngine)
{
    auto mem = db::Connection::open("sqlite::memory:");
    ASSERT_TRUE(mem);
    EXPECT_EQ(mem->engine(), db::Engine::Sqlite);
    auto bare = db::Connection::open(":memory:");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->engine(), db::Engine::Sqlite);
    if (!testsupport::pgTestUrl().empty()) {
        auto pg = db::Connection::open(testsupport::pgTestUrl());
        ASSERT_TRUE(pg);
        EXPECT_EQ(pg->engine(), db::Engine::Postgres);
    }
}

// The file an URL opens on SQLite: connection strings and URLs that merely
// end like a file name are PostgreSQL's.
TEST(DbOpen, sqliteFileOfEachUrl)
{
    const struct { const char *url; const char *file; } cases[] = {
        {"sqlite:/data/c.db", "/data/c.db"},
        {"sqlite:relative/c", "relative/c"},
        {"/data/c.sqlite3", "/data/c.sqlite3"},
        {"c.db", "c.db"},
        {":memory:", ""},
        {"sqlite::memory:", ""},
        {"host=db dbname=x.db", ""},
        {"postgresql://u@h/x.db", ""},
        {"host=db dbname=compras", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(db::Connection::sqliteFile(c.url), c.file) << c.url;
}

} // namespace
