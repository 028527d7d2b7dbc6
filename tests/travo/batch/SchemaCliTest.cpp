// travo-batch on databases of other layouts: init upgrades an earlier one
// and says what it added, every command refuses a newer one before any
// work, and one made before versions is adopted. Both engines.

#include "host/dictionary/Schema.h"
#include "support/BatchRunner.h"
#include "support/DbTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Puts a database into older, newer and unversioned layouts with plain SQL, then runs travo-batch
// on it and checks the exit code, the messages and what is stored. Each test starts from a good
// init, damages the layout through run(), calls batch() and reads the result back with one(). The
// fixture's db() and the program work on the same database, so what one changes the other sees.
// Expected messages are built from the schema constant, so most of them follow a version change by
// themselves.
bool has(const std::string &text, const std::string &piece) { return text.find(piece) != std::string::npos; }

const std::string current = std::to_string(host::kSchemaVersion);

class SchemaCliTest : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before going on without a database.
        if (IsSkipped() || HasFatalFailure())
            return;
        ::unsetenv("TRAVO_PASSWORD");
        // Made only once the base is ready, and released before the base TearDown.
        runner_ = std::make_unique<testsupport::BatchRunner>(TRAVO_BATCH_EXE, "travo-schema-cli");
    }
    void TearDown() override
    {
        runner_.reset();
        DbTest::TearDown();
    }
    testsupport::BatchResult batch(const std::string &args)
    {
        // The arguments travel as one command text, hence the quotes around the URL. JEFE is the
        // administrator the tests register with init --admin JEFE.
        return runner_->run("--db \"" + freshUrl() + "\" --user JEFE " + args);
    }
    // ASSERT_TRUE leaves only this helper: a failed statement marks the test as failed, but the
    // caller goes on to its next line.
    void run(const std::string &sql) { ASSERT_TRUE(db().exec(sql)) << sql << ": " << db().error().message; }
    std::string one(const std::string &sql)
    {
        auto c = db().query(sql);
        return c && c->next() ? c->text(0) : "<none>";
    }

    std::unique_ptr<testsupport::BatchRunner> runner_;
};

TEST_P(SchemaCliTest, initUpgradesAnEarlierLayoutAndSaysWhatItAdded)
{
    testsupport::BatchResult r = batch("init --admin JEFE");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.err, "tablas creadas (versión " + current + " del esquema)")) << r.err;
    EXPECT_EQ(one("SELECT COUNT(*) FROM VSV WHERE IDVARIABLE IN ('travo:WinGenOCPDebug', 'TRAVO:REDONDEO')"), "2")
        << "the module's variables are made by init, not by their first reader";

    // A database of a build from before versions, one piece of each kind missing.
    for (const char *sql : {"DROP TABLE TRAVO_ESQUEMA", "ALTER TABLE CTZ DROP COLUMN TIPO_REQ", "DROP INDEX CTZLLAVE4",
                            "DROP TABLE CTZC", "DELETE FROM VSV WHERE IDVARIABLE IN ('Rpt:Logo', 'TRAVO:REDONDEO')",
                            "DELETE FROM GCSP WHERE PREFIJO = 'OCP'"})
        run(sql);

    // With pieces missing besides the version table, an ordinary command does not adopt the
    // database: it names what is missing and points to init.
    r = batch("quotations");
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_TRUE(has(r.err, "esquema anterior al de este programa")) << r.err;
    EXPECT_TRUE(has(r.err, "columna CTZ.TIPO_REQ")) << r.err;
    EXPECT_TRUE(has(r.err, "actualícela con: travo-batch --db ")) << r.err;
    EXPECT_EQ(r.out, "");

    r = batch("init");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.err, "esquema actualizado a la versión " + current + " (la base de datos no tenía versión); "
                           "agregado: "))
        << r.err;
    for (const char *piece : {"columna CTZ.TIPO_REQ", "índice CTZLLAVE4", "tabla CTZC", "consecutivo OCP",
                              "variable Rpt:Logo", "variable TRAVO:REDONDEO"})
        EXPECT_TRUE(has(r.err, piece)) << piece << " in " << r.err;
    EXPECT_EQ(one("SELECT VERSION FROM TRAVO_ESQUEMA"), current);

    r = batch("quotations");
    EXPECT_EQ(r.code, 0) << r.err;
    // A second init finds nothing to add, so the upgrade was complete and can be repeated without
    // effect.
    r = batch("init");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.err, "tablas listas (versión " + current + " del esquema)")) << r.err;
    EXPECT_FALSE(has(r.err, "agregado")) << r.err;
}

TEST_P(SchemaCliTest, aNewerLayoutIsRefusedByEveryCommandBeforeAnyWork)
{
    ASSERT_EQ(batch("init --admin JEFE").code, 0);
    run("UPDATE TRAVO_ESQUEMA SET VERSION = 4");
    // A missing table gives init something it would normally add, so the check after the loop
    // shows whether it touched the newer layout.
    run("DROP TABLE CTZC");
    // init answers with exit 1 and the other commands with 2, and the end of the message differs
    // too.
    const struct {
        const char *command;
        int code;
        const char *tail;
    } cases[] = {
        {"init", 1, "; no se cambia nada"},
        {"init --demo", 1, "; no se cambia nada"},
        {"quotations", 2, "; no se abre"},
        {"generate-orders", 2, "; no se abre"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        const testsupport::BatchResult r = batch(c.command);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_TRUE(has(r.err, "la versión 4 del esquema, más nueva que la de este programa (" + current +
                               "): use un programa más nuevo" + c.tail))
            << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(db().tableExists("CTZC"));
    EXPECT_EQ(one("SELECT VERSION FROM TRAVO_ESQUEMA"), "4");
    // No quotations means that init --demo loaded no rows before it refused.
    EXPECT_EQ(one("SELECT COUNT(*) FROM CTZ"), "0");
}

TEST_P(SchemaCliTest, aDatabaseMadeBeforeVersionsIsAdoptedByTheFirstCommand)
{
    ASSERT_EQ(batch("init --admin JEFE").code, 0);
    run("DROP TABLE TRAVO_ESQUEMA");
    // Here only the version table is gone and the rest is complete, so the command registers the
    // version and goes on with its work.
    testsupport::BatchResult r = batch("quotations");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.err, "la base de datos no tenía versión de esquema: queda registrada como la versión " + current))
        << r.err;
    EXPECT_EQ(one("SELECT VERSION FROM TRAVO_ESQUEMA"), current);
    // The second run says nothing of versions, because the first one stored it.
    r = batch("quotations");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(has(r.err, "versión")) << r.err;
}

TRAVO_INSTANTIATE_DB_TESTS(SchemaCliTest);

} // namespace
