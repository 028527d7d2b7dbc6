#include "host/sql/SqlLibrary.h"

#include "host/sql/ConsecutiveBlock.h"

#include "host/dictionary/Records.h"
#include "platform/date/Date.h"
#include "support/SchemaTest.h"

#include <set>

namespace {

using host::FNSQLFMT;

TEST(Fnsqlfmt, quotesTextAndDoublesQuotes)
{
    struct Case {
        const char *name, *value, *sqlite, *postgres;
    } cases[] = {
        {"plain", "ABC", "'ABC'", "'ABC'"},
        {"quote in key", "O'Brien '01", "'O''Brien ''01'", "'O''Brien ''01'"},
        {"empty", "", "''", "''"},
        {"leading zeros stay text", "01", "'01'", "'01'"},
        // A text shaped like a date (a company or supplier code) stays text.
        {"text shaped like a date", "02.01.2026", "'02.01.2026'", "'02.01.2026'"},
        {"impossible date", "31.02.2026", "'31.02.2026'", "'31.02.2026'"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FNSQLFMT(db::Engine::Sqlite, c.value), c.sqlite) << c.name;
        EXPECT_EQ(FNSQLFMT(db::Engine::Postgres, c.value), c.postgres) << c.name;
    }
    // Only date values become date literals.
    const db::DayNumber day{date::fromYmd(2026, 1, 2)};
    EXPECT_EQ(FNSQLFMT(db::Engine::Sqlite, day), "'2026-01-02'");
    EXPECT_EQ(FNSQLFMT(db::Engine::Postgres, day), "DATE '2026-01-02'");
    EXPECT_EQ(FNSQLFMT(db::Engine::Postgres, db::DayNumber{0}), "NULL");
    EXPECT_EQ(FNSQLFMT(int64_t(42)), "42");
    EXPECT_EQ(FNSQLFMT(2.5), "2.5");
}

class SqlLibraryTest : public testsupport::SchemaTest {
protected:
    std::string one(const std::string &sql)
    {
        std::unique_ptr<db::Cursor> c = db().query(sql);
        EXPECT_TRUE(c) << sql << ": " << db().error().message;
        if (!c || !c->next())
            return "<no row>";
        return c->text(0);
    }

    void insertQuotation(const std::string &key, const std::string &nro, int32_t issued)
    {
        ASSERT_TRUE(db().exec("INSERT INTO CTZ (CNSCTZ, COMPANIA, BODEGA, NRO_CTZ, F_EMISION) VALUES (?, '01', '01', ?, ?)",
                              {key, nro, db::DayNumber{issued}}))
            << db().error().message;
    }
};

TEST_P(SqlLibraryTest, quotedKeyFindsItsRow)
{
    insertQuotation("CTZ'01", "1", 0);
    const std::string sql = "SELECT NRO_CTZ FROM CTZ WHERE CTZ.CNSCTZ = " + FNSQLFMT(engine(), "CTZ'01");
    EXPECT_EQ(one(sql), "1");
}

TEST_P(SqlLibraryTest, datesCompareAsDates)
{
    // As texts "02.01.2026" < "31.12.2025"; as dates the other way round.
    auto day = [](int y, int m, int d) { return db::DayNumber{date::fromYmd(y, m, d)}; };
    EXPECT_EQ(one("SELECT CASE WHEN " + FNSQLFMT(engine(), day(2026, 1, 2)) + " > " +
                  FNSQLFMT(engine(), day(2025, 12, 31)) + " THEN 'later' ELSE 'earlier' END"),
              "later");

    insertQuotation("A", "1", date::fromYmd(2025, 12, 31));
    insertQuotation("B", "2", date::fromYmd(2026, 1, 2));
    insertQuotation("C", "3", date::fromYmd(2026, 2, 10));
    const std::string sql = "SELECT COUNT(*) FROM CTZ WHERE CTZ.F_EMISION >= " + FNSQLFMT(engine(), day(2026, 1, 1)) +
                            " AND CTZ.F_EMISION <= " + FNSQLFMT(engine(), day(2026, 1, 31));
    EXPECT_EQ(one(sql), "1");
}

TEST_P(SqlLibraryTest, ensureCountersCreatesTheMissingOnesOnly)
{
    ASSERT_TRUE(host::defineConsecutive(db(), "CTZ", "Mis cotizaciones", 500, 6));
    std::string error;
    ASSERT_TRUE(host::ensureCounters(db(), &error)) << error;
    ASSERT_TRUE(host::ensureCounters(db(), &error)) << error;
    EXPECT_EQ(one("SELECT COUNT(*) FROM GCSP WHERE SERIE = '1'"), "4");
    EXPECT_EQ(one("SELECT COUNT(*) FROM GCSS"), "4");
    EXPECT_EQ(one("SELECT DESCRIPCION FROM GCSS WHERE PREFIJO = 'CTZ'"), "Mis cotizaciones");
    EXPECT_EQ(host::OGENGCSS(db(), "CTZ"), "000501");
    EXPECT_EQ(host::OGENGCSS(db(), "OCP"), "00000001");
    EXPECT_EQ(host::OGENGCSS(db(), "OCP"), "00000002");
}

TEST_P(SqlLibraryTest, quotedNumberComparesWithNumericColumn)
{
    ASSERT_TRUE(db().exec("INSERT INTO GCSP (PREFIJO, SERIE, ULTIMO, HASTA, LONGITUD) VALUES ('X', '1', 120, 0, 0)"));
    EXPECT_EQ(one("SELECT PREFIJO FROM GCSP WHERE GCSP.ULTIMO >= " + FNSQLFMT(engine(), "100")), "X");
}

TEST_P(SqlLibraryTest, leervsvCreatesMissingVariableAndReadsStoredOne)
{
    EXPECT_EQ(host::LEERVSV(db(), "travo:WinGenOCPDebug", 0, "Ver Generacion de Ordenes de Compra", "Numerica", "0"),
              "0");
    EXPECT_EQ(one("SELECT COUNT(*) FROM VSV"), "1");
    EXPECT_EQ(one("SELECT TP_VARIABLE FROM VSV WHERE IDVARIABLE = 'travo:WinGenOCPDebug'"), "Numerica");
    EXPECT_EQ(one("SELECT DESCRIPCION FROM VSV"), "Ver Generacion de Ordenes de Compra");

    ASSERT_TRUE(db().exec("UPDATE VSV SET DATO = '1'"));
    // Read again under another spelling and another default: the stored value
    // answers and no second row appears.
    EXPECT_EQ(host::LEERVSV(db(), "TRAVO:WINGENOCPDEBUG", 0, "x", "Numerica", "7"), "1");
    EXPECT_EQ(one("SELECT COUNT(*) FROM VSV"), "1");

    // A blank value falls back to the stored default.
    ASSERT_TRUE(db().exec("UPDATE VSV SET DATO = ''"));
    EXPECT_EQ(host::LEERVSV(db(), "travo:WinGenOCPDebug", 0, "x", "Numerica", "7"), "0");

    // A second variable gets its own row number.
    EXPECT_EQ(host::LEERVSV(db(), "TRAVO:REDONDEO", 1, "Redondear los valores de la Cotización (1|0)", "Alfanumerica",
                            "1"),
              "1");
    EXPECT_EQ(one("SELECT COUNT(DISTINCT CNSVSV) FROM VSV"), "2");
    EXPECT_EQ(one("SELECT CHG FROM VSV WHERE IDVARIABLE = 'TRAVO:REDONDEO'"), "1");
}

TEST_P(SqlLibraryTest, ogengcssCountsOnAndZeroFills)
{
    EXPECT_EQ(host::OGENGCSS(db(), "OCP"), "") << "no numbering defined";
    ASSERT_TRUE(host::defineConsecutive(db(), "OCP", "Órdenes de compra", 41, 8));
    EXPECT_EQ(host::OGENGCSS(db(), "OCP", "1", ""), "00000042");
    EXPECT_EQ(host::OGENGCSS(db(), "OCP", "1", ""), "00000043");
    EXPECT_EQ(host::OGENGCSS(db(), "OCP", "2", ""), "") << "another series";

    ASSERT_TRUE(db().exec("UPDATE GCSP SET HASTA = 44, LONGITUD = 0"));
    EXPECT_EQ(host::OGENGCSS(db(), "OCP"), "44");
    EXPECT_EQ(host::OGENGCSS(db(), "OCP"), "") << "limit reached";
}

TEST_P(SqlLibraryTest, ogengcssNeverRepeatsAcrossConnections)
{
    ASSERT_TRUE(host::defineConsecutive(db(), "OCP", "Órdenes de compra", 0, 0));
    std::unique_ptr<db::Connection> other = connect();
    ASSERT_TRUE(other);
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        for (db::Connection *c : {&db(), other.get()}) {
            std::string n = host::OGENGCSS(*c, "OCP");
            ASSERT_FALSE(n.empty());
            EXPECT_TRUE(seen.insert(n).second) << "number " << n << " given twice";
        }
    }
    EXPECT_EQ(seen.size(), 40u);
}

TEST_P(SqlLibraryTest, ogengcssInsideTransactionIsGivenBackOnRollback)
{
    ASSERT_TRUE(host::defineConsecutive(db(), "OCP", "Órdenes de compra", 0, 0));
    {
        db::Transaction tx(db(), 1000, {"OCP"});
        ASSERT_TRUE(tx.active());
        EXPECT_EQ(host::OGENGCSS(db(), "OCP"), "1");
        // A failure of the numbering inside the run leaves the run usable.
        EXPECT_EQ(host::OGENGCSS(db(), "NOPE"), "");
        EXPECT_TRUE(db().exec("UPDATE CTZ SET STATUS = '5'")) << db().error().message;
    }
    EXPECT_EQ(host::OGENGCSS(db(), "OCP"), "1");
}

// The counter's statement itself refused (a trigger here; a deadlock or a
// lock timeout in use): no number, the run goes on, the writes queued before
// and after the draw are kept, and the next draw counts from where it was.
TEST_P(SqlLibraryTest, ogengcssRefusedInsideTransactionLeavesTheRunUsable)
{
    ASSERT_TRUE(host::defineConsecutive(db(), "OCP", "Órdenes de compra", 7, 0));
    const bool pg = db().engine() == db::Engine::Postgres;
    if (pg) {
        ASSERT_TRUE(db().exec("CREATE OR REPLACE FUNCTION gcsp_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                              "$$BEGIN RAISE EXCEPTION 'numeracion cerrada'; END$$"))
            << db().error().message;
        ASSERT_TRUE(db().exec("CREATE TRIGGER gcsp_refuse BEFORE UPDATE ON GCSP FOR EACH ROW EXECUTE FUNCTION "
                              "gcsp_refuse()"))
            << db().error().message;
    } else {
        ASSERT_TRUE(db().exec("CREATE TRIGGER gcsp_refuse BEFORE UPDATE ON GCSP BEGIN "
                              "SELECT RAISE(ABORT, 'numeracion cerrada'); END"))
            << db().error().message;
    }
    ASSERT_TRUE(db().exec("INSERT INTO CTZ (CNSCTZ, NRO_CTZ, STATUS) VALUES ('Q1', '1', '4')")) << db().error().message;
    {
        db::Transaction tx(db(), 1000, {"OCP", "CTZ"});
        ASSERT_TRUE(tx.active());
        std::vector<std::string> failures;
        auto failed = [&failures](const db::Error &e) { failures.push_back(e.message); };
        db().enqueue("UPDATE CTZ SET STATUS = ? WHERE CNSCTZ = ?", {std::string("5"), std::string("Q1")}, failed);
        EXPECT_EQ(host::OGENGCSS(db(), "OCP"), "");
        db().enqueue("UPDATE CTZ SET NRO_CTZ = ? WHERE CNSCTZ = ?", {std::string("2"), std::string("Q1")}, failed);
        ASSERT_TRUE(db().exec("DROP TRIGGER gcsp_refuse" + std::string(pg ? " ON GCSP" : ""))) << db().error().message;
        EXPECT_EQ(host::OGENGCSS(db(), "OCP"), "8");
        EXPECT_EQ(host::OGENGCSS(db(), "OCP"), "9");
        EXPECT_TRUE(db().flush());
        EXPECT_TRUE(failures.empty()) << failures.front();
        EXPECT_TRUE(tx.commit()) << db().error().message;
    }
    EXPECT_EQ(one("SELECT STATUS || NRO_CTZ FROM CTZ WHERE CNSCTZ = 'Q1'"), "52");
    EXPECT_EQ(one("SELECT ULTIMO FROM GCSP WHERE PREFIJO = 'OCP'"), "9");
}

// A run's numbers drawn a block at a time are the numbers single draws give,
// and the counter ends where single draws leave it: at the last number
// handed out, or where it was when the run rolls back.
TEST_P(SqlLibraryTest, consecutiveBlockHandsOutWhatSingleDrawsWould)
{
    struct Case {
        const char *name;
        int64_t last, limit, width;
        int wanted;
        bool commit;
    } cases[] = {
        {"one number", 100, 0, 8, 1, true},
        {"past the first blocks", 100, 0, 8, 30, true},
        {"rolled back", 100, 0, 8, 30, false},
        {"limit before a block", 10, 14, 0, 7, true},    // 11..14, then blank
        {"limit at the first block", 0, 8, 3, 9, true},  // 001..008, then blank
        {"limit after a block", 0, 20, 0, 25, true},     // a block of 8, then 9..20 one by one, then blank
        {"near the largest integer", 2147483640, 0, 0, 9, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(host::defineConsecutive(db(), "OCP", "Órdenes de compra", c.last, int(c.width)));
        ASSERT_TRUE(db().exec("UPDATE GCSP SET HASTA = ?", {c.limit}));
        // What single draws answer, rolled back.
        std::vector<std::string> single;
        {
            db::Transaction tx(db(), 1000, {"OCP"});
            for (int i = 0; i < c.wanted; ++i)
                single.push_back(host::OGENGCSS(db(), "OCP"));
        }
        const std::string before = one("SELECT ULTIMO FROM GCSP WHERE PREFIJO = 'OCP'");
        std::vector<std::string> block;
        std::string after;
        {
            db::Transaction tx(db(), 1000, {"OCP"});
            host::ConsecutiveBlock numbers(db(), "OCP");
            for (int i = 0; i < c.wanted; ++i)
                block.push_back(numbers.next());
            EXPECT_TRUE(numbers.settle());
            if (c.commit) {
                ASSERT_TRUE(tx.commit()) << db().error().message;
            }
        }
        EXPECT_EQ(block, single);
        std::string lastGiven = before;
        for (const std::string &n : single)
            if (!n.empty())
                lastGiven = std::to_string(std::stoll(n));
        EXPECT_EQ(one("SELECT ULTIMO FROM GCSP WHERE PREFIJO = 'OCP'"), c.commit ? lastGiven : before);
    }
    // Many numbers take few statements.
    ASSERT_TRUE(host::defineConsecutive(db(), "OCP", "Órdenes de compra", 0, 0));
    db::Transaction tx(db(), 1000, {"OCP"});
    host::ConsecutiveBlock numbers(db(), "OCP");
    for (int i = 1; i <= 5000; ++i)
        ASSERT_EQ(numbers.next(), std::to_string(i));
    EXPECT_LT(numbers.statements(), 15);
}

// A refused counter: blank, as OGENGCSS answers, the transaction still
// usable, and once the counter takes draws again the numbers go on from
// where it stood.
TEST_P(SqlLibraryTest, consecutiveBlockRefusedAnswersBlankAndKeepsTheRun)
{
    ASSERT_TRUE(host::defineConsecutive(db(), "OCP", "Órdenes de compra", 7, 0));
    const bool pg = db().engine() == db::Engine::Postgres;
    if (pg) {
        ASSERT_TRUE(db().exec("CREATE OR REPLACE FUNCTION gcsp_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                              "$$BEGIN RAISE EXCEPTION 'numeracion cerrada'; END$$"));
        ASSERT_TRUE(db().exec("CREATE TRIGGER gcsp_refuse BEFORE UPDATE ON GCSP FOR EACH ROW EXECUTE FUNCTION "
                              "gcsp_refuse()"));
    } else {
        ASSERT_TRUE(db().exec("CREATE TRIGGER gcsp_refuse BEFORE UPDATE ON GCSP BEGIN "
                              "SELECT RAISE(ABORT, 'numeracion cerrada'); END"));
    }
    ASSERT_TRUE(db().exec("INSERT INTO CTZ (CNSCTZ, NRO_CTZ, STATUS) VALUES ('Q1', '1', '4')"));
    {
        db::Transaction tx(db(), 1000, {"OCP", "CTZ"});
        std::vector<std::string> failures;
        auto failed = [&failures](const db::Error &e) { failures.push_back(e.message); };
        host::ConsecutiveBlock numbers(db(), "OCP");
        db().enqueue("UPDATE CTZ SET STATUS = ? WHERE CNSCTZ = ?", {std::string("5"), std::string("Q1")}, failed);
        EXPECT_EQ(numbers.next(), "");
        EXPECT_EQ(numbers.next(), "");
        ASSERT_TRUE(db().exec("DROP TRIGGER gcsp_refuse" + std::string(pg ? " ON GCSP" : "")));
        EXPECT_EQ(numbers.next(), "8");
        EXPECT_EQ(numbers.next(), "9");
        EXPECT_TRUE(numbers.settle());
        EXPECT_TRUE(db().flush());
        EXPECT_TRUE(failures.empty());
        EXPECT_TRUE(tx.commit()) << db().error().message;
    }
    EXPECT_EQ(one("SELECT STATUS FROM CTZ WHERE CNSCTZ = 'Q1'"), "5");
    EXPECT_EQ(one("SELECT ULTIMO FROM GCSP WHERE PREFIJO = 'OCP'"), "9");
}

TRAVO_INSTANTIATE_DB_TESTS(SqlLibraryTest);

} // namespace
