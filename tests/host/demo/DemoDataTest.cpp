/*
 * Loads generated data through loadDemo and loadScaled into a database and checks the result with
 * plain SQL: row totals, links between tables, and the next number the counters hand out. The
 * fixture's two helpers turn a query into one number or a set of strings, and nearly all checks go
 * through them. Loading comes first in each case and is asserted, since later checks mean nothing
 * without the rows. The cases cover the demo alone, scaled data alone, scaled data after the demo,
 * both loads over existing setup rows, and the rows a module hands in.
 */
#include "host/demo/DemoData.h"

#include "host/dictionary/Records.h"
#include "host/sql/SqlLibrary.h"
#include "support/SchemaTest.h"

#include <cstdio>
#include <functional>
#include <set>

namespace {

// What a module hands over: two procedures and the variables it reads.
host::demo::ModuleRows sampleModule()
{
    host::demo::ModuleRows m;
    // The prefix is spelled in three different cases across these rows. The last test expects each
    // spelling back unchanged, so a loader that folded case would fail it.
    m.procedures = {"prueba:WinUno", "Prueba:BrwDos"};
    m.variables = {{"PRUEBA:REDONDEO", 1, "Redondear", "Alfanumerica", "1"},
                   {"prueba:WinUnoDebug", 0, "Ver", "Numerica", "0"}};
    return m;
}

class DemoDataTest : public testsupport::SchemaTest {
protected:
    // Reads the first column of the first row. The -1 for a failed or empty query cannot be
    // mistaken for a real COUNT, and a failed query also records its own failure with the SQL and
    // the database's message.
    long long count(const std::string &sql)
    {
        std::unique_ptr<db::Cursor> c = db().query(sql);
        EXPECT_TRUE(c) << sql << ": " << db().error().message;
        return c && c->next() ? c->integer(0) : -1;
    }

    // Collects the first column of all rows. The set drops duplicates and order, so queries need
    // neither DISTINCT nor ORDER BY, but a match says nothing about how many rows held a value.
    std::set<std::string> column(const std::string &sql)
    {
        std::set<std::string> out;
        std::unique_ptr<db::Cursor> c = db().query(sql);
        EXPECT_TRUE(c) << sql << ": " << db().error().message;
        while (c && c->next())
            out.insert(c->text(0));
        return out;
    }
};

TEST_P(DemoDataTest, demoIsCompleteAndConsistent)
{
    std::string error;
    ASSERT_TRUE(host::demo::loadDemo(db(), &error)) << error;

    EXPECT_EQ(count("SELECT COUNT(*) FROM PRO"), 12);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ART"), 80);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CTZ"), 23);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MND"), 3);
    // Two dates of rates for each currency but the company's; every offer in
    // another currency comes after its currency's first rate.
    EXPECT_EQ(column("SELECT MONEDA FROM TRAVO_TASA GROUP BY MONEDA HAVING COUNT(*) = 2"),
              (std::set<std::string>{"EUR", "USD"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM TRAVO_TASA WHERE TASA <= 0 OR MONEDA NOT IN (SELECT MONEDA FROM MND)"), 0);
    // Equal counts mean that no USD offer belongs to a quotation issued before the first USD rate.
    // The check after it rules out the empty case, where 0 = 0 would pass.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CTZ, CTZI WHERE CTZI.CNSCTZ = CTZ.CNSCTZ AND CTZI.MONEDA_OFR = 'USD'"
                    " AND CTZ.F_EMISION >= (SELECT MIN(DESDE) FROM TRAVO_TASA WHERE MONEDA = 'USD')"),
              count("SELECT COUNT(*) FROM CTZI WHERE MONEDA_OFR = 'USD'"));
    EXPECT_GT(count("SELECT COUNT(*) FROM CTZI WHERE MONEDA_OFR = 'USD'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OCP"), 7);   // 4 generated, 3 earlier purchases
    EXPECT_EQ(count("SELECT COUNT(*) FROM VSV WHERE IDVARIABLE = 'Rpt:Logo'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM VCO WHERE FORMATO_CTZ <> ''"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ZUSR WHERE USUARIO = 'ADMIN' AND ADMIN = 1 AND ACTIVO = 1"), 1);

    // Every state in the main warehouse.
    EXPECT_EQ(column("SELECT STATUS FROM CTZ WHERE COMPANIA = '01' AND BODEGA = '01'"),
              (std::set<std::string>{"", "1", "2", "3", "4", "5", "R"}));

    // Item flags go with their quotation's status.
    const struct {
        // The comparison is exact in both directions: each listed flag must occur and no other
        // may. Status 2, for instance, needs items flagged 1 as well as items flagged 2, so a demo
        // with only 2s there would fail.
        const char *status;
        std::set<std::string> flags;
    } rules[] = {{"", {""}}, {"1", {"1"}}, {"2", {"1", "2"}}, {"3", {"3"}}, {"4", {"3", "4"}}, {"5", {"5"}}, {"R", {"5"}}};
    for (const auto &r : rules)
        EXPECT_EQ(column(std::string("SELECT CTZI.ADJUDICADO FROM CTZ, CTZI WHERE CTZ.CNSCTZ = CTZI.CNSCTZ AND CTZ.STATUS = '") +
                         r.status + "'"),
                  r.flags)
            << "status '" << r.status << "'";

    // Every item comes from a requisition item; every ordered item has its order line.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CTZI"),
              count("SELECT COUNT(*) FROM CTZI, RQUI WHERE CTZI.CNSRQU = RQUI.CNSRQU AND CTZI.ITEM_RQU = RQUI.ITEM_RQU"));
    // The join yields one row per matching order line, so a missing line lowers the second count
    // and a duplicate raises it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CTZI WHERE ADJUDICADO = '5'"),
              count("SELECT COUNT(*) FROM OCPI, CTZI WHERE OCPI.CNSCTZ = CTZI.CNSCTZ AND OCPI.ITEM_CTZ = CTZI.ITEM_CTZ"
                    " AND CTZI.ADJUDICADO = '5'"));
    // Counts orders whose total quantity differs from the sum of the offered quantities behind
    // their lines. An order with no matching quotation items gives a NULL sum, which the
    // comparison does not count as different.
    EXPECT_EQ(count("SELECT COUNT(*) FROM OCP WHERE QT_OC <> (SELECT SUM(CTZI.Q_OFRECIDA) FROM OCPI, CTZI"
                    " WHERE OCPI.CNSOCP = OCP.CNSOCP AND CTZI.CNSCTZ = OCPI.CNSCTZ AND CTZI.ITEM_CTZ = OCPI.ITEM_CTZ)"),
              0);
    // Receipts: one partial, one full, the earlier purchases received; two orders still open for review.
    EXPECT_EQ(count("SELECT COUNT(*) FROM RMR"), 5);
    // Ties in with the totals above: 7 orders less these 2 without receipts leaves the 5 receipts.
    EXPECT_EQ(count("SELECT COUNT(*) FROM OCP WHERE QT_RECIBIDA = 0"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RMRI WHERE NOT EXISTS (SELECT 1 FROM OCPI WHERE OCPI.CNSOCP = RMRI.CNSOCP"
                    " AND OCPI.ITEM_OC = RMRI.ITEM_OC)"),
              0);
    // The 30-character imputation code is there to be cut on the order.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CTZC, CTZ WHERE CTZ.CNSCTZ = CTZC.CNSCTZ AND CTZ.STATUS = '4'"
                    " AND CTZC.IMPUTACION = 'GASTOS-NACIONALIZACION-IMPORTA'"),
              1);

    // Numbering goes on after the demo's orders.
    EXPECT_EQ(host::OGENGCSS(db(), "OCP"), "00000005");

    // A second load is refused and changes nothing.
    EXPECT_FALSE(host::demo::loadDemo(db(), &error));
    EXPECT_EQ(count("SELECT COUNT(*) FROM CTZ"), 23);
}

TEST_P(DemoDataTest, scaledDataIsMostlyAwardedAndOrderable)
{
    host::demo::ScaleOptions options;
    options.quotations = 300;
    int progress = 0;
    // The counter is captured by reference and the message is ignored; the test only asks that
    // progress is reported at least once.
    options.progress = [&](const std::string &) { ++progress; };
    std::string error;
    ASSERT_TRUE(host::demo::loadScaled(db(), options, true, &error)) << error;
    EXPECT_GT(progress, 0);

    EXPECT_EQ(count("SELECT COUNT(*) FROM CTZ"), 300);
    const long long items = count("SELECT COUNT(*) FROM CTZI");
    // The bounds apply to the total, not to each quotation: 300 quotations must give between 1500
    // and 4500 items.
    EXPECT_GE(items, 300 * 5);
    EXPECT_LE(items, 300 * 15);
    EXPECT_EQ(items,
              count("SELECT COUNT(*) FROM CTZI, RQUI WHERE CTZI.CNSRQU = RQUI.CNSRQU AND CTZI.ITEM_RQU = RQUI.ITEM_RQU"));
    // Doubling one side and halving the other sets the threshold at about a quarter of all items.
    // With 3000 items, at least 751 must be flagged 4 in quotations of status 4.
    EXPECT_GT(count("SELECT COUNT(*) FROM CTZI, CTZ WHERE CTZ.CNSCTZ = CTZI.CNSCTZ AND CTZ.STATUS = '4'"
                    " AND CTZI.ADJUDICADO = '4'") * 2,
              items / 2);
    // Also keeps the duplicate check on cost lines below from passing merely because there are
    // none.
    EXPECT_GT(count("SELECT COUNT(*) FROM CTZC"), 0);
    EXPECT_EQ(column("SELECT STATUS FROM CTZ"), (std::set<std::string>{"", "1", "2", "3", "4"}));
    // Quotations that one order run would merge never share a cost line number.
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT CTZ.IDTERCERO, CTZ.COMPRADOR, CTZ.VIA, CTZ.TIPO_REQ, CTZC.ITEM_CTZC"
                    " FROM CTZ, CTZC WHERE CTZ.CNSCTZ = CTZC.CNSCTZ GROUP BY CTZ.IDTERCERO, CTZ.COMPRADOR, CTZ.VIA,"
                    " CTZ.TIPO_REQ, CTZC.ITEM_CTZC HAVING COUNT(*) > 1) D"),
              0);
}

TEST_P(DemoDataTest, scaledDataGoesOnAfterTheDemo)
{
    std::string error;
    ASSERT_TRUE(host::demo::loadDemo(db(), &error)) << error;
    host::demo::ScaleOptions options;
    options.quotations = 50;
    // The flag is false here, where the demo is already loaded; the other calls in these tests
    // pass true. The new rows add to the old ones, so 23 + 50 = 73 quotations and the next number
    // is 74.
    ASSERT_TRUE(host::demo::loadScaled(db(), options, false, &error)) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM CTZ"), 73);
    // A number used by both loads would make the distinct count smaller than the row count, as
    // would a NULL number, which DISTINCT counting leaves out.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT NRO_CTZ) FROM CTZ WHERE BODEGA = '01'"),
              count("SELECT COUNT(*) FROM CTZ WHERE BODEGA = '01'"));
    EXPECT_EQ(host::OGENGCSS(db(), "CTZ"), "00000074");
}

TEST_P(DemoDataTest, loadsKeepWhatAPlainInitMade)
{
    const struct {
        const char *name;
        std::function<bool(db::Connection &, std::string *)> load;
        // Used twice per loader: as the expected row total and, plus one, as the next quotation
        // number.
        long long quotations;
    } loaders[] = {
        {"demo", [](db::Connection &db, std::string *e) { return host::demo::loadDemo(db, e, sampleModule()); }, 23},
        {"scaled",
         [](db::Connection &db, std::string *e) {
             host::demo::ScaleOptions options;
             options.quotations = 40;
             return host::demo::loadScaled(db, options, true, e, sampleModule());
         },
         40},
    };
    // Both loaders run in the same database, so each round empties the tables and rebuilds the
    // setup rows before loading.
    for (const auto &l : loaders) {
        SCOPED_TRACE(l.name);
        for (const file::TableDef *t : host::allTables())
            ASSERT_TRUE(db().exec("DELETE FROM " + t->name)) << t->name << ": " << db().error().message;
        // What init leaves: counters, the logo variable, the first administrator and the sign-on's places.
        std::string error;
        ASSERT_TRUE(host::ensureCounters(db(), &error)) << error;
        host::ensureSystemVariables(db());
        ASSERT_TRUE(db().exec("INSERT INTO ZGRP (GRUPO, DESCRIPCION) VALUES ('ADM', 'Administradores')"));
        // The user name differs from the ADMIN that the load adds, so both must exist afterwards.
        // The marker in CLAVE shows that the existing row was not overwritten.
        ASSERT_TRUE(db().exec("INSERT INTO ZUSR (USUARIO, NOMBRE, GRUPO, CLAVE, ADMIN, ACTIVO)"
                              " VALUES ('JEFE', 'Administrador', 'ADM', 'x', 1, 1)"));
        // The name repeats the code so that a load which renamed the company would show up in the
        // check on ZCIA.
        ASSERT_TRUE(db().exec("INSERT INTO ZCIA (COMPANIA, NOMBRE) VALUES ('01', '01')"));
        ASSERT_TRUE(db().exec("INSERT INTO ZBOD (COMPANIA, BODEGA, NOMBRE) VALUES ('01', '01', 'Bodega 01')"));
        ASSERT_TRUE(db().exec("INSERT INTO ZSED (COMPANIA, IDSEDE, NOMBRE) VALUES ('01', '01', 'Sede 01')"));

        ASSERT_TRUE(l.load(db(), &error)) << error;
        EXPECT_EQ(count("SELECT COUNT(*) FROM CTZ"), l.quotations);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ZUSR WHERE USUARIO = 'JEFE' AND CLAVE = 'x'"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ZUSR WHERE USUARIO = 'ADMIN'"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ZGRP"), 2);
        EXPECT_EQ(column("SELECT NOMBRE FROM ZCIA"), (std::set<std::string>{"01"}));
        EXPECT_EQ(column("SELECT DATO FROM VSV WHERE IDVARIABLE = 'Rpt:Logo'"), (std::set<std::string>{""}));
        // The logo variable plus the module's two. Counting distinct CNSVSV values means that two
        // variables sharing a number would give less than 3.
        EXPECT_EQ(count("SELECT COUNT(DISTINCT CNSVSV) FROM VSV"), 3);
        EXPECT_EQ(count("SELECT COUNT(*) FROM GCSP"), 4);
        char next[24];
        // Pads to eight digits: 23 quotations give 00000024, and 40 give 00000041.
        std::snprintf(next, sizeof next, "%08lld", l.quotations + 1);
        EXPECT_EQ(host::OGENGCSS(db(), "CTZ"), next);
    }
}

// The demo knows no procedure: the buyers' group runs those the module
// names, and the module's variables are there with their defaults.
TEST_P(DemoDataTest, rightsAndVariablesAreTheModulesOwn)
{
    std::string error;
    ASSERT_TRUE(host::demo::loadDemo(db(), &error, sampleModule())) << error;
    // All four rights are in the filter, so a procedure lacking one drops out of the set. The
    // total of 2 that follows rules out rows for other groups or procedures.
    EXPECT_EQ(column("SELECT PROCESO FROM ZPRC WHERE GRUPO = 'CMP' AND EJECUTAR = 1 AND A_ADI = 1 AND A_MOD = 1"
                     " AND A_BOR = 1"),
              (std::set<std::string>{"prueba:WinUno", "Prueba:BrwDos"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ZPRC"), 2);
    // The helper reads one column only, so the four values are joined into a single string. Each
    // default must appear in both DATO and DATO_DF.
    EXPECT_EQ(column("SELECT IDVARIABLE || '=' || DATO || '/' || DATO_DF || '/' || TP_VARIABLE FROM VSV"
                     " WHERE IDVARIABLE <> 'Rpt:Logo'"),
              (std::set<std::string>{"PRUEBA:REDONDEO=1/1/Alfanumerica", "prueba:WinUnoDebug=0/0/Numerica"}));
    // The stored 0 must win over the 7 passed in the call.
    EXPECT_EQ(host::LEERVSV(db(), "prueba:WinUnoDebug", 0, "otra", "Numerica", "7"), "0");
}

// TEST_P bodies run only for instantiated parameters, so the cases above depend on this line.
TRAVO_INSTANTIATE_DB_TESTS(DemoDataTest);

} // namespace
