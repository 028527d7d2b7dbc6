/*
 * Seeds a test database with quotations, items and past orders, evaluates them, and checks the
 * table built, the bands emitted, the exported text and the statuses stored. A test sets up its
 * rows, puts a filter in place, and then takes one of two paths: table() stops after the table is
 * built and leaves the statuses alone, while runReport() goes through to the stored statuses.
 * Since a run moves quotations out of the status it selects, a test that needs both calls table()
 * first. The session, the filter and reportStatus are shared between reports of one test, and
 * messages shown to the user collect in seams.
 */
#include "travo/evaluation/EvaluationReport.h"

#include "EvaluationFixture.h"

#include "platform/text/Text.h"
#include "support/AnswerBeside.h"
#include "travo/criteria/CriteriaQueue.h"

#include <algorithm>
#include <map>

using namespace travo;
using evaltest::EvaluationTest;
using evaltest::Item;
using evaltest::Quote;

namespace {

class EvaluationReportTest : public EvaluationTest {
protected:
    // Makes a new report per call, so one run passes on to the next just what is in the database,
    // the session and reportStatus. A null bands or lines means the caller does not want that
    // output; the run itself is the same.
    EvaluationResult runReport(std::vector<std::string> *bands = nullptr, std::vector<std::string> *lines = nullptr)
    {
        EvaluationReport report(session(), seams, reportStatus);
        // Without a vector no text sink is set, while the field sink below is set on each run.
        if (lines)
            report.setExportSink([lines](const std::string &l) { lines->push_back(l); });
        // Emptied first, so that after two runs in one test exportRows holds the rows of the later
        // one.
        exportRows.clear();
        report.setExportFieldsSink([this](const std::vector<std::string> &f) { exportRows.push_back(f); });
        EvaluationResult r = report.run([&](const EvaluationBand &b) {
            if (bands)
                bands->push_back(bandText(b));
        });
        return r;
    }
    // The table as built, before printing.
    std::vector<EvaluationRow> table()
    {
        EvaluationReport report(session(), seams, reportStatus);
        // Not an ASSERT: those return without a value and do not compile in a function that
        // returns one. After a failed collect the test is marked as failed and the table is still
        // built.
        EXPECT_TRUE(report.collect());
        report.buildTable();
        // Returned by value, because the report that owns the table ends with this function.
        return report.table().rows();
    }
    // Joins the quotation numbers of the four offer columns with commas. A blank column leaves
    // nothing between its commas, so three offers read "a,b,c," and a single one "a,,,".
    static std::string columns(const EvaluationRow &r)
    {
        std::string out;
        for (int c = 0; c < 4; ++c)
            out += (c ? "," : "") + r.NRO_CTZ[std::size_t(c)].clipped();
        return out;
    }
    // One entry per exported offer of the latest runReport(), split into fields.
    std::vector<std::vector<std::string>> exportRows;
};

// Three offers fit into the four columns of a row, so two articles give two rows, neither of them
// continued.
TEST_P(EvaluationReportTest, threeQuotationsForTwoArticlesFillColumnsOneToThree)
{
    for (int q = 1; q <= 3; ++q) {
        const std::string cns = "C" + std::to_string(q), nro = "0000001" + std::to_string(q);
        addQuote({cns, nro, "P" + std::to_string(q)});
        addItem({cns, "0001", "ART1", "2", 10, 100.0 * q});
        addItem({cns, "0002", "ART2", "2", 5, 10.0 * q});
    }
    // Just ART1 has been bought before, so the band list below has an L1 under ART1 and none under
    // ART2.
    addOrder("O1", "OC000001", "P9", 79000);
    addOrderLine("O1", "1", "ART1", 95);
    rangeFilter("00000011", "00000013");

    std::vector<EvaluationRow> rows = table();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(columns(rows[0]), "00000011,00000012,00000013,");
    EXPECT_EQ(columns(rows[1]), "00000011,00000012,00000013,");
    // The fourth column is still free, so the row is not marked as full.
    EXPECT_EQ(rows[0].LIMITE, 0);

    std::vector<std::string> bands;
    EvaluationResult r = runReport(&bands);
    EXPECT_TRUE(r.evaluated());
    EXPECT_EQ(r.quotations, 3);
    // The last purchase L1 comes ahead of the first offer, and the blank fourth column gives no O4
    // band.
    const std::vector<std::string> expected = {"A:ART1", "L1", "O1:00000011", "O2:00000012", "O3:00000013",
                                               "A:ART2", "O1:00000011", "O2:00000012", "O3:00000013"};
    EXPECT_EQ(bands, expected);
}

// A row holds four offers, so the fifth quotation opens a second row for the same article. Both
// rows print under a single A band.
TEST_P(EvaluationReportTest, fiveQuotationsForOneArticleContinueInASecondRowUnderOneHeader)
{
    for (int q = 1; q <= 5; ++q) {
        const std::string cns = "C" + std::to_string(q), nro = "0000002" + std::to_string(q);
        addQuote({cns, nro, "P" + std::to_string(q)});
        addItem({cns, "0001", "ART1"});
    }
    rangeFilter("00000021", "00000025");

    std::vector<EvaluationRow> rows = table();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(columns(rows[0]), "00000021,00000022,00000023,00000024");
    // 1 marks a row whose four columns are taken and which another row continues; the row still
    // open keeps 0.
    EXPECT_EQ(rows[0].LIMITE, 1);
    EXPECT_EQ(columns(rows[1]), "00000025,,,");
    EXPECT_EQ(rows[1].LIMITE, 0);

    std::vector<std::string> bands;
    runReport(&bands);
    // The second row has one offer, yet O2 comes out blank after it. Blank third and fourth
    // columns give no band.
    const std::vector<std::string> expected = {"A:ART1",      "O1:00000021", "O2:00000022", "O3:00000023",
                                               "O4:00000024", "O1:00000025", "O2:"};
    EXPECT_EQ(bands, expected);
}

// Quotations that do not all quote the same articles: no offer is written
// over another quotation's, and a second item of one quotation for the
// same article takes that quotation's column.
TEST_P(EvaluationReportTest, irregularQuotationsKeepEveryOffer)
{
    // By article: ARTA is quoted by C1 and C3, ARTB by C1, C2 twice and C3, ARTC by C2 alone.
    addQuote({"C1", "00000031", "P1"});
    addItem({"C1", "0001", "ARTA", "2", 1, 11});
    addItem({"C1", "0002", "ARTB", "2", 1, 12});
    addQuote({"C2", "00000032", "P2"});
    addItem({"C2", "0001", "ARTC", "2", 1, 23});
    addItem({"C2", "0002", "ARTB", "2", 1, 22});
    addItem({"C2", "0003", "ARTB", "2", 1, 29});   // same article again: overwrites its column
    addQuote({"C3", "00000033", "P3"});
    addItem({"C3", "0001", "ARTA", "2", 1, 31});
    addItem({"C3", "0002", "ARTB", "2", 1, 32});
    rangeFilter("00000031", "00000033");

    std::vector<EvaluationRow> rows = table();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].ARTICULO.str(), "ARTA");
    // C3 takes the next free column, not the third: a column's position says nothing about which
    // quotation it belongs to, so the number stored in it has to be read.
    EXPECT_EQ(columns(rows[0]), "00000031,00000033,,");
    EXPECT_EQ(columns(rows[1]), "00000031,00000032,00000033,");
    // Column 1 is C2's. Item 0002 put 22 there and item 0003 replaced it with 29, without using up
    // another column.
    EXPECT_DOUBLE_EQ(rows[1].PCIO_OFR[1], 29);
    EXPECT_EQ(rows[1].ITEM_CTZ[1].str(), "0003");
    // ARTC is read before ARTB in C2 but comes last here, as the rows are in article order.
    EXPECT_EQ(columns(rows[2]), "00000032,,,");
}

TEST_P(EvaluationReportTest, offerColumnCarriesQuotationSupplierPaymentAndUnit)
{
    addSupplier("P1", "Ferretería El Tornillo Ltda.");
    // The quotation below names no payment code, so this has to match the one the fixture gives by
    // default.
    addPayment("CR30", "Crédito 30 días");
    addUnit("GL", "Galón americano de pintura");
    Quote q{"C1", "00000041", "P1"};
    q.discountDays = 10;
    q.discount = 2;
    addQuote(q);
    // The last two values are quantity 4 and price 50, from which the totals below follow.
    Item it{"C1", "0007", "ART1", "2", 4, 50};
    it.unit = "GL";
    it.offeredUnit = "GL";
    it.currency = "USD";
    it.days = 12;
    addItem(it);
    rangeFilter("00000041", "00000041");

    std::vector<EvaluationRow> rows = table();
    ASSERT_EQ(rows.size(), 1u);
    const EvaluationRow &r = rows[0];
    EXPECT_EQ(r.IDTERCERO[0].str(), "P1");
    EXPECT_EQ(r.RAZONSOCIAL[0].str(), "Ferretería El Tornillo Ltda.");
    EXPECT_EQ(r.PAGO[0].str(), "CR30");
    EXPECT_EQ(r.DESCPAGO[0].str(), "Crédito 30 días");
    // Cut to twelve characters, with the accented letter counting as one. A cut by bytes would
    // lose the final c, because that letter takes two bytes in UTF-8.
    EXPECT_EQ(r.D_UNDCIAL[0].str(), "Galón americ");
    EXPECT_EQ(r.MONEDA_OFR[0].str(), "USD");
    EXPECT_EQ(r.UNDCIAL[0].str(), "GL");
    EXPECT_EQ(r.DIAS_ENTR[0], 12);
    EXPECT_EQ(r.DIAS_DSCTO[0], 10);
    EXPECT_DOUBLE_EQ(r.TOTAL[0], 200);
    // 4 x 50 = 200, less the quotation's 2 percent, gives 196.
    EXPECT_DOUBLE_EQ(r.TOTALFINAL[0], 196);
    EXPECT_EQ(r.DESCRIPCION.str(), "Articulo ART1");
}

// The discount is a percentage of the total. A negative one is ignored and does not raise the
// price.
TEST_P(EvaluationReportTest, discountTakesItsShareOffTheTotalOnlyWhenPositive)
{
    struct Case {
        const char *name;
        double discount;
        double finalTotal;
    };
    // The total is 20 x 10 = 200 throughout: 10 percent leaves 180, half a percent leaves 199, and
    // -5 leaves 200 where plain arithmetic would give 210.
    const Case cases[] = {{"ten", 10, 180}, {"zero", 0, 200}, {"negative", -5, 200}, {"half", 0.5, 199}};
    int n = 0;
    for (const Case &c : cases) {
        ++n;
        Quote q{"C" + std::to_string(n), "0000005" + std::to_string(n), "P1"};
        q.discount = c.discount;
        addQuote(q);
        // An article per case keeps the offers in separate rows, so the one to check is always in
        // column 0.
        addItem({q.cns, "0001", std::string("ART") + c.name, "2", 20, 10});
    }
    rangeFilter("00000051", "00000054");
    std::vector<EvaluationRow> rows = table();
    ASSERT_EQ(rows.size(), 4u);
    for (const EvaluationRow &r : rows) {
        // Rows come in article order (half, negative, ten, zero), not in the order of the cases,
        // so the case is found by the name behind "ART".
        const std::string name = r.ARTICULO.clipped().substr(3);
        // Dereferenced without a check for the end: this relies on the table holding no article
        // but those made from the cases above.
        const Case &c = *std::find_if(std::begin(cases), std::end(cases), [&](const Case &x) { return name == x.name; });
        EXPECT_DOUBLE_EQ(r.TOTAL[0], 200) << name;
        EXPECT_DOUBLE_EQ(r.TOTALFINAL[0], c.finalTotal) << name;
    }
}

// Six order lines compete for four columns, and the four read last win. The expected order is
// taken from the database and not from the order numbers.
TEST_P(EvaluationReportTest, lastPurchasesAreTheLastFourOrderLinesAsRead)
{
    addQuote({"C1", "00000061", "P1"});
    addItem({"C1", "0001", "ART1"});
    for (int n = 1; n <= 6; ++n) {
        const std::string o = "O" + std::to_string(n);
        addOrder(o, "OC00000" + std::to_string(n), "S" + std::to_string(n), 79000 + n);
        addOrderLine(o, "1", "ART1", 10.0 * n);
    }
    // Another warehouse's order does not count.
    addOrder("OX", "OC000099", "SX", 79500, "02");
    // The price of 999 would show up in a column if the warehouse were not checked.
    addOrderLine("OX", "1", "ART1", 999);
    rangeFilter("00000061", "00000061");

    // The statement sorts by article alone, so the sequence of lines within ART1 is up to the
    // database. Reading them here with the report's own statement tells which four are last,
    // without assuming insertion order.
    EvaluationReport report(session(), seams, reportStatus);
    std::vector<std::string> asRead;
    ASSERT_TRUE(session().Access.OCPI.sql(report.orderLinesStatement("ART1")));
    // next() loads the row into the session's record. OX is left out by hand because the statement
    // itself does not filter by warehouse.
    while (session().Access.OCPI.next())
        if (session().rec.OCPI.CNSOCP.clipped() != "OX")
            asRead.push_back(session().rec.OCPI.CNSOCP.clipped());
    ASSERT_EQ(asRead.size(), 6u);

    std::vector<EvaluationRow> rows = table();
    ASSERT_EQ(rows.size(), 1u);
    for (int c = 0; c < 4; ++c) {
        // Six lines were read, so the last four are at indexes 2 to 5, and column 0 holds the
        // earliest of them.
        const std::string order = asRead[std::size_t(c + 2)];
        // The digit in the order id, 3 for "O3", gives back the number from which supplier, price
        // and date were made above.
        const int n = order[1] - '0';
        EXPECT_EQ(rows[0].NRO_OCULTC[std::size_t(c)].str(), "OC00000" + std::to_string(n)) << c;
        EXPECT_EQ(rows[0].PROV_ULTC[std::size_t(c)].str(), "S" + std::to_string(n)) << c;
        EXPECT_DOUBLE_EQ(rows[0].PCIO_ULTC[std::size_t(c)], 10.0 * n) << c;
        EXPECT_EQ(rows[0].FECHA_ULTC[std::size_t(c)], 79000 + n) << c;
    }

    std::vector<std::string> bands;
    runReport(&bands);
    // Purchases and offers alternate by column. With one offer, O2 is blank but still printed
    // after L2, and L3 and L4 follow with no offer between them.
    const std::vector<std::string> expected = {"A:ART1", "L1", "O1:00000061", "L2", "O2:", "L3", "L4"};
    EXPECT_EQ(bands, expected);
}

// Columns count order lines, not orders: the two lines of one order fill two columns with the same
// order number.
TEST_P(EvaluationReportTest, fewerLastPurchasesLeaveTheLaterColumnsBlank)
{
    addQuote({"C1", "00000062", "P1"});
    addItem({"C1", "0001", "ART1"});
    addOrder("O1", "OC000001", "S1", 79001);
    addOrderLine("O1", "1", "ART1", 10);
    addOrderLine("O1", "2", "ART1", 12);
    rangeFilter("00000062", "00000062");
    std::vector<EvaluationRow> rows = table();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].NRO_OCULTC[0].str(), "OC000001");
    EXPECT_EQ(rows[0].NRO_OCULTC[1].str(), "OC000001");
    EXPECT_TRUE(rows[0].PROV_ULTC[2].empty());
    EXPECT_TRUE(rows[0].PROV_ULTC[3].empty());
}

// For a quotation of type S, in either case, a past price is divided by the factor from the
// article's unit to the unit bought: 5500 / 55 = 100 per GL. For type C it stays 5500. A line in
// the article's own unit, or in one with no conversion, keeps its price for both types.
TEST_P(EvaluationReportTest, lastPurchasePriceIsConvertedToTheArticleUnitForTypeS)
{
    addArticle("ART1", "GL");
    addUnit("GL", "Galon");
    addConversion("GL", "TAM", 55);
    addOrder("O1", "OC000001", "S1", 79001);
    addOrderLine("O1", "1", "ART1", 5500, "TAM");   // bought by the drum
    addOrderLine("O1", "2", "ART1", 120, "GL");     // bought in the article's unit
    addOrderLine("O1", "3", "ART1", 700, "CJA");    // no conversion known
    struct Case {
        const char *type;
        double prices[3];
    };
    const Case cases[] = {{"S", {100, 120, 700}}, {"s", {100, 120, 700}}, {"C", {5500, 120, 700}}};
    for (const Case &c : cases) {
        // Items and headers go so that the next round can insert C1 again; the orders stay, as
        // they are the same for the three types.
        session().db().exec("DELETE FROM CTZI");
        session().db().exec("DELETE FROM CTZ");
        Quote q{"C1", "00000071", "P1"};
        q.type = c.type;
        addQuote(q);
        addItem({"C1", "0001", "ART1"});
        rangeFilter("00000071", "00000071");
        std::vector<EvaluationRow> rows = table();
        ASSERT_EQ(rows.size(), 1u);
        std::map<std::string, double> byPrice;
        // Three lines fill three columns; the fourth is blank and left out. Both lists are sorted
        // because the reading order within one article is not fixed.
        std::vector<double> got(rows[0].PCIO_ULTC.begin(), rows[0].PCIO_ULTC.begin() + 3);
        std::sort(got.begin(), got.end());
        std::vector<double> want(c.prices, c.prices + 3);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.type;
    }
}

// The factor is a divisor, so zero has to be treated like a missing conversion: 5500 stays 5500.
TEST_P(EvaluationReportTest, aZeroConversionFactorLeavesThePrice)
{
    addArticle("ART1", "GL");
    addUnit("GL", "Galon");
    addConversion("GL", "TAM", 0);
    addOrder("O1", "OC000001", "S1", 79001);
    addOrderLine("O1", "1", "ART1", 5500, "TAM");
    Quote q{"C1", "00000072", "P1"};
    q.type = "S";
    addQuote(q);
    addItem({"C1", "0001", "ART1"});
    rangeFilter("00000072", "00000072");
    std::vector<EvaluationRow> rows = table();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].PCIO_ULTC[0], 5500);
}

// Items flagged "2" move to "3", while "1" and "4" stay. Quotations move from "2" to "3"; C2 is
// already there, so its item changes but its header is not counted.
TEST_P(EvaluationReportTest, evaluationMovesOfferedItemsAndAnsweredQuotationsToEvaluated)
{
    addQuote({"C1", "00000081", "P1", "2"});
    addItem({"C1", "0001", "ART1", "2"});
    addItem({"C1", "0002", "ART2", "1"});
    addQuote({"C2", "00000082", "P2", "3"});   // criteria: "2" or above passes
    addItem({"C2", "0001", "ART1", "2"});
    addItem({"C2", "0002", "ART2", "4"});
    addQuote({"C3", "00000083", "P3", "2"});   // outside the range
    addItem({"C3", "0001", "ART1", "2"});

    // The filter is built from a criteria row here, the way a user's selection arrives, instead of
    // by rangeFilter().
    CriteriaQueue &queue = session().GLO.QCL;
    queue.clear();
    host::QCLRow row;
    row.CLASIFICA = "NroCotizacion";
    row.CAMPO = "CTZ.NRO_CTZ";
    row.CNS = 1;
    row.DESDE = "00000081";
    row.HASTA = "00000082";
    queue.push_back(row);
    text::CString<21> st = "All1";
    // st is both input and output: it goes in as "All1" and comes back as "2", while the return
    // value keeps "All1" for the report. That value is what lets C2, with status "3", be taken as
    // well.
    reportStatus = prepareEvaluationFilter(session(), st, true, "", "");
    EXPECT_EQ(reportStatus, "All1");
    EXPECT_EQ(st.str(), "2");

    EvaluationResult r = runReport();
    EXPECT_TRUE(r.evaluated());
    EXPECT_EQ(r.quotations, 2);
    // The items are C1/0001 and C2/0001; the one quotation is C1.
    EXPECT_EQ(r.itemsUpdated, 2);
    EXPECT_EQ(r.quotationsUpdated, 1);
    EXPECT_EQ(flag("C1", "0001"), "3");
    EXPECT_EQ(flag("C1", "0002"), "1");
    EXPECT_EQ(flag("C2", "0001"), "3");
    EXPECT_EQ(flag("C2", "0002"), "4");
    EXPECT_EQ(status("C1"), "3");
    EXPECT_EQ(status("C2"), "3");
    EXPECT_EQ(status("C3"), "2");
    EXPECT_EQ(flag("C3", "0001"), "2");
    EXPECT_TRUE(seams.messages.empty());
}

// The first run stores "3" in C1, which the range filter no longer selects, so the second has
// nothing to do and says so.
TEST_P(EvaluationReportTest, secondRunWithoutCriteriaFindsNothingToEvaluate)
{
    addQuote({"C1", "00000091", "P1"});
    addItem({"C1", "0001", "ART1"});
    rangeFilter("00000091", "00000091");
    EXPECT_TRUE(runReport().evaluated());
    EXPECT_EQ(status("C1"), "3");

    rangeFilter("00000091", "00000091");
    EvaluationResult again = runReport();
    EXPECT_EQ(again.outcome, EvaluationResult::Outcome::NoQuotations);
    // One message after two runs: the successful first run shows none.
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "No existen cotizaciones para Evaluar");
    EXPECT_EQ(seams.messages[0].caption, "Atencion");
    EXPECT_EQ(seams.messages[0].icon, ui::Icon::Question);
}

// C1 has just an item flagged "1", which does not count, and C2 has none, so neither gets past the
// first pass.
TEST_P(EvaluationReportTest, quotationWithoutCountingItemsIsNotTaken)
{
    addQuote({"C1", "00000101", "P1"});
    addItem({"C1", "0001", "ART1", "1"});
    addQuote({"C2", "00000102", "P2"});   // no items at all
    rangeFilter("00000101", "00000102");
    EvaluationResult r = runReport();
    EXPECT_EQ(r.outcome, EvaluationResult::Outcome::NoQuotations);
    EXPECT_EQ(status("C1"), "2");
}

// Taken in the first pass, but every item dropped in the second: the
// statuses stay as they are.
TEST_P(EvaluationReportTest, emptyTableUpdatesNoStatus)
{
    addQuote({"C1", "00000111", "P1"});
    addItem({"C1", "0001", "ART1", "2"});
    rangeFilter("00000111", "00000111");
    // The steps are called one by one, because the item has to change between collect() and
    // buildTable().
    EvaluationReport report(session(), seams, reportStatus);
    ASSERT_TRUE(report.collect());
    ASSERT_EQ(report.quotations().size(), 1u);
    // The item no longer counts when the second pass reads it.
    ASSERT_TRUE(session().db().exec("UPDATE CTZI SET ADJUDICADO = '1' WHERE CNSCTZ = 'C1'"));
    // Items are read again at this point, so the change above is seen even though C1 has already
    // been taken.
    report.buildTable();
    EXPECT_TRUE(report.table().empty());
    EvaluationResult r;
    // With no rows in the table it returns false after telling the user, and leaves the counts in
    // r at their initial zero.
    EXPECT_FALSE(report.updateStatuses(&r));
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "No se actualizan Estados");
    EXPECT_EQ(seams.messages[0].caption, "");
    EXPECT_EQ(seams.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(status("C1"), "2");
    EXPECT_EQ(r.itemsUpdated, 0);
}

// Beside an answer that holds its quotation's row and then writes one of
// its items, the evaluation of that quotation waits for the answer instead
// of deadlocking with it: both are stored whole, the answer's offer kept.
TEST_P(EvaluationReportTest, statusesBesideAnAnswerOfTheQuotationWaitForIt)
{
    if (!isPostgres())
        GTEST_SKIP() << "row locks between sessions";
    addQuote({"C1", "00000121", "P1"});
    addItem({"C1", "0001", "ART1", "2"});
    addItem({"C1", "0002", "ART2", "2"});
    addQuote({"C2", "00000122", "P2"});
    addItem({"C2", "0001", "ART1", "2"});
    rangeFilter("00000121", "00000122");
    // Two connections of its own, apart from the session's, so that the answer's locks really
    // stand against the evaluation.
    testsupport::AnswerBeside answer(connect(), connect());
    ASSERT_TRUE(answer.hold("C1"));
    // Has to be armed before the run: the write goes out once another session is waiting for the
    // held row, and runReport() does not return until the answer lets that row go.
    answer.writeWhenWaitedFor("UPDATE CTZI SET Q_OFRECIDA = 5 WHERE CNSCTZ = 'C1' AND ITEM_CTZ = '0001'");
    EvaluationResult r = runReport();
    answer.finish();
    EXPECT_TRUE(answer.stored()) << answer.error().message;
    // The streamed text is evaluated only on failure, so front() is never called on an empty list.
    EXPECT_TRUE(seams.messages.empty()) << seams.messages.front().text;
    EXPECT_TRUE(r.evaluated());
    // Two items of C1 and one of C2.
    EXPECT_EQ(r.itemsUpdated, 3);
    EXPECT_EQ(r.quotationsUpdated, 2);
    for (const char *q : {"C1", "C2"}) {
        EXPECT_EQ(status(q), "3") << q;
        EXPECT_EQ(flag(q, "0001"), "3") << q;
    }
    EXPECT_EQ(flag("C1", "0002"), "3");
    // The evaluation changes the same item after the answer. Writing back a whole row read earlier
    // would lose the 5.
    auto c = session().db().query("SELECT Q_OFRECIDA FROM CTZI WHERE CNSCTZ = 'C1' AND ITEM_CTZ = '0001'");
    ASSERT_TRUE(c && c->next());
    EXPECT_EQ(c->real(0), 5);
}

TEST_P(EvaluationReportTest, textExportWritesAHeaderPerQuotationAndALinePerOffer)
{
    // The trailing blanks are there to be dropped in the exported line.
    addSupplier("P1", "Papelería Nacional S.A.  ");
    addPayment("CR30", "Crédito 30 días");
    Quote q1{"C1", "00000121", "P1"};
    q1.discountDays = 10;
    q1.discount = 2;
    addQuote(q1);
    Item big{"C1", "0001", "ART1", "2", 1500, 1234.5};
    big.days = 7;
    addItem(big);
    // P2 and CONTADO are not added to their tables, so the name and the payment description come
    // out empty instead of stopping the export.
    addQuote({"C2", "00000122", "P2", "2", "CONTADO"});
    addItem({"C2", "0003", "ART1", "2", 3, 0.25});
    rangeFilter("00000121", "00000122");

    std::vector<std::string> lines;
    runReport(nullptr, &lines);
    const std::string header = EvaluationReport::exportHeaderLine();
    // Two headers and two offers. The headers come first, together, not each above its own offer.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], header);
    EXPECT_EQ(lines[1], header);
    // 1500 x 1234.50 = 1,851,750.00, and 2 percent off leaves 1,814,715.00. Amounts are padded on
    // the left, and both day counts are filled with zeros to four digits.
    EXPECT_EQ(lines[2], "P1|Papelería Nacional S.A.|    1,500.00|     1,234.50|1,851,750.00|COP|UND|00000121|0001|CR30|"
                        "Crédito 30 días|0010|  2.00|0007|1,814,715.00");
    EXPECT_EQ(lines[3], "P2||        3.00|         0.25|        0.75|COP|UND|00000122|0003|CONTADO||0000|  0.00|0005|"
                        "        0.75");
    // Header lines go to the text sink alone, so there are two field rows against four text lines.
    ASSERT_EQ(exportRows.size(), 2u);
    EXPECT_EQ(exportRows[0].size(), EvaluationReport::exportHeadings().size());
    EXPECT_EQ(EvaluationReport::exportHeadings().size(), 15u);
    EXPECT_EQ(EvaluationReport::exportHeadings()[7], "Descripción");
    EXPECT_EQ(exportRows[1][0], "P2");
}

TEST_P(EvaluationReportTest, refusedFilterTellsTheUserAndChangesNothing)
{
    addQuote({"C1", "00000131", "P1"});
    addItem({"C1", "0001", "ART1"});
    // Set directly, because rangeFilter() would not name a field of another table. The message has
    // to quote the refused field, OCP:NRO_OC.
    session().GLO.FILTRADO = "(CTZ:NRO_CTZ >= '1' AND OCP:NRO_OC = '2')";
    session().GLO.ORDEN = "ctz:COMPANIA";
    EvaluationResult r = runReport();
    EXPECT_EQ(r.outcome, EvaluationResult::Outcome::Refused);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_NE(seams.messages[0].text.find("OCP:NRO_OC"), std::string::npos) << seams.messages[0].text;
    EXPECT_EQ(status("C1"), "2");
}

// The first pass reads the headers a page at a time: none is lost or read twice.
TEST_P(EvaluationReportTest, manyQuotationsAreAllTakenInOrder)
{
    // A single transaction around the inserts avoids a commit for each of them.
    db::Transaction tx(session().db(), 5000);
    for (int q = 1; q <= 405; ++q) {
        char nro[16];
        // Padded with zeros, so that text order and numeric order agree and position q - 1 can be
        // checked against q.
        std::snprintf(nro, sizeof nro, "%08d", q);
        const std::string cns = std::string("C") + nro;
        addQuote({cns, nro, "P1"});
        addItem({cns, "0001", "ART1"});
    }
    ASSERT_TRUE(tx.commit());
    rangeFilter("00000001", "00000405");
    EvaluationReport report(session(), seams, reportStatus);
    ASSERT_TRUE(report.collect());
    ASSERT_EQ(report.quotations().size(), 405u);
    for (int q = 1; q <= 405; ++q) {
        char nro[16];
        std::snprintf(nro, sizeof nro, "%08d", q);
        ASSERT_EQ(report.quotations()[std::size_t(q - 1)].NRO_CTZ.str(), nro);
    }
    report.buildTable();
    // One article: 101 closed rows of four quotations, then the open one.
    const std::vector<EvaluationRow> rows = report.table().rows();
    // 405 = 101 x 4 + 1, hence 102 rows. Row 100 ends with quotation 100 x 4 + 4 = 404, and 405
    // stands alone in row 101.
    ASSERT_EQ(rows.size(), 102u);
    EXPECT_EQ(report.table().size(), 102);
    EXPECT_EQ(rows[0].NRO_CTZ[0].str(), "00000001");
    EXPECT_EQ(rows[100].NRO_CTZ[3].str(), "00000404");
    EXPECT_EQ(rows[100].LIMITE, 1);
    EXPECT_EQ(rows[101].NRO_CTZ[0].str(), "00000405");
    EXPECT_EQ(rows[101].LIMITE, 0);
}

// Compares the text character by character, doubled blanks included. The quote in O'X has to be
// doubled, or it would end the literal early.
TEST_P(EvaluationReportTest, statementsAreSentAsWritten)
{
    EvaluationReport report(session(), seams, "2");
    EXPECT_EQ(report.itemsStatement("CTZ0101000001"),
              "SELECT * FROM CTZI  WHERE  CTZI.CNSCTZ =  'CTZ0101000001' ORDER BY CTZI.CNSCTZ");
    EXPECT_EQ(report.orderLinesStatement("O'X"), "SELECT * FROM OCPI  WHERE  OCPI.ARTICULO =  'O''X' ORDER BY OCPI.ARTICULO");
}

// Parameterised tests do not run until their suite is instantiated.
TRAVO_INSTANTIATE_DB_TESTS(EvaluationReportTest);

} // namespace
