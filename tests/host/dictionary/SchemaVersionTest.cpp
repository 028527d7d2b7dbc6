// The schema version and the upgrade of earlier layouts, on both engines.

#include "host/dictionary/Records.h"
#include "host/dictionary/Schema.h"
#include "platform/file/Ddl.h"
#include "platform/text/Text.h"
#include "support/LimitedSpace.h"
#include "support/SchemaTest.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace host;
using Kind = SchemaState::Kind;

bool has(const std::string &text, const std::string &piece) { return text.find(piece) != std::string::npos; }

// The list is taken by value, so the caller's copy stays as it was. Engines report unquoted names
// in different case (PostgreSQL folds them to lower case), so names read back from the database
// pass through here before they are compared with the dictionary's.
std::vector<std::string> upperAll(std::vector<std::string> v)
{
    for (std::string &s : v)
        s = text::upper(s);
    return v;
}

// Keeps the order of the definition. The tests compare the result with ==, so a column in the
// wrong place fails just as a missing one does.
std::vector<std::string> dictionaryColumns(const file::TableDef &t)
{
    std::vector<std::string> names;
    for (const file::ColumnDef &c : t.columns)
        names.push_back(c.name);
    return names;
}

// Adds short ways to run SQL and read the result to the connection that SchemaTest provides. The
// database is expected to hold the current schema when a test starts; tests that need an earlier
// layout make it by damaging that one.
class SchemaVersionTest : public testsupport::SchemaTest {
protected:
    // ASSERT_TRUE leaves only this helper: the failure is recorded, but the calling test goes on
    // with its next statement.
    void run(const std::string &sql) { ASSERT_TRUE(db().exec(sql)) << sql << ": " << db().error().message; }
    // As the builds before versions left it.
    void forgetVersion() { run(std::string("DROP TABLE ") + kSchemaVersionTable); }
    // EXPECT is used because ASSERT cannot return from a function with a result. After a failed
    // inspection the caller still gets `found`, with whatever was filled in by then.
    file::TableFound table(const std::string &name)
    {
        file::TableFound found;
        std::string error;
        EXPECT_TRUE(file::inspectTable(db(), name, &found, &error)) << error;
        return found;
    }
    std::string one(const std::string &sql)
    {
        auto c = db().query(sql);
        return c && c->next() ? c->text(0) : "<none>";
    }
};

TEST_P(SchemaVersionTest, aNewDatabaseHoldsTheCurrentVersionAndLacksNothing)
{
    const SchemaState state = readSchemaState(db());
    EXPECT_EQ(state.kind, Kind::Current);
    EXPECT_EQ(state.version, kSchemaVersion);
    LayoutGap gap;
    std::string error;
    ASSERT_TRUE(compareLayout(db(), &gap, &error)) << error;
    // The streamed message is evaluated only when the expectation fails, so the [0] is not reached
    // for a complete layout, where both lists may be empty.
    EXPECT_TRUE(gap.complete()) << (gap.missing.empty() ? gap.foreign[0] : gap.missing[0]);
    EXPECT_EQ(checkForOpen(db()).kind, OpenCheck::Kind::Ready);
    std::vector<std::string> added;
    ASSERT_TRUE(upgradeLayout(db(), &added, &error)) << error;
    EXPECT_TRUE(added.empty()) << added[0];
    // Neither the open check nor the upgrade may add a second version row: a count other than one
    // makes the state Unknown, as the "no version row" case below shows for zero.
    EXPECT_EQ(one(std::string("SELECT COUNT(*) FROM ") + kSchemaVersionTable), "1");
}

// A layout of a build from before versions, lacking one piece each time:
// the doors send it to init, and the upgrade adds just that piece, keeps
// the rows and puts the columns in the dictionary's order.
TEST_P(SchemaVersionTest, anEarlierLayoutIsUpgradedWithWhatItLacks)
{
    // This row has to survive all four repairs below. Its TIPO_REQ value 'S' is lost when the
    // first case drops that column; the other values must come through unchanged.
    run("INSERT INTO CTZ (CNSCTZ, COMPANIA, BODEGA, NRO_CTZ, STATUS, TIPO_REQ, USUARIO, OBSERVACIONES)"
        " VALUES ('C1', '01', '01', '00000001', '3', 'S', 'ANA', 'urgente')");
    const file::TableDef &uni = UNIRecord::table();
    // The same four columns from last to first, so DESCRIPCION leads and COMPANIA ends. The key is
    // still declared in its usual order, which leaves the column order as the only difference.
    const std::string uniReversed = "CREATE TABLE UNI (" + file::columnDdl(uni.columns[3], engine()) + ", " +
                                    file::columnDdl(uni.columns[2], engine()) + ", " +
                                    file::columnDdl(uni.columns[1], engine()) + ", " +
                                    file::columnDdl(uni.columns[0], engine()) +
                                    ", PRIMARY KEY (COMPANIA, BODEGA, UNIDAD))";
    // `damage` runs in order and takes away one thing. `piece` is used twice: as a part of the
    // open check's message and as the exact entry the upgrade reports.
    const struct {
        const char *name;
        std::vector<std::string> damage;
        const char *piece;
    } cases[] = {
        {"a column in the middle of CTZ", {"ALTER TABLE CTZ DROP COLUMN TIPO_REQ"}, "columna CTZ.TIPO_REQ"},
        {"an index", {"DROP INDEX CTZLLAVE4"}, "índice CTZLLAVE4"},
        {"a table", {"DROP TABLE CTZC"}, "tabla CTZC"},
        {"columns out of order",
         {"DROP TABLE UNI", uniReversed,
          "INSERT INTO UNI (COMPANIA, BODEGA, UNIDAD, DESCRIPCION) VALUES ('01', '01', 'KG', 'Kilogramo')"},
         "orden de las columnas de UNI"},
    };
    // The cases share one database and depend on each other's repair: each upgrade records the
    // version again, so the DROP TABLE in the next forgetVersion() finds a table to drop.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        forgetVersion();
        for (const std::string &sql : c.damage)
            run(sql);
        EXPECT_EQ(readSchemaState(db()).kind, Kind::Unversioned);
        const OpenCheck open = checkForOpen(db());
        EXPECT_EQ(open.kind, OpenCheck::Kind::Upgrade);
        EXPECT_TRUE(has(open.message, c.piece)) << open.message;
        // Only a layout that is already complete gets its version written by the open check. Here
        // something is missing, so the state must still be Unversioned for the upgrade to work on.
        EXPECT_EQ(readSchemaState(db()).kind, Kind::Unversioned) << "the open check records nothing";

        std::vector<std::string> added;
        std::string error;
        ASSERT_TRUE(upgradeLayout(db(), &added, &error)) << error;
        // Compares the whole list, so a second, needless repair fails the case as well.
        EXPECT_EQ(added, std::vector<std::string>{c.piece});
        EXPECT_EQ(readSchemaState(db()).kind, Kind::Current);
        LayoutGap gap;
        ASSERT_TRUE(compareLayout(db(), &gap, &error)) << error;
        EXPECT_TRUE(gap.complete()) << (gap.missing.empty() ? "" : gap.missing[0]);
        // Also checks position: TIPO_REQ, dropped from the middle, must return to its place and
        // not to the end, where a plain ADD COLUMN would put it.
        EXPECT_EQ(upperAll(table("CTZ").columns), dictionaryColumns(CTZRecord::table()));
        // '3', 'ANA' and 'urgente' joined give "3ANAurgente", so one comparison covers three
        // columns on both sides of the dropped one.
        EXPECT_EQ(one("SELECT STATUS || USUARIO || OBSERVACIONES FROM CTZ WHERE CNSCTZ = 'C1'"), "3ANAurgente");
    }
    EXPECT_EQ(one("SELECT TIPO_REQ FROM CTZ WHERE CNSCTZ = 'C1'"), "") << "an added column takes its default";
    EXPECT_EQ(upperAll(table("UNI").columns), dictionaryColumns(uni));
    // one() reads the first column. In the reversed table that was DESCRIPCION, "Kilogramo"; once
    // the order is restored it is COMPANIA, "01".
    EXPECT_EQ(one("SELECT * FROM UNI"), "01") << "read by position";
    EXPECT_EQ(one("SELECT DESCRIPCION FROM UNI WHERE UNIDAD = 'KG'"), "Kilogramo");
    // The rebuilt table is walked by its keys again.
    for (const file::KeyDef &k : CTZRecord::table().keys)
        if (!k.primary) {
            const auto names = upperAll(table("CTZ").indexes);
            EXPECT_NE(std::find(names.begin(), names.end(), k.name), names.end()) << k.name;
        }
}

// Version 1 had no exchange rates: the doors send it to init, which adds
// the table alone and records the current version.
TEST_P(SchemaVersionTest, aVersionOneDatabaseGetsTheRatesTable)
{
    // The reminders table stays in place although the version is set to 1. The upgrade must go by
    // what is really missing, so the list it reports holds the rates table alone.
    run("DROP TABLE TRAVO_TASA");
    run(std::string("UPDATE ") + kSchemaVersionTable + " SET VERSION = 1");
    // A row in a table the upgrade has no reason to touch; it is read back afterwards, accent
    // included.
    run("INSERT INTO MND (MONEDA, DESCRIPCION, SIMBOLO) VALUES ('USD', 'Dólar', 'US$')");
    const SchemaState state = readSchemaState(db());
    EXPECT_EQ(state.kind, Kind::Older);
    EXPECT_EQ(state.version, 1);
    const OpenCheck open = checkForOpen(db());
    EXPECT_EQ(open.kind, OpenCheck::Kind::Upgrade);
    EXPECT_TRUE(has(open.message, "la versión 1 del esquema, anterior a la de este programa")) << open.message;

    std::vector<std::string> added;
    std::string error;
    ASSERT_TRUE(upgradeLayout(db(), &added, &error)) << error;
    EXPECT_EQ(added, std::vector<std::string>{"tabla TRAVO_TASA"});
    EXPECT_EQ(readSchemaState(db()).kind, Kind::Current);
    EXPECT_EQ(upperAll(table("TRAVO_TASA").columns), dictionaryColumns(TRAVO_TASARecord::table()));
    EXPECT_EQ(one("SELECT DESCRIPCION FROM MND WHERE MONEDA = 'USD'"), "Dólar");
    run("INSERT INTO TRAVO_TASA (MONEDA, DESDE, TASA) VALUES ('USD', '2026-01-01', 4000.5)");
    // Same currency and date with another rate, 4100 after 4000.5: the insert must fail on the key
    // of the new table, which shows that the key was made along with the columns.
    EXPECT_FALSE(db().exec("INSERT INTO TRAVO_TASA (MONEDA, DESDE, TASA) VALUES ('USD', '2026-01-01', 4100)"))
        << "one rate per currency and date";
}

// Version 2 had no reminders: init adds their table alone.
TEST_P(SchemaVersionTest, aVersionTwoDatabaseGetsTheRemindersTable)
{
    // Only the reminders table is dropped; the rates table, already part of version 2, stays and
    // must not be reported as added.
    run("DROP TABLE TRAVO_RECORDATORIO");
    run(std::string("UPDATE ") + kSchemaVersionTable + " SET VERSION = 2");
    EXPECT_EQ(checkForOpen(db()).kind, OpenCheck::Kind::Upgrade);
    std::vector<std::string> added;
    std::string error;
    ASSERT_TRUE(upgradeLayout(db(), &added, &error)) << error;
    EXPECT_EQ(added, std::vector<std::string>{"tabla TRAVO_RECORDATORIO"});
    EXPECT_EQ(readSchemaState(db()).kind, Kind::Current);
    EXPECT_EQ(upperAll(table("TRAVO_RECORDATORIO").columns), dictionaryColumns(TRAVO_RECORDATORIORecord::table()));
    run("INSERT INTO TRAVO_RECORDATORIO (CNSCTZ, FECHA) VALUES ('CTZ0101', '2026-01-05')");
    // Only the date differs from the row before, so the refusal shows that FECHA is not part of
    // the key.
    EXPECT_FALSE(db().exec("INSERT INTO TRAVO_RECORDATORIO (CNSCTZ, FECHA) VALUES ('CTZ0101', '2026-01-06')"))
        << "one row per quotation";
}

// With nothing missing, the open check itself writes the version and lets the program go on. No
// upgrade is called here, and the second check finds the recorded version and answers Ready.
TEST_P(SchemaVersionTest, aDatabaseMadeBeforeVersionsWithTheCurrentLayoutIsAdopted)
{
    forgetVersion();
    EXPECT_EQ(readSchemaState(db()).kind, Kind::Unversioned);
    const OpenCheck open = checkForOpen(db());
    EXPECT_EQ(open.kind, OpenCheck::Kind::Adopted);
    EXPECT_TRUE(open.ok());
    EXPECT_TRUE(has(open.message, "queda registrada como la versión " + std::to_string(kSchemaVersion)))
        << open.message;
    const SchemaState state = readSchemaState(db());
    EXPECT_EQ(state.kind, Kind::Current);
    EXPECT_EQ(checkForOpen(db()).kind, OpenCheck::Kind::Ready);
}

// Newer or unknown: refused at the door and by the upgrade, which changes
// nothing (the table it lacks stays missing, the version as it was).
TEST(SchemaVersion, aNewerOrUnknownLayoutIsRefusedAndLeftAsItIs)
{
    const std::string version = kSchemaVersionTable;
    // Built from the constant, so the case stays exactly one step ahead when the schema version is
    // raised.
    const std::string newer = std::to_string(kSchemaVersion + 1);
    const std::string newerText = "la versión " + newer + " del esquema, más nueva que la de este programa (" +
                                  std::to_string(kSchemaVersion) + ")";
    // Each setup leads to refusal by another way: a version too high, one that is not valid, a
    // missing row, and a column foreign to the dictionary. The last stays Unversioned, as an
    // upgradable database would, so the refusal there rests on the column alone.
    const struct {
        const char *name;
        std::vector<std::string> setup;
        Kind kind;
        std::string says;
    } cases[] = {
        {"a newer version", {"UPDATE " + version + " SET VERSION = " + newer}, Kind::Newer, newerText},
        {"version 0", {"UPDATE " + version + " SET VERSION = 0"}, Kind::Unknown, "la versión registrada"},
        {"no version row", {"DELETE FROM " + version}, Kind::Unknown, "0 filas en lugar de una"},
        {"a column of no build of ours", {"DROP TABLE " + version, "ALTER TABLE CTZ ADD COLUMN EXTRA INTEGER"},
         Kind::Unversioned, "columnas que este programa no conoce (CTZ.EXTRA)"},
    };
    // A plain TEST that goes through the engines itself and passes over one that is not available
    // on this machine.
    for (db::Engine engine : {db::Engine::Sqlite, db::Engine::Postgres}) {
        if (!testsupport::TestDatabase::available(engine))
            continue;
        for (const auto &c : cases) {
            SCOPED_TRACE(testsupport::engineName(engine) + ": " + c.name);
            // A new database for each case, since a refused one is left as it is and would carry
            // its setup into the next.
            testsupport::TestDatabase database(engine);
            std::unique_ptr<db::Connection> db = database.connect();
            ASSERT_TRUE(db);
            std::string error;
            ASSERT_TRUE(createSchema(*db, &error)) << error;
            // Gives the upgrade something to add in every case. If CTZC is still missing at the
            // end, the refusal came before any repair was kept.
            ASSERT_TRUE(db->exec("DROP TABLE CTZC")) << db->error().message;
            for (const std::string &s : c.setup)
                ASSERT_TRUE(db->exec(s)) << s << ": " << db->error().message;
            const SchemaState before = readSchemaState(*db);
            EXPECT_EQ(before.kind, c.kind);

            const OpenCheck open = checkForOpen(*db);
            EXPECT_EQ(open.kind, OpenCheck::Kind::Refused);
            EXPECT_TRUE(has(open.message, c.says)) << open.message;
            // No list of added pieces is asked for here, and the reason arrives in `error`, with
            // the same words the open check used.
            EXPECT_FALSE(upgradeLayout(*db, nullptr, &error));
            EXPECT_TRUE(has(error, c.says)) << error;
            EXPECT_FALSE(db->tableExists("CTZC"));
            const SchemaState after = readSchemaState(*db);
            EXPECT_EQ(after.kind, before.kind);
            EXPECT_EQ(after.version, before.version);
        }
    }
}

// The upgrade is one transaction: a table it cannot make again (rows of an
// earlier layout that break the key it now has) leaves everything it did
// before undone.
TEST_P(SchemaVersionTest, anUpgradeThatFailsLeavesTheDatabaseAsItWas)
{
    forgetVersion();
    // CTZC is a repair that can succeed. It has to be undone when the later one, UNI, fails.
    run("DROP TABLE CTZC");
    run("DROP TABLE UNI");
    const file::TableDef &uni = UNIRecord::table();
    // UNI without its key and its last column, holding one unit twice.
    run("CREATE TABLE UNI (" + file::columnDdl(uni.columns[0], engine()) + ", " +
        file::columnDdl(uni.columns[1], engine()) + ", " + file::columnDdl(uni.columns[2], engine()) + ")");
    // The two equal rows are accepted only because this table has no key. The dictionary's UNI has
    // COMPANIA, BODEGA and UNIDAD as its key, so copying both into a table made again must fail on
    // the second.
    run("INSERT INTO UNI (COMPANIA, BODEGA, UNIDAD) VALUES ('01', '01', 'KG')");
    run("INSERT INTO UNI (COMPANIA, BODEGA, UNIDAD) VALUES ('01', '01', 'KG')");

    std::vector<std::string> added;
    std::string error;
    EXPECT_FALSE(upgradeLayout(db(), &added, &error));
    EXPECT_TRUE(has(error, "UNI")) << error;
    // CTZC was made and then undone, so the list must not name it: it reports only what stays in
    // the database.
    EXPECT_TRUE(added.empty());
    EXPECT_FALSE(db().tableExists("CTZC")) << "made before the failure, undone with it";
    EXPECT_EQ(upperAll(table("UNI").columns), (std::vector<std::string>{"COMPANIA", "BODEGA", "UNIDAD"}));
    // Both copies of the unit must still be there: the failed upgrade may not drop repeated rows
    // to get through.
    EXPECT_EQ(one("SELECT COUNT(*) FROM UNI"), "2");
    EXPECT_EQ(readSchemaState(db()).kind, Kind::Unversioned);
}

// Making a table again needs room for a copy of its rows: on a full disk
// the upgrade fails with the cause and the database keeps its layout.
TEST(SchemaVersionOnSqlite, anUpgradeOnAFullDiskFailsWithItsCauseAndChangesNothing)
{
    // The inner block closes its connection before the space is limited, so the preparation itself
    // runs without a limit.
    testsupport::TestDatabase database(db::Engine::Sqlite);
    {
        std::unique_ptr<db::Connection> db = database.connect();
        ASSERT_TRUE(db);
        std::string error;
        ASSERT_TRUE(createSchema(*db, &error)) << error;
        // The recursive query makes 3000 rows, C00001 to C03000, each with 200 characters of hex
        // from 100 random bytes. Dropping TIPO_REQ makes the upgrade build CTZ again, and VACUUM
        // gives back free pages that the copy could otherwise fill without the file growing.
        for (const char *sql :
             {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
              " INSERT INTO CTZ (CNSCTZ, NRO_CTZ, OBSERVACIONES)"
              " SELECT printf('C%05d', i), printf('%08d', i), hex(randomblob(100)) FROM n",
              "DROP TABLE TRAVO_ESQUEMA", "ALTER TABLE CTZ DROP COLUMN TIPO_REQ", "VACUUM"})
            ASSERT_TRUE(db->exec(sql)) << sql << ": " << db->error().message;
    }
    // 64 * 1024 is 65,536, while the observations alone take 3000 * 200 = 600,000 characters, so a
    // second copy of the rows cannot fit.
    testsupport::LimitedSpace space(db::Connection::sqliteFile(database.url()), 64 * 1024);
    std::unique_ptr<db::Connection> db = space.connect();
    ASSERT_TRUE(db);
    std::vector<std::string> added;
    std::string error;
    EXPECT_FALSE(upgradeLayout(*db, &added, &error));
    EXPECT_TRUE(has(error, "database or disk is full")) << error;
    EXPECT_TRUE(added.empty());
    // Closes the connection that failed, so the checks below read the database through a new one
    // and see what was really left in the file.
    db.reset();

    db = space.connect();
    ASSERT_TRUE(db);
    EXPECT_EQ(readSchemaState(*db).kind, Kind::Unversioned);
    file::TableFound ctz;
    ASSERT_TRUE(file::inspectTable(*db, "CTZ", &ctz, &error)) << error;
    EXPECT_EQ(std::find(ctz.columns.begin(), ctz.columns.end(), "TIPO_REQ"), ctz.columns.end());
    auto rows = db->query("SELECT COUNT(*) FROM CTZ");
    ASSERT_TRUE(rows && rows->next());
    EXPECT_EQ(rows->integer(0), 3000);
    // The table under this name must not stay behind after the failure.
    EXPECT_FALSE(db->tableExists("CTZ_REHECHA"));
}

// TEST_P only defines the tests; this instantiation makes them run. The two plain TESTs choose
// their engines themselves and do not depend on it.
TRAVO_INSTANTIATE_DB_TESTS(SchemaVersionTest);

} // namespace
