/*
 * Checks the criteria queue and the texts built from it. The first half covers the rows
 * themselves: the standard set, names, typed values and the order after an edit. The second half
 * turns used rows, those with a priority above 0, into a view filter with its sort order or into
 * SQL conditions, and checks row columns against the table definitions. The expected texts are
 * compared character by character, so blanks, letter case and the order of the bounds all count.
 */
#include "travo/criteria/CriteriaQueue.h"
#include "travo/criteria/CriteriaText.h"
#include "CriteriaRows.h"

#include "host/dictionary/Records.h"

#include <gtest/gtest.h>

using namespace travo;
using criteriatest::row;
using criteriatest::standard;

namespace {

TEST(CriteriaQueueTest, standardRowsInOrderWithPriorityZero)
{
    CriteriaQueue q = standard();
    ASSERT_EQ(q.size(), 6u);
    const char *names[] = {"NroCotizacion", "Via", "Fecha de Emision", "Comprador", "Fecha de Cierre", "Proveedor"};
    const char *cols[] = {"CTZ.NRO_CTZ", "CTZ.VIA", "CTZ.F_EMISION", "CTZ.COMPRADOR", "CTZ.F_CIERRE", "CTZ.IDTERCERO"};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(q[i].CLASIFICA.str(), names[i]);
        EXPECT_EQ(q[i].CAMPO.str(), cols[i]);
        EXPECT_EQ(q[i].CNS, 0);
        EXPECT_EQ(q[i].CNSORDEN, 0);
        EXPECT_EQ(q[i].CLASIFORDEN, names[i]);
        EXPECT_EQ(q[i].MARCA, 0);
        EXPECT_TRUE(q[i].DESDE.empty());
    }
    // A queue with rows is left as it is.
    q[1].CNS = 3;
    // False tells the caller that nothing was filled; the priority 3 set just before shows that
    // the rows were not rebuilt.
    EXPECT_FALSE(fillStandardRows(q));
    EXPECT_EQ(q.size(), 6u);
    EXPECT_EQ(q[1].CNS, 3);
}

TEST(CriteriaQueueTest, classificationNamesIgnoreCaseAndTrailingBlanks)
{
    // Blanks after the name are ignored, but the case with a blank before it is not recognised and
    // gives Other.
    EXPECT_EQ(classificationOf("fecha de emision  "), Classification::FechaEmision);
    EXPECT_EQ(classificationOf("VIA"), Classification::Via);
    EXPECT_EQ(classificationOf("NroCotizacion"), Classification::NroCotizacion);
    EXPECT_EQ(classificationOf(" Via"), Classification::Other);
    EXPECT_EQ(classificationOf("Rango"), Classification::Other);
}

// A typed criterion is taken as it stands (a number zero-filled, a date
// rewritten) or refused with the queue unchanged; never made into another value.
TEST(CriteriaQueueTest, criterionValuesThatDoNotFitTheirFieldAreRefused)
{
    struct Case {
        const char *spec;
        const char *from, *to;   // null: refused
    };
    // One value fills both bounds: 11 becomes 00000011 to 00000011. A number may have up to eight
    // digits, so 123456789 is refused, and one bad bound, as in 1..9x, refuses the whole
    // criterion. The accepted Comprador text has 20 accented letters and the refused one 21, so
    // length is counted in characters and not in UTF-8 bytes. 31.02.2026 has the right shape but
    // is no day of the calendar.
    const Case cases[] = {
        {"NroCotizacion=11", "00000011", "00000011"},
        {"NroCotizacion= 7..00000012", "00000007", "00000012"},
        {"NroCotizacion=x' OR '1'='1", nullptr, nullptr},
        {"NroCotizacion=1..9x", nullptr, nullptr},
        {"NroCotizacion=-5", nullptr, nullptr},
        {"NroCotizacion=1.5", nullptr, nullptr},
        {"NroCotizacion=123456789", nullptr, nullptr},
        {"NroCotizacion=", nullptr, nullptr},
        {"Via=AER..O'Z", "AER", "O'Z"},
        {"Via=AEREO", nullptr, nullptr},
        {"Via=A\nB", nullptr, nullptr},
        {"Proveedor=800456123", "800456123", "800456123"},
        {"Proveedor=123456789012345678901", nullptr, nullptr},
        {"Comprador=ÁÉÍÓÚÑáéíóúñÜüÁÉÍÓÚÑ", "ÁÉÍÓÚÑáéíóúñÜüÁÉÍÓÚÑ", "ÁÉÍÓÚÑáéíóúñÜüÁÉÍÓÚÑ"},
        {"Comprador=ÁÉÍÓÚÑáéíóúñÜüÁÉÍÓÚÑá", nullptr, nullptr},
        {"Fecha de Cierre=1.2.2026..31.12.2026", "01.02.2026", "31.12.2026"},
        {"Fecha de Cierre=31.02.2026", nullptr, nullptr},
        {"Fecha de Emision=2026-01-01", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        CriteriaQueue q = standard();
        std::string error;
        const bool taken = applyCriterion(q, c.spec, 1, &error);
        // Only the first equals sign ends the name; one of the specs has another inside its value.
        const std::string name = std::string(c.spec).substr(0, std::string(c.spec).find('='));
        host::QCLRow &r = row(q, name);
        if (!c.from) {
            EXPECT_FALSE(taken) << c.spec;
            // The message must name the criterion it refuses, followed by a colon.
            EXPECT_NE(error.find(name + ": "), std::string::npos) << c.spec << ": " << error;
            EXPECT_EQ(r.CNS, 0) << c.spec;
            EXPECT_TRUE(r.DESDE.empty()) << c.spec;
            continue;
        }
        EXPECT_TRUE(taken) << c.spec << ": " << error;
        EXPECT_EQ(r.CNS, 1) << c.spec;
        EXPECT_EQ(r.DESDE.str(), c.from) << c.spec;
        EXPECT_EQ(r.HASTA.str(), c.to) << c.spec;
    }
}

TEST(CriteriaQueueTest, editedRowsTakeTheirPlaceInKeyOrder)
{
    CriteriaQueue q = standard();
    host::QCLRow via = q[1];
    via.CNS = 2;
    takeSortKey(via);
    // Works on a copy of the row: the changed copy and the old index go in, and the new index
    // comes out. Via leaves place 1 for place 5, so the rows behind it move up by one and
    // Proveedor is found at 4.
    std::size_t at = putInKeyOrder(q, 1, via);
    EXPECT_EQ(at, 5u);
    host::QCLRow prov = q[4];   // Proveedor moved up by one
    ASSERT_EQ(prov.CLASIFICA, "Proveedor");
    prov.CNS = 1;
    takeSortKey(prov);
    putInKeyOrder(q, 4, prov);
    sortByKey(q);
    EXPECT_EQ(q[4].CLASIFICA, "Proveedor");
    EXPECT_EQ(q[5].CLASIFICA, "Via");
    // Rows of equal priority do not fall into ascending name order, which would put Comprador
    // first; NroCotizacion keeps the first place.
    EXPECT_EQ(q[0].CLASIFICA, "NroCotizacion");
}

TEST(CriteriaTextTest, viewFilterAndOrderTakeUsedRowsInQueueOrder)
{
    // The priorities are set without renewing the sort keys, so it is CNS that decides whether a
    // row is used. The filter text arrives with its outer parenthesis open, and the call closes it
    // after the last condition. A quote inside a bound is doubled, as in 'O''Neil'.
    CriteriaQueue q = standard();
    row(q, "Via").CNS = 1;
    row(q, "Via").DESDE = "A";
    row(q, "Via").HASTA = "C";
    row(q, "Proveedor").CNS = 2;
    row(q, "Proveedor").DESDE = "O'Neil";
    row(q, "Proveedor").HASTA = "Z";
    row(q, "Comprador").DESDE = "B1";   // priority 0: ignored
    row(q, "Comprador").HASTA = "B9";
    CriteriaText filter = "(Upper(clip(ctz:COMPANIA)) = Upper(clip(glo:ciausr))";
    CriteriaText order = "ctz:COMPANIA,ctz:bODEGA";
    appendViewFilter(q, filter, order);
    EXPECT_EQ(filter.str(), "(Upper(clip(ctz:COMPANIA)) = Upper(clip(glo:ciausr))"
                            " And CTZ.VIA >= 'A' AND CTZ.VIA <= 'C'"
                            " And CTZ.IDTERCERO >= 'O''Neil' AND CTZ.IDTERCERO <= 'Z')");
    EXPECT_EQ(order.str(), "ctz:COMPANIA,ctz:bODEGA,CTZ.VIA,CTZ.IDTERCERO");
}

TEST(CriteriaTextTest, noUsedRowsCloseTheFilterOnly)
{
    CriteriaQueue q = standard();
    row(q, "Via").DESDE = "A";
    CriteriaText filter = "(X = 'Y'", order = "ctz:COMPANIA";
    // The closing parenthesis is added even when no row is used, because the caller's text always
    // arrives open here; the order gets no comma.
    appendViewFilter(q, filter, order);
    EXPECT_EQ(filter.str(), "(X = 'Y')");
    EXPECT_EQ(order.str(), "ctz:COMPANIA");
}

TEST(CriteriaTextTest, sqlConditionsBothForms)
{
    CriteriaQueue q = standard();
    auto &nro = row(q, "NroCotizacion");
    nro.CNS = 1;
    nro.DESDE = "00000045";
    nro.HASTA = "00000050";
    auto &f = row(q, "Fecha de Cierre");
    f.CNS = 2;
    // Lower case on purpose: the first form writes the column in upper case, the second as it
    // stands, and both must still find it in the table definition to know that it is a date.
    f.CAMPO = "ctz.f_cierre";
    f.DESDE = "01.02.2026";
    f.HASTA = "28.02.2026";
    const std::vector<const file::TableDef *> tables = {&host::CTZRecord::table()};
    // Blanks at the end of the statement are dropped before the conditions are added. SQLite gets
    // the date as quoted text, year first, while PostgreSQL gets a DATE literal. The two forms
    // also differ in which bound comes first and in the blank before <=.
    EXPECT_EQ(appendSqlConditions(db::Engine::Sqlite, "SELECT 1 FROM CTZ WHERE 1=1   ", q, tables),
              "SELECT 1 FROM CTZ WHERE 1=1 AND CTZ.NRO_CTZ >= '00000045' AND CTZ.NRO_CTZ<= '00000050'"
              " AND CTZ.F_CIERRE >= '2026-02-01' AND CTZ.F_CIERRE<= '2026-02-28'");
    EXPECT_EQ(appendSqlConditionsUpperFirst(db::Engine::Postgres, "WHERE X = 1", q, tables),
              "WHERE X = 1 AND CTZ.NRO_CTZ <= '00000050' AND CTZ.NRO_CTZ >= '00000045'"
              " AND ctz.f_cierre <= DATE '2026-02-28' AND ctz.f_cierre >= DATE '2026-02-01'");
    // A text column bound shaped like a date stays a quoted text.
    nro.DESDE = "01.01.2020";
    nro.HASTA = "31.12.2020";
    f.CNS = 0;
    EXPECT_EQ(appendSqlConditions(db::Engine::Postgres, "W", q, tables),
              "W AND CTZ.NRO_CTZ >= '01.01.2020' AND CTZ.NRO_CTZ<= '31.12.2020'");
}

TEST(CriteriaTextTest, longTextsAreCut)
{
    CriteriaQueue q;
    // Each row adds 76 characters, so 200 rows would need 15,200 and go well past the size the
    // text is cut at.
    for (int i = 0; i < 200; ++i) {
        host::QCLRow r = makeRow("Via", "CTZ.VIA");
        r.CNS = 1;
        r.DESDE = std::string(20, 'A');
        r.HASTA = std::string(20, 'Z');
        q.push_back(r);
    }
    CriteriaText filter = "(", order = "";
    appendViewFilter(q, filter, order);
    EXPECT_EQ(filter.str().size(), 10039u);
}

TEST(CriteriaTextTest, columnsAreCheckedAgainstTheDictionary)
{
    const std::vector<const file::TableDef *> tables = {&host::CTZRecord::table(), &host::CTZIRecord::table()};
    struct Case {
        const char *campo;
        bool colon;
        bool ok;
    } cases[] = {
        {"CTZ.VIA", false, true},          {"ctz.f_emision", false, true},    {"CTZI.ADJUDICADO", false, true},
        {"CTZ:NRO_CTZ", false, false},     {"CTZ:NRO_CTZ", true, true},       {"CTZ.NOPE", false, false},
        {"OCP.NRO_OC", false, false},      {"VIA", false, false},             {"CTZ.VIA OR 1=1", false, false},
        {"CTZ.VIA;DROP TABLE CTZ", false, false}, {"(CTZ.VIA)", false, false}, {"CTZ.VIA  ", false, true},
    };
    // Each column is tried twice on the same row, first unused and then used. The colon form
    // passes only when the flag allows it, a table outside the given list is refused, and blanks
    // after the name do no harm.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.campo);
        CriteriaQueue q = {makeRow("Via", c.campo)};
        EXPECT_FALSE(checkCriteriaColumns(q, tables, c.colon)) << "unused rows are not checked";
        q[0].CNS = 1;
        auto refused = checkCriteriaColumns(q, tables, c.colon);
        EXPECT_EQ(!refused, c.ok);
        if (refused) {
            EXPECT_EQ(*refused, unknownColumnMessage(c.campo));
        }
    }
}

} // namespace
