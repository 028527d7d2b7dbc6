/*
 * Runs the generation of purchase orders end to end against a database and checks what it leaves
 * behind. A typical test stores quotations, items and cost lines through the fixture's helpers,
 * calls generate(), then reads the result, the tables, the messages recorded in seams and the
 * lines of the trace file. The session, the seams and the trace are shared by the runs of one
 * test, so loops empty tables or call seams.clearRecord() wherever a count must belong to one run.
 * Order keys are predictable because the fixture fixes date and time. Branches on isPostgres()
 * cover the points where PostgreSQL and SQLite need different SQL or fail differently.
 */
#include "GenerationFixture.h"

#include "platform/text/Picture.h"
#include "support/DecimalCommaLocale.h"
#include "support/LimitedSpace.h"
#include "travo/criteria/CriteriaQueue.h"
#include "travo/data/SqlStatement.h"
#include "travo/orders/OrderDeletion.h"

#include <algorithm>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

using namespace ordertest;
using travo::OrderGenerationOptions;
using travo::OrderGenerationResult;
using Outcome = travo::OrderGenerationResult::Outcome;

namespace {

// Adds nothing to GenerationTest; a type of its own gives these tests their own suite name, which
// the instantiation at the end of the namespace refers to.
class OrderGenerationTest : public GenerationTest {};

// Lays the dictionary's columns of the three tables end to end and pins the positions the run
// depends on. A column inserted in CTZ moves every CTZI and RQUI position by one, so such a change
// must be followed in the code that reads the row.
TEST_P(OrderGenerationTest, selectionRowPositionsMatchTheDictionary)
{
    // The run reads the selection by position: CTZ, CTZI, RQUI in that order.
    std::vector<std::string> cols;
    // The tables are listed in the order of the selection's FROM clause, because SELECT * returns
    // the columns of each table in that order.
    for (const file::TableDef *t : {&session->rec.CTZ.def(), &session->rec.CTZI.def(), &session->rec.RQUI.def()})
        for (const auto &c : t->columns)
            cols.push_back(t->name + "." + c.name);
    const std::map<int, std::string> expected = {
        {1, "CTZ.CNSCTZ"},      {2, "CTZ.COMPANIA"},     {3, "CTZ.BODEGA"},       {5, "CTZ.IDTERCERO"},
        {6, "CTZ.VIA"},         {8, "CTZ.COMPRADOR"},    {14, "CTZ.FORMAPAGO"},   {15, "CTZ.DIAS_DSCTO"},
        {16, "CTZ.TASA_MORA"},  {17, "CTZ.PORC_DSCTO"},  {19, "CTZ.TIPO_REQ"},    {26, "CTZI.CNSCTZ"},
        {27, "CTZI.ITEM_CTZ"},  {32, "CTZI.ARTICULO"},   {35, "CTZI.Q_COTIZ"},    {36, "CTZI.Q_OFRECIDA"},
        {40, "CTZI.PCIO_UNT_OFR"}, {41, "CTZI.MONEDA_OFR"}, {42, "CTZI.DIAS_ENTR"}, {65, "RQUI.AREA"},
        {74, "RQUI.PRODUCTO"},  {77, "RQUI.DIVISION"},   {78, "RQUI.SUBDIVISION"},
    };
    for (const auto &[pos, name] : expected) {
        // This must be an ASSERT: it stops the test before the next line indexes past the end.
        // Positions count from 1, so position 26 is cols[25].
        ASSERT_GE(int(cols.size()), pos);
        EXPECT_EQ(cols[pos - 1], name) << "position " << pos;
    }
}

// One difference between two otherwise equal quotations, and the number of orders the pair must
// give: 2 when the changed value belongs to the grouping key, 1 when it does not. The lambdas
// capture nothing, which is what lets them convert to a plain function pointer.
struct GroupingCase {
    const char *name;
    void (*change)(Quote &);
    int orders;
};

// Stores two quotations that differ in one respect and counts the orders. Supplier, buyer, via and
// requisition type split them; payment form, discount days, late rate and discount percent do not,
// and then the order has to take those values from one of the two.
TEST_P(OrderGenerationTest, groupsByTheKeyValuesOnly)
{
    // The last two cases guard against a key built by joining texts. Supplier P1B with buyer 1
    // joins to P1B1, just as P1 with B1 does, and via V1S with an empty type joins to V1S, just as
    // V1 with S does; each pair must still give two orders.
    const GroupingCase cases[] = {
        {"supplier", [](Quote &q) { q.supplier = "P2"; }, 2},
        {"buyer", [](Quote &q) { q.buyer = "B2"; }, 2},
        {"via", [](Quote &q) { q.via = "V2"; }, 2},
        {"requisitionType", [](Quote &q) { q.tipoReq = "N"; }, 2},
        {"paymentForm", [](Quote &q) { q.formaPago = "FP60"; }, 1},
        {"discountDays", [](Quote &q) { q.diasDscto = 45; }, 1},
        {"lateRate", [](Quote &q) { q.tasaMora = 9.75; }, 1},
        {"discountPercent", [](Quote &q) { q.porcDscto = 7; }, 1},
        // Values that run together into the same text are still different.
        {"supplierBuyerRunTogether", [](Quote &q) { q.supplier = "P1B"; q.buyer = "1"; }, 2},
        {"viaTypeRunTogether", [](Quote &q) { q.via = "V1S"; q.tipoReq = ""; }, 2},
    };
    int n = 0;
    for (const GroupingCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Orders of the case before would be counted again below, so the quotation and order
        // tables start empty each time. No cost lines are stored in this test, so their tables are
        // left alone.
        db().exec("DELETE FROM CTZ");
        db().exec("DELETE FROM CTZI");
        db().exec("DELETE FROM RQUI");
        db().exec("DELETE FROM OCP");
        db().exec("DELETE FROM OCPI");
        // The counter goes up here and is only read on the next line, so the pair shares a number:
        // Q1A and Q1B in the first case. Swapping the two declarations would break that.
        Quote a{"Q" + std::to_string(++n) + "A"};
        Quote b{"Q" + std::to_string(n) + "B"};
        c.change(b);
        addQuote(a, {{"0001"}});
        addQuote(b, {{"0001"}});
        OrderGenerationResult r = generate();
        ASSERT_EQ(r.outcome, Outcome::Committed) << r.message;
        EXPECT_EQ(count("OCP"), c.orders);
        EXPECT_EQ(r.orders, c.orders);
        EXPECT_EQ(count("OCPI"), 2);
        // The counts alone would not notice an item filed under the wrong order. This finds lines
        // that have no order or whose supplier differs from the order's.
        EXPECT_EQ(count("OCPI WHERE NOT EXISTS (SELECT 1 FROM OCP WHERE OCP.CNSOCP = OCPI.CNSOCP AND "
                        "OCP.IDTERCERO = OCPI.IDTERCERO)"),
                  0);
        if (c.orders == 1) {
            // The header comes from the first row: the one whose item is 1.
            const std::string first = value("SELECT CNSCTZ FROM OCPI WHERE ITEM_OC = '1'");
            const Quote &q = first == a.cnsctz ? a : b;
            auto h = rows("SELECT FORMAPAGO, DIAS_DSCTO, TASA_MORA, PORC_DSCTO FROM OCP");
            ASSERT_EQ(h.size(), 1u);
            EXPECT_EQ(h[0][0], q.formaPago);
            EXPECT_EQ(std::stoi(h[0][1]), q.diasDscto);
            EXPECT_DOUBLE_EQ(std::stod(h[0][2]), q.tasaMora);
            EXPECT_DOUBLE_EQ(std::stod(h[0][3]), q.porcDscto);
        }
    }
}

// Follows one quotation with three awarded items through the message, the order header, the order
// lines and the new states of the quotation. Each item is given as number, award state, quantity
// asked for, quantity offered and price.
TEST_P(OrderGenerationTest, ordersCarryHeaderItemsAndTotals)
{
    addQuote({"Q1"}, {{"0001", "4", 10, 8, 3.25}, {"0002", "4", 5, 4, 2}, {"0003", "4", 1, 1.5, 9}});
    OrderGenerationResult r = generate();
    ASSERT_EQ(r.outcome, Outcome::Committed) << r.message;
    // The Part's text, then the counts and the order made.
    EXPECT_EQ(seams.messages.back().text,
              "Ordenes de Compra Generadas |1 orden de compra, 3 items, 0 líneas de costo|Orden de compra " +
                  r.firstOrderNumber);
    EXPECT_EQ(seams.messages.back().caption, "Proceso Satisfactorio");
    EXPECT_EQ(seams.messages.back().icon, ui::Icon::Information);

    auto h = rows("SELECT CNSOCP, COMPANIA, BODEGA, NRO_OC, IDTERCERO, F_EMISION, VIA, COMPRADOR, TIPO_REQ, "
                  "QT_OC, QT_RECIBIDA, TRAMITE FROM OCP");
    ASSERT_EQ(h.size(), 1u);
    // company, site, warehouse, yyyymmdd, time value, counter
    EXPECT_EQ(h[0][0], "C1S10120261218" "4500001" "1");
    EXPECT_EQ(h[0][1], "C1");
    EXPECT_EQ(h[0][2], "01");
    // The counter stands at 100 before the run and numbers are padded to eight digits, so the
    // first order gets 101 as 00000101.
    EXPECT_EQ(h[0][3], "00000101");
    EXPECT_EQ(h[0][4], "P1");
    EXPECT_EQ(h[0][5], "2026-12-18");
    EXPECT_EQ(h[0][6], "V1");
    EXPECT_EQ(h[0][7], "B1");
    EXPECT_EQ(h[0][8], "S");
    // The header totals the offered quantities, 8 + 4 + 1.5 = 13.5, while the order lines below
    // carry the quantity asked for, 10 for the first item. The test data keeps the two apart so
    // that mixing them up shows.
    EXPECT_DOUBLE_EQ(std::stod(h[0][9]), 8 + 4 + 1.5);   // offered quantities
    EXPECT_DOUBLE_EQ(std::stod(h[0][10]), 0);
    EXPECT_EQ(h[0][11], "");

    // Sorted by the quotation's item number, so items[0] is quotation item 0001 whatever line
    // number it got in the order.
    auto items = rows("SELECT ITEM_OC, CNSOCP, CNSCTZ, ITEM_CTZ, ARTICULO, Q_OC, PCIO_UNT, MONEDA, DIAS_ENTR, AREA, "
                      "PRODUCTO, DIVISION, SUBDIVISION, IDTERCERO, NIVEL FROM OCPI ORDER BY ITEM_CTZ");
    ASSERT_EQ(items.size(), 3u);
    // The selection has no ORDER BY, so the test does not say which item gets which line number.
    // Three items giving the set 1, 2, 3 proves that the numbers are distinct and have no gap.
    std::set<std::string> numbers;
    for (const auto &i : items) {
        numbers.insert(i[0]);
        EXPECT_EQ(i[1], h[0][0]);
        EXPECT_EQ(i[2], "Q1");
        EXPECT_EQ(i[4], "ART-" + i[3]);
        EXPECT_EQ(i[7], "COP");
        EXPECT_EQ(i[8], "7");
        EXPECT_EQ(i[9], "AR");
        EXPECT_EQ(i[10], "PR");
        EXPECT_EQ(i[11], "DV");
        EXPECT_EQ(i[12], "SD");
        EXPECT_EQ(i[13], "P1");   // the quotation's supplier, not the requisition's column 75
        EXPECT_EQ(i[14], "");
    }
    EXPECT_EQ(numbers, (std::set<std::string>{"1", "2", "3"}));
    EXPECT_DOUBLE_EQ(std::stod(items[0][5]), 10);   // quantity asked for
    EXPECT_DOUBLE_EQ(std::stod(items[1][6]), 2);

    // Ordering moves the quotation and its awarded items from 4 to 5. As the selection asks for 4
    // in both, a later run does not pick them up again.
    EXPECT_EQ(value("SELECT STATUS FROM CTZ WHERE CNSCTZ = 'Q1'"), "5");
    EXPECT_EQ(count("CTZI WHERE ADJUDICADO = '5'"), 3);
}

// Two quotations with the same key share one order, and the cost lines of both must arrive in it
// with their fields copied.
TEST_P(OrderGenerationTest, costLinesGoToTheOrderWithTheImputationCut)
{
    // Thirty characters go in and 29 come out: the stored text loses the last 0. A text of 29
    // characters or fewer could not show the cut.
    const std::string imputation30 = "123456789012345678901234567890";
    addQuote({"Q1"}, {{"0001"}});
    addQuote({"Q2"}, {{"0001"}});   // same key: same order
    addCost("Q1", "0001", imputation30, 125.5);
    addCost("Q2", "0002", "IMP2", 10);
    OrderGenerationResult r = generate();
    ASSERT_EQ(r.outcome, Outcome::Committed) << r.message;
    EXPECT_EQ(r.costLines, 2);
    auto c = rows("SELECT CNSOCP, ITEM_OCPC, IMPUTACION, COSTO, CLASE, CONCEPTO, DBCR FROM OCPC ORDER BY ITEM_OCPC");
    ASSERT_EQ(c.size(), 2u);
    const std::string order = value("SELECT CNSOCP FROM OCP");
    EXPECT_EQ(c[0][0], order);
    EXPECT_EQ(c[1][0], order);
    EXPECT_EQ(c[0][1], "0001");
    EXPECT_EQ(c[0][2], imputation30.substr(0, 29));
    EXPECT_DOUBLE_EQ(std::stod(c[0][3]), 125.5);
    EXPECT_EQ(c[0][4], "A");
    EXPECT_EQ(c[0][5], "FLET");
    EXPECT_EQ(c[0][6], "DB");
}

// A cost is copied as the number it is, not as the engine writes it in
// text (SQLite's text of a REAL keeps 15 digits).
TEST_P(OrderGenerationTest, costsArriveInTheOrderToTheLastDigit)
{
    // Values that 15 digits do not carry, or that are small and negative. 0.1 + 0.2 is
    // 0.30000000000000004 as a double; written with 15 digits it becomes 0.3, which is a different
    // double.
    const std::vector<double> costs = {0.1 + 0.2, 1.0 / 3.0, 123456789.12345679, -2.5e-7};
    addQuote({"Q1"}, {{"0001"}});
    // The line numbers run from 0001 to 0004 in the order of the vector, so reading back by
    // ITEM_OCPC meets the costs in the same order. The "000" prefix holds for up to nine costs.
    for (std::size_t i = 0; i < costs.size(); ++i)
        addCost("Q1", "000" + std::to_string(i + 1), "IMP", costs[i]);
    OrderGenerationResult r = generate();
    ASSERT_EQ(r.outcome, Outcome::Committed) << r.message;
    // Read as a number through real() and compared with EXPECT_EQ. Going through text, or
    // comparing with EXPECT_DOUBLE_EQ and its tolerance, would hide the very loss this test looks
    // for.
    auto c = db().query("SELECT COSTO FROM OCPC ORDER BY ITEM_OCPC");
    ASSERT_TRUE(c);
    for (double expected : costs) {
        ASSERT_TRUE(c->next());
        EXPECT_EQ(c->real(0), expected);
    }
    EXPECT_FALSE(c->next());
}

// Makes a single cost line fail and checks that orders, order lines and quotation states all go
// back, and that the user and the trace are told the cause. It runs once for each way of writing,
// because a pipelined failure must end the same as a direct one.
TEST_P(OrderGenerationTest, anyFailureRollsTheWholeRunBack)
{
    for (auto writes : {OrderGenerationOptions::Writes::Direct, OrderGenerationOptions::Writes::Pipelined}) {
        SCOPED_TRACE(writes == OrderGenerationOptions::Writes::Direct ? "direct" : "pipelined");
        db().exec("DELETE FROM CTZ");
        db().exec("DELETE FROM CTZI");
        db().exec("DELETE FROM CTZC");
        db().exec("DELETE FROM RQUI");
        // Q1 and Q2 share a key and Q3 has another supplier, so the run has two orders to make.
        // That gives 3 quotations and 4 items which must all be back at 4 afterwards.
        addQuote({"Q1"}, {{"0001"}, {"0002"}});
        addQuote({"Q2"}, {{"0001"}});
        addQuote({"Q3", "P9"}, {{"0001"}});
        addCost("Q1", "0001", "IMP1", 1);
        // The first order's cost line is stored already: its insert fails.
        ASSERT_TRUE(db().exec("INSERT INTO OCPC (CNSOCP, ITEM_OCPC, IMPUTACION, COSTO, CLASE, CONCEPTO, DBCR) "
                              "VALUES ('C1S10120261218" "4500001" "1', '0001', 'X', 0, '', '', '')"));
        // The check further down expects exactly one opened trace, so what the pass before
        // recorded has to go first.
        seams.clearRecord();
        OrderGenerationOptions opt;
        opt.writes = writes;
        OrderGenerationResult r = generate(opt);
        EXPECT_EQ(r.outcome, Outcome::RolledBack);
        EXPECT_EQ(count("OCP"), 0);
        EXPECT_EQ(count("OCPI"), 0);
        // The one row left is the line planted above, not one of the run's. It is deleted next so
        // that the second pass can plant it again.
        EXPECT_EQ(count("OCPC"), 1);
        db().exec("DELETE FROM OCPC");
        EXPECT_EQ(count("CTZ WHERE STATUS = '4'"), 3);
        EXPECT_EQ(count("CTZI WHERE ADJUDICADO = '4'"), 4);
        ASSERT_FALSE(seams.messages.empty());
        // The Part's text, then the first failure as the trace has it.
        const std::string &told = seams.messages.back().text;
        // rfind(text, 0) looks at position 0 only, so comparing its result with 0 asks whether the
        // string starts with that text. The same idiom is used throughout these tests.
        EXPECT_EQ(told.rfind("No generadas Ordenes de Compra |ERROR AL INSERTAR (OCPC) ", 0), 0u) << told;
        EXPECT_EQ(r.cause.rfind("ERROR AL INSERTAR (OCPC) ", 0), 0u) << r.cause;
        EXPECT_EQ(seams.messages.back().caption, "Revise");
        EXPECT_EQ(seams.messages.back().icon, ui::Icon::Question);
        // The trace grew, so it was opened for the user.
        EXPECT_TRUE(r.traceShown);
        ASSERT_EQ(seams.opened.size(), 1u);
        auto lines = traceLines();
        // The trace header takes two lines, so the first failure is at index 2.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[2].rfind("ERROR AL INSERTAR (OCPC) ", 0), 0u) << lines[2];
        EXPECT_GT(lines[2].size(), std::string("ERROR AL INSERTAR (OCPC) ").size());   // driver text
    }
}

// A full disk in the middle of a run: SQLite rolls the transaction back by
// itself, and the rest of the run must not be stored on its own (items at
// "5" without an order line, orders without items, the counter back).
TEST_P(OrderGenerationTest, aFullDiskMidRunStoresNothing)
{
    if (isPostgres())
        GTEST_SKIP() << "the disk of a PostgreSQL server is not the test's";
    {
        db::Transaction tx(session->db(), 1000);
        // Forty quotations of 25 items give the 1000 items counted at the end, spread over seven
        // suppliers. Item numbers run from 0011 to 0035, which keeps them four characters long.
        for (int q = 0; q < 40; ++q) {
            Quote quote{"Q" + std::to_string(100 + q)};
            quote.supplier = "P" + std::to_string(q % 7);
            std::vector<Item> items;
            for (int i = 1; i <= 25; ++i)
                items.push_back({"00" + std::to_string(10 + i)});
            addQuote(quote, items);
            addCost(quote.cnsctz, "0001", "FLETE", 100);
        }
        ASSERT_TRUE(tx.commit());
    }
    // Taken before the run, to show afterwards that the numbers the run took were given back along
    // with everything else.
    const std::string counter = value("SELECT ULTIMO FROM GCSP WHERE PREFIJO = 'OCP'");
    const std::string file = db::Connection::sqliteFile(freshUrl());
    // Both connections are closed here and opened again through space.connect(), so that the run
    // works within the limited space instead of on a connection made earlier.
    session.reset();
    db_.reset();

    testsupport::LimitedSpace space(file, 48 * 1024);
    session = std::make_unique<host::Session>(space.connect());
    // The new session does not have the values set on the old one. Company and warehouse decide
    // which quotations are selected, and company, site and warehouse go into the order key.
    session->GLO.CIAUSR = "C1";
    session->GLO.BODEGA = "01";
    session->GLO.IDSEDE = "S1";
    session->GLO.USUARIO = "COMPRAS";
    session->GLO.EMPRESA = "Empresa Demo";
    db_ = space.connect();

    OrderGenerationResult r = generate();
    EXPECT_EQ(r.outcome, Outcome::RolledBack);
    // This is SQLite's own text for a full disk. The cause must keep it, not the text of a later
    // statement that was refused because the transaction had already gone.
    EXPECT_NE(r.cause.find("database or disk is full"), std::string::npos) << r.cause;
    EXPECT_EQ(count("OCP"), 0);
    EXPECT_EQ(count("OCPI"), 0);
    EXPECT_EQ(count("OCPC"), 0);
    EXPECT_EQ(count("CTZ WHERE STATUS = '4'"), 40);
    EXPECT_EQ(count("CTZI WHERE ADJUDICADO = '4'"), 1000);
    EXPECT_EQ(value("SELECT ULTIMO FROM GCSP WHERE PREFIJO = 'OCP'"), counter);
    ASSERT_FALSE(seams.messages.empty());
    const std::string &told = seams.messages.back().text;
    EXPECT_EQ(told.rfind("No generadas Ordenes de Compra |", 0), 0u) << told;
    EXPECT_NE(told.find(travo::genocp::kRolledBackText), std::string::npos) << told;
    // The failure is traced once, not once per statement refused after it.
    auto lines = traceLines();
    // Two of these lines are the header. With 1000 items to write, a trace line for each statement
    // refused after the first failure would go far beyond six.
    EXPECT_LE(lines.size(), 6u);
    // The session and db_ belong to the fixture and would outlive the local space they were opened
    // through, so they are closed before it is destroyed.
    session.reset();
    db_.reset();
}

// A stop asked part way (travo-batch on SIGTERM): the run ends at its next
// step, stores nothing and says it was stopped and rolled back.
TEST_P(OrderGenerationTest, aStopAskedPartWayStoresNothingAndSaysSo)
{
    // Six quotations of two items over three suppliers: the 12 items and 6 quotations that must
    // still be at 4 after each stop.
    for (int q = 1; q <= 6; ++q)
        addQuote({"Q" + std::to_string(q), "P" + std::to_string(q % 3)}, {{"0001"}, {"0002"}});
    addCost("Q1", "0001", "FLETE", 10);
    for (int after : {3, 20}) {   // while the selection is read; after it
        SCOPED_TRACE(after);
        seams.clearRecord();
        // Counts how often the run asks. An empty answer means go on; with after at 3, the fourth
        // question is the first to get the stop text. Declared inside the loop so that each pass
        // counts from zero.
        int asked = 0;
        OrderGenerationOptions opt;
        opt.stopRequested = [&] { return ++asked > after ? std::string("Proceso detenido por la señal SIGTERM") : ""; };
        OrderGenerationResult r = generate(opt);
        EXPECT_EQ(r.outcome, Outcome::RolledBack);
        EXPECT_EQ(r.cause, "Proceso detenido por la señal SIGTERM");
        ASSERT_FALSE(seams.messages.empty());
        EXPECT_EQ(seams.messages.back().text, std::string("No generadas Ordenes de Compra |Proceso detenido por la "
                                                          "señal SIGTERM|") +
                                                  travo::genocp::kRolledBackText);
        EXPECT_EQ(count("OCP"), 0);
        EXPECT_EQ(count("OCPI"), 0);
        EXPECT_EQ(count("OCPC"), 0);
        EXPECT_EQ(count("CTZI WHERE ADJUDICADO = '4'"), 12);
        EXPECT_EQ(count("CTZ WHERE STATUS = '4'"), 6);
        EXPECT_FALSE(session->db().inTransaction());
    }
    // The same quotations without a stop: all 12 items are ordered, which shows that the two
    // stopped runs left neither locks nor changed states behind.
    OrderGenerationResult r = generate();
    EXPECT_TRUE(r.committed()) << r.message;
    EXPECT_EQ(count("OCPI"), 12);
}

// Makes one kind of write fail at a time and checks the exact form of its trace line: a label, and
// for the updates also the driver's text followed by the statement as it was sent.
TEST_P(OrderGenerationTest, failedStatementsAreTracedInTheirFormats)
{
    const std::string orderKey = "C1S10120261218" "4500001" "1";   // what the fixed clock gives
    struct Case {
        const char *name;
        std::function<void()> provoke;
        std::string line;      // the line expected (prefix)
        std::string ending;    // and how it ends
    };
    // Puts a trigger on a table that raises "refused" before the given event. PostgreSQL needs a
    // function for the trigger to call, while SQLite raises the error in the trigger's body. An
    // ASSERT that fails in here leaves the lambda only, not the test.
    auto refuse = [&](const std::string &table, const std::string &event) {
        if (isPostgres()) {
            ASSERT_TRUE(db().exec("CREATE OR REPLACE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                  "'refused'; END $$ LANGUAGE plpgsql"));
            ASSERT_TRUE(db().exec("CREATE TRIGGER refuse_" + table + " BEFORE " + event + " ON " + table +
                                  " FOR EACH ROW EXECUTE FUNCTION refuse()"));
        } else {
            ASSERT_TRUE(db().exec("CREATE TRIGGER refuse_" + table + " BEFORE " + event + " ON " + table +
                                  " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }
    };
    auto refuseUpdatesOf = [&](const std::string &table) { refuse(table, "UPDATE"); };
    const Case cases[] = {
        {"orderInsertRefused", [&] { refuse("OCP", "INSERT"); }, "ERROR AL INSERTAR ORDEN DE COMPRA (OCP)", ""},
        {"itemKeyTaken", [&] { db().exec("INSERT INTO OCPI (CNSOCP, ITEM_OC) VALUES ('" + orderKey + "', '1')"); },
         "ERROR AL INSERTAR ITEM ORDEN DE COMPRA (OCPI)", ""},
        {"quotationUpdateRefused", [&] { refuseUpdatesOf("CTZ"); }, "ERROR EN SENTENCIA SQL CTZ ",
         " UPDATE CTZ SET STATUS = '5' WHERE CTZ.CNSCTZ = 'Q1'"},
        {"itemUpdateRefused", [&] { refuseUpdatesOf("CTZI"); }, "ERROR EN SENTENCIA SQL CTZI",
         " UPDATE CTZI SET ADJUDICADO = '5' WHERE CTZI.CNSCTZ = 'Q1' AND  CTZI.ITEM_CTZ = '0001'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *t : {"OCP", "OCPI", "CTZ", "CTZI", "RQUI"})
            db().exec(std::string("DELETE FROM ") + t);
        // A trigger left by the case before would make this case fail for the wrong reason, so all
        // are dropped, whether present or not. PostgreSQL wants the table named in DROP TRIGGER;
        // SQLite does not accept it.
        db().exec("DROP TRIGGER IF EXISTS refuse_CTZ" + std::string(isPostgres() ? " ON CTZ" : ""));
        db().exec("DROP TRIGGER IF EXISTS refuse_CTZI" + std::string(isPostgres() ? " ON CTZI" : ""));
        db().exec("DROP TRIGGER IF EXISTS refuse_OCP" + std::string(isPostgres() ? " ON OCP" : ""));
        host::defineConsecutive(db(), "OCP", "Ordenes de compra", 100, 8);
        addQuote({"Q1"}, {{"0001"}});
        c.provoke();
        // itemKeyTaken leaves a row of its own in OCPI, so the check is that the counts did not
        // change rather than that they are zero.
        const int64_t ocpBefore = count("OCP"), ocpiBefore = count("OCPI");
        OrderGenerationResult r = generate();
        EXPECT_EQ(r.outcome, Outcome::RolledBack);
        EXPECT_EQ(count("OCP"), ocpBefore);
        EXPECT_EQ(count("OCPI"), ocpiBefore);
        EXPECT_EQ(value("SELECT STATUS FROM CTZ"), "4");
        auto lines = traceLines();
        ASSERT_EQ(lines.size(), 3u);   // the header and the one failure
        EXPECT_EQ(lines[2].rfind(c.line, 0), 0u) << lines[2];
        if (!c.ending.empty()) {
            // Strictly greater, so that something must stand between the label and the statement:
            // that is where the driver's text goes.
            ASSERT_GT(lines[2].size(), c.line.size() + c.ending.size());
            EXPECT_EQ(lines[2].substr(lines[2].size() - c.ending.size()), c.ending) << lines[2];
            EXPECT_NE(lines[2].find("refused"), std::string::npos) << "the driver's text";
        }
    }
}

// The selection's and the cost-line read's own labels, each with the
// driver's text and the statement as sent.
TEST_P(OrderGenerationTest, failedReadsAreTracedWithTheirLabels)
{
    // The statement is a function so that it can be worked out inside the loop, before the case
    // breaks the schema. The label is what the trace line must start with.
    struct Case {
        const char *name;
        std::function<void()> provoke;
        std::string label;
        std::function<std::string()> statement;
    };
    // Writes out the dictionary's columns of CTZC, so that the view made below has the same
    // columns in the same order as the table it replaces.
    auto columns = [&] {
        std::string list;
        for (const auto &c : session->rec.CTZC.def().columns)
            list += (list.empty() ? "" : ", ") + c.name;
        return list;
    };
    const Case cases[] = {
        {"selection", [&] { ASSERT_TRUE(db().exec("DROP TABLE RQUI")); }, "ERROR EN SENTENCIA SQL ",
         [&] { return travo::SqlStatement(travo::OrderGeneration(*session, seams, *trace).selectionStatement()).clipped(); }},
        {"costLines",
         [&] {
             // A cost-line table whose rows cannot be read: the statement fails while it runs.
             ASSERT_TRUE(db().exec("ALTER TABLE CTZC RENAME TO CTZC0"));
             // A condition that breaks on the first row read: on PostgreSQL it divides by zero, as
             // a length minus itself is 0, and on SQLite json('x') is not valid JSON. Both depend
             // on CNSCTZ, so that the error comes from reading a row and not from a constant
             // worked out beforehand.
             const std::string failing = isPostgres() ? "1 / (length(CNSCTZ) - length(CNSCTZ)) = 1"
                                                      : "json(CASE WHEN CNSCTZ IS NOT NULL THEN 'x' END) IS NOT NULL";
             // The view takes the table's name, so the run's own SELECT on CTZC reaches the
             // failing rows without any change to the run.
             ASSERT_TRUE(db().exec("CREATE VIEW CTZC AS SELECT " + columns() + " FROM CTZC0 WHERE " + failing));
         },
         "ERROR EN SENTENCIA SQL CTZC",
         [] { return std::string(" SELECT * FROM CTZC  WHERE  CTZC.CNSCTZ =  'Q1' ORDER BY CTZC.CNSCTZ"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        addQuote({"Q1"}, {{"0001"}});
        addCost("Q1", "0001", "IMP1", 1);
        const std::string statement = c.statement();
        c.provoke();
        OrderGenerationResult r = generate();
        EXPECT_EQ(r.outcome, Outcome::RolledBack);
        EXPECT_EQ(count("OCP"), 0);
        auto lines = traceLines();
        ASSERT_EQ(lines.size(), 3u);   // the header and the one failure
        const std::string &line = lines[2];
        EXPECT_EQ(line.rfind(c.label, 0), 0u) << line;
        ASSERT_GT(line.size(), c.label.size() + statement.size() + 1);
        // The label and the driver's text are joined with nothing between them; the selection's
        // label brings its own trailing blank, the cost lines' label has none.
        EXPECT_NE(line.substr(c.label.size(), 1), " ") << "the driver's text follows the label at once: " << line;
        // One blank separates the driver's text from the statement. The cost-line statement starts
        // with a blank of its own, so that line has two blanks before SELECT.
        EXPECT_EQ(line.substr(line.size() - statement.size() - 1), " " + statement) << line;
        // Back to a whole schema for the next case.
        if (std::string(c.name) == "costLines") {
            // The view has to go first, since the table cannot take its name back while the view
            // holds it.
            ASSERT_TRUE(db().exec("DROP VIEW CTZC"));
            ASSERT_TRUE(db().exec("ALTER TABLE CTZC0 RENAME TO CTZC"));
        }
        std::string err;
        // Brings back RQUI, which the selection case dropped. It must come before the deletes
        // below and before the next case stores its quotation.
        ASSERT_TRUE(host::createSchema(db(), &err)) << err;
        for (const char *t : {"CTZ", "CTZI", "CTZC", "RQUI", "OCP", "OCPI", "OCPC"})
            db().exec(std::string("DELETE FROM ") + t);
    }
}

// Two orders of one run: each numbers its items from 1 and takes the cost
// lines of its own quotations only; each key is the whole 40 characters.
TEST_P(OrderGenerationTest, twoOrdersNumberTheirItemsAndTakeTheirOwnCostLines)
{
    // The key is company 2, site 20, warehouse 2, date 8 and time value 7, which makes 39, and the
    // counter's single digit makes 40.
    session->GLO.IDSEDE = "S1234567890123456789";   // 20: the key fills its 40 characters
    addQuote({"Q1", "P1"}, {{"0001"}, {"0002"}});
    addQuote({"Q2", "P2"}, {{"0001"}, {"0002"}, {"0003"}});
    addCost("Q1", "0001", "IMP-Q1", 1);
    addCost("Q2", "0001", "IMP-Q2A", 2);
    addCost("Q2", "0002", "IMP-Q2B", 3);
    OrderGenerationResult r = generate();
    ASSERT_EQ(r.outcome, Outcome::Committed) << r.message;
    ASSERT_EQ(r.orders, 2);

    auto keys = rows("SELECT CNSOCP, IDTERCERO FROM OCP ORDER BY IDTERCERO");
    ASSERT_EQ(keys.size(), 2u);
    const std::string stem = "C1" "S1234567890123456789" "01" "20261218" "4500001";
    for (std::size_t o = 0; o < 2; ++o) {
        SCOPED_TRACE(keys[o][1]);
        const std::string &key = keys[o][0];
        EXPECT_EQ(key.size(), 40u);
        EXPECT_EQ(key.substr(0, stem.size()), stem);
        const std::string supplier = keys[o][1];
        // Checked per order key, so that numbering carried on across orders would show: the second
        // order would then start at 3 or 4 instead of 1.
        EXPECT_EQ(rows("SELECT ITEM_OC FROM OCPI WHERE CNSOCP = '" + key + "' ORDER BY ITEM_OC"),
                  (supplier == "P1" ? std::vector<std::vector<std::string>>{{"1"}, {"2"}}
                                    : std::vector<std::vector<std::string>>{{"1"}, {"2"}, {"3"}}))
            << "item numbers start again at 1 in every order";
        EXPECT_EQ(rows("SELECT IMPUTACION FROM OCPC WHERE CNSOCP = '" + key + "' ORDER BY IMPUTACION"),
                  (supplier == "P1" ? std::vector<std::vector<std::string>>{{"IMP-Q1"}}
                                    : std::vector<std::vector<std::string>>{{"IMP-Q2A"}, {"IMP-Q2B"}}));
    }
    // Index 39 is the last of the 40 characters, the counter. The order of P1 is the first of the
    // run and that of P2 the second.
    EXPECT_EQ(keys[0][0].substr(39), "1");
    EXPECT_EQ(keys[1][0].substr(39), "2");
}

// The progress reported never goes back and ends at 100.
TEST_P(OrderGenerationTest, progressGoesFromZeroToAHundred)
{
    for (int i = 1; i <= 5; ++i)
        addQuote({"Q" + std::to_string(i), "P" + std::to_string(i)}, {{"0001"}, {"0002"}});
    std::vector<int> seen;
    OrderGenerationOptions opt;
    // Keeps every value reported, so that the sequence can be judged after the run. Repeated
    // values pass, since is_sorted only objects to a step down.
    opt.progress = [&](int p) { seen.push_back(p); };
    ASSERT_EQ(generate(opt).outcome, Outcome::Committed);
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

// Separates the state of a quotation from that of its items: Q1 becomes 5 as a whole although only
// its awarded item is ordered, and the items at 3 and 2 keep their states.
TEST_P(OrderGenerationTest, itemsNotAwardedGetNoLineButTheQuotationIsOrdered)
{
    addQuote({"Q1"}, {{"0001", "4"}, {"0002", "3"}, {"0003", "2"}});
    // The selection joins each quotation item to its requisition item, so without a row in RQUI
    // the join gives nothing and the quotation stays at 4.
    addQuote({"Q2", "P2"}, {{"0001", "4", 1, 1, 1, /*withRequisition=*/false}});
    addQuote({"Q3", "P3", "B1", "V1", "S", /*status=*/"3"}, {{"0001", "4"}});
    OrderGenerationResult r = generate();
    ASSERT_EQ(r.outcome, Outcome::Committed) << r.message;
    EXPECT_EQ(count("OCP"), 1);
    EXPECT_EQ(value("SELECT ITEM_CTZ FROM OCPI"), "0001");
    EXPECT_EQ(count("OCPI"), 1);
    EXPECT_EQ(value("SELECT STATUS FROM CTZ WHERE CNSCTZ = 'Q1'"), "5");
    EXPECT_EQ(value("SELECT ADJUDICADO FROM CTZI WHERE CNSCTZ = 'Q1' AND ITEM_CTZ = '0001'"), "5");
    EXPECT_EQ(value("SELECT ADJUDICADO FROM CTZI WHERE CNSCTZ = 'Q1' AND ITEM_CTZ = '0002'"), "3");
    EXPECT_EQ(value("SELECT ADJUDICADO FROM CTZI WHERE CNSCTZ = 'Q1' AND ITEM_CTZ = '0003'"), "2");
    // No requisition item: not selected. Quotation not awarded: not selected.
    EXPECT_EQ(value("SELECT STATUS FROM CTZ WHERE CNSCTZ = 'Q2'"), "4");
    EXPECT_EQ(value("SELECT STATUS FROM CTZ WHERE CNSCTZ = 'Q3'"), "3");
}

// Finding nothing to order counts as success: the run commits, tells zero counts without naming an
// order, and leaves the trace at zero bytes, header included, so there is nothing to open.
TEST_P(OrderGenerationTest, noRowSelectedCommitsAndEmptiesTheTrace)
{
    addQuote({"Q1", "P1", "B1", "V1", "S", "3"}, {{"0001"}});
    OrderGenerationResult r = generate();
    EXPECT_EQ(r.outcome, Outcome::Committed);
    EXPECT_EQ(r.orders, 0);
    EXPECT_EQ(seams.messages.back().text, "Ordenes de Compra Generadas |0 órdenes de compra, 0 items, 0 líneas de costo");
    EXPECT_FALSE(r.traceShown);
    EXPECT_TRUE(seams.opened.empty());
    EXPECT_EQ(std::filesystem::file_size(tracePath), 0u);
}

// Checks the selection statement as text, then runs it on quotations placed inside and outside the
// ranges. The comparison is exact, so even the blank that is absent before <= belongs to the
// expected text.
TEST_P(OrderGenerationTest, criteriaConditionsAreWrittenAsGiven)
{
    session->GLO.QCL.clear();
    travo::fillStandardRows(session->GLO.QCL);
    // Index 1 of the standard rows is the via and index 2 the emission date, as the expected text
    // shows. A CNS other than zero puts a row to use; the rows left alone add no condition.
    auto &via = session->GLO.QCL[1];
    via.CNS = 1;
    via.DESDE = "A";
    // The apostrophe has to be doubled inside the SQL literal, so C'D is written 'C''D'.
    via.HASTA = "C'D";
    auto &emision = session->GLO.QCL[2];
    emision.CNS = 2;
    // Dates are given as day.month.year and written into the statement as year-month-day, with the
    // word DATE before the literal on PostgreSQL.
    emision.DESDE = "01.12.2026";
    emision.HASTA = "15.12.2026";
    travo::OrderGeneration gen(*session, seams, *trace);
    const std::string s = gen.selectionStatement();
    const std::string dateLit = isPostgres() ? "DATE '2026-12-01'" : "'2026-12-01'";
    const std::string dateLit2 = isPostgres() ? "DATE '2026-12-15'" : "'2026-12-15'";
    EXPECT_EQ(s, " SELECT * FROM CTZ,CTZI,RQUI  WHERE  CTZ.CNSCTZ = CTZI.CNSCTZ AND  CTZI.CNSRQU = RQUI.CNSRQU AND  "
                 "CTZI.ITEM_RQU = RQUI.ITEM_RQU AND  CTZ.COMPANIA = 'C1' AND  CTZ.BODEGA = '01' AND  CTZ.STATUS = "
                 "'4' AND  CTZI.ADJUDICADO = '4'"
                 " AND CTZ.VIA >= 'A' AND CTZ.VIA<= 'C''D'"
                 " AND CTZ.F_EMISION >= " + dateLit + " AND CTZ.F_EMISION<= " + dateLit2);

    // Dates compare as dates: 9 December is inside, 20 December and 1 November are not.
    Quote in{"QIN", "P1", "B1", "B"};
    in.emision = date::fromYmd(2026, 12, 9);
    Quote late{"QLATE", "P2", "B1", "B"};
    late.emision = date::fromYmd(2026, 12, 20);
    Quote early{"QEARLY", "P3", "B1", "B"};
    early.emision = date::fromYmd(2026, 11, 1);
    // Its date is inside the range, so only the via can keep it out: D sorts after C'D. The other
    // three use B, which lies between A and C'D.
    Quote otherVia{"QVIA", "P4", "B1", "D"};
    otherVia.emision = date::fromYmd(2026, 12, 9);
    addQuote(in, {{"0001"}});
    addQuote(late, {{"0001"}});
    addQuote(early, {{"0001"}});
    addQuote(otherVia, {{"0001"}});
    OrderGenerationOptions opt;
    opt.trace = true;
    OrderGenerationResult r = generate(opt);
    ASSERT_EQ(r.outcome, Outcome::Committed) << r.message;
    EXPECT_EQ(value("SELECT CNSCTZ FROM OCPI"), "QIN");
    EXPECT_EQ(count("OCPI"), 1);
    auto lines = traceLines();
    ASSERT_GE(lines.size(), 3u);
    // With the trace option on, the statement is written right after the two header lines, exactly
    // as selectionStatement() gives it.
    EXPECT_EQ(lines[2], s);
}

TEST_P(OrderGenerationTest, unknownCriteriaColumnsAreRefusedBeforeAnythingRuns)
{
    addQuote({"Q1"}, {{"0001"}});
    // A field goes into the statement as a column name and cannot be quoted like a value, so it
    // must match a table and column of the selection as a whole. CTZ.NO_EXISTE is no column,
    // OCP.NRO_OC belongs to a table outside the selection, VIA lacks its table, and the other two
    // carry SQL besides CTZ.VIA.
    for (const char *campo : {"CTZ.NO_EXISTE", "1=1 OR CTZ.VIA", "CTZ.VIA) OR (1=1", "OCP.NRO_OC", "VIA"}) {
        SCOPED_TRACE(campo);
        seams.clearRecord();
        session->GLO.QCL.clear();
        host::QCLRow row = travo::makeRow("Via", campo);
        row.CNS = 1;
        row.DESDE = "A";
        row.HASTA = "Z";
        session->GLO.QCL.push_back(row);
        OrderGenerationResult r = generate();
        EXPECT_EQ(r.outcome, Outcome::Refused);
        // The refusal is the only message: no result text follows it, because no run was started.
        ASSERT_EQ(seams.messages.size(), 1u);
        EXPECT_NE(seams.messages[0].text.find(campo), std::string::npos) << seams.messages[0].text;
        EXPECT_EQ(count("OCP"), 0);
        EXPECT_EQ(value("SELECT STATUS FROM CTZ"), "4");
    }
    // A row not used is not checked.
    session->GLO.QCL[0].CNS = 0;
    // The row still holds VIA without its table, the last field refused above. With CNS at 0 it is
    // neither checked nor written into the statement, and the run goes through.
    EXPECT_EQ(generate().outcome, Outcome::Committed);
}

TEST_P(OrderGenerationTest, traceShowsStatementOrdersAndItems)
{
    addQuote({"Q1"}, {{"0001", "4", 10, 8, 3.25}, {"0002", "4", 5, 4, 2}});
    addQuote({"Q2", "P2"}, {{"0001"}});
    OrderGenerationOptions opt;
    opt.trace = true;
    OrderGenerationResult r = generate(opt);
    ASSERT_EQ(r.outcome, Outcome::Committed);
    EXPECT_TRUE(r.traceShown);
    ASSERT_EQ(seams.opened.size(), 1u);
    EXPECT_EQ(seams.opened[0], tracePath.string());
    auto lines = traceLines();
    // Two header lines, the statement, one line for each of the 2 orders and one for each of the 3
    // items, eight in all. The loop starts at 3 to pass over the header and the statement.
    ASSERT_EQ(lines.size(), 2u + 1u + 2u + 3u);
    EXPECT_EQ(lines[0], "Para el Proceso travo:WinGenOCP - Generacion de Ordenes de Compra 18.12.2026");
    EXPECT_EQ(lines[1], "        El Usuario COMPRAS De la Empresa Empresa Demo");
    int orderLines = 0, itemLines = 0;
    for (std::size_t i = 3; i < lines.size(); ++i) {
        if (lines[i].rfind(" QOCP:RPMTO       = ", 0) == 0)
            ++orderLines;
        if (lines[i].rfind(" QOCPI:RPMTO         = ", 0) == 0)
            ++itemLines;
    }
    EXPECT_EQ(orderLines, 2);
    EXPECT_EQ(itemLines, 3);
    // The first row starts the first order.
    EXPECT_EQ(lines[3].rfind(" QOCP:RPMTO       = C101P", 0), 0u) << lines[3];
    const std::string &order = lines[3];
    // Either supplier may come first, so the text stops at P. The order is traced when it is
    // started, before its items are added up, which is why QT_OC is 0 here although the stored
    // order ends with a total.
    for (const char *part : {" QOCP:COMPANIA    = C1 QOCP:BODEGA      = 01 QOCP:IDTERCERO   = P",
                             " QOCP:COMPRADOR   = B1 QOCP:VIA         = V1 QOCP:TIPO_REQ    = S QOCP:CNSOCP      = "
                             "C1S10120261218",
                             " QOCP:F_EMISION   = 82", " QOCP:QT_OC       = 0 QOCP:FORMAPAGO        = FP30",
                             " QOCP:DIAS_DSCTO  = 10 QOCP:TASA_MORA   = 1.5"})
        EXPECT_NE(order.find(part), std::string::npos) << part << "\n" << order;
    const std::string &item = lines[4];
    // The item is traced before it gets its line number, hence ITEM_OC = 0, and the quotation is
    // left open after Q because either one may come first.
    for (const char *part : {" QOCPI:ITEM_OC       = 0 QOCPI:cnsCTZ        = Q", " QOCPI:UNDCIAL       = UND",
                             " QOCPI:MONEDA        = COP QOCPI:DIAS_ENTR     = 7 QOCPI:AREA          = AR"
                             " QOCPI:DPTO         = DP QOCPI:CCOSTO        = CC",
                             " QOCPI:PRODUCTO      = PR QOCPI:DIVISION      = DV QOCPI:SUBDIVISION   = SD"})
        EXPECT_NE(item.find(part), std::string::npos) << part << "\n" << item;
}

// Without numbering rows the run does not stop: it warns the user and builds a number from the day
// number followed by the time value, here the one of 18.12.2026 and then 4500001. The warning
// comes first, the result message after it.
TEST_P(OrderGenerationTest, blankNumberIsReportedAndMadeFromDateAndTime)
{
    db().exec("DELETE FROM GCSP");
    db().exec("DELETE FROM GCSS");
    addQuote({"Q1"}, {{"0001"}});
    OrderGenerationResult r = generate();
    ASSERT_EQ(r.outcome, Outcome::Committed) << r.message;
    ASSERT_GE(seams.messages.size(), 2u);
    EXPECT_EQ(seams.messages[0].text, "Revise Consecutivos para Prefijo OCP");
    EXPECT_EQ(seams.messages[0].caption, " Revise GCSP");
    EXPECT_EQ(seams.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(value("SELECT NRO_OC FROM OCP"), std::to_string(date::fromYmd(2026, 12, 18)) + "4500001");
}

TEST_P(OrderGenerationTest, fallbackNumbersNeverRepeat)
{
    db().exec("DELETE FROM GCSP");
    const std::string base = std::to_string(date::fromYmd(2026, 12, 18)) + "4500001";
    // The number joins day and time and is too long for an int, so it is read with stoll. The
    // expected numbers go up by one from the base: the second order of the run takes base + 1, the
    // later run base + 2.
    const std::string next = std::to_string(std::stoll(base) + 1), third = std::to_string(std::stoll(base) + 2);
    // Two orders in one run, in the same clock value.
    addQuote({"Q1", "P1"}, {{"0001"}});
    addQuote({"Q2", "P2"}, {{"0001"}});
    OrderGenerationResult r = generate();
    ASSERT_EQ(r.outcome, Outcome::Committed) << r.message;
    EXPECT_EQ(rows("SELECT NRO_OC FROM OCP ORDER BY NRO_OC"),
              (std::vector<std::vector<std::string>>{{base}, {next}}));
    // A later run in the same clock value: past the stored ones.
    addQuote({"Q3", "P3"}, {{"0001"}});
    // The null pointers leave session, trace and seams to the fixture. The time value repeats that
    // of the first run, so a number made from the clock alone would be one already stored.
    r = generate({}, nullptr, nullptr, nullptr, 4500001);
    ASSERT_EQ(r.outcome, Outcome::Committed) << r.message;
    EXPECT_EQ(value("SELECT NRO_OC FROM OCP WHERE IDTERCERO = 'P3'"), third);
    // The text given to count() stands after FROM, so a grouped subquery counts distinct numbers.
    // PostgreSQL may demand an alias there, hence the x.
    EXPECT_EQ(count("(SELECT NRO_OC FROM OCP GROUP BY NRO_OC) x"), 3);
}

// The stored key ends in counter 1, so the run starts at 2 and its second order takes 3. A taken
// key is passed over and does not make the run fail.
TEST_P(OrderGenerationTest, anOrderKeyAlreadyStoredMovesToTheNextCounter)
{
    const std::string stem = "C1S10120261218" "4500001";   // what the fixed clock gives
    ASSERT_TRUE(db().exec("INSERT INTO OCP (CNSOCP, NRO_OC) VALUES ('" + stem + "1', 'X1')"));
    addQuote({"Q1", "P1"}, {{"0001"}});
    addQuote({"Q2", "P2"}, {{"0001"}});
    OrderGenerationResult r = generate();
    ASSERT_EQ(r.outcome, Outcome::Committed) << r.message;
    EXPECT_EQ(rows("SELECT CNSOCP FROM OCP WHERE NRO_OC <> 'X1' ORDER BY CNSOCP"),
              (std::vector<std::vector<std::string>>{{stem + "2"}, {stem + "3"}}));
}

TEST_P(OrderGenerationTest, costLinesSharingANumberInOneOrderAreRenumbered)
{
    addQuote({"Q1"}, {{"0001"}});
    addQuote({"Q2"}, {{"0001"}});   // same key: one order
    addCost("Q1", "0001", "IMP1", 1);
    addCost("Q1", "0002", "IMP2", 2);
    addCost("Q2", "0001", "IMP3", 3);
    OrderGenerationResult r = generate();
    ASSERT_EQ(r.outcome, Outcome::Committed) << r.message;
    EXPECT_EQ(r.costLines, 3);
    EXPECT_EQ(rows("SELECT ITEM_OCPC, IMPUTACION FROM OCPC ORDER BY ITEM_OCPC"),
              (std::vector<std::vector<std::string>>{{"0001", "IMP1"}, {"0002", "IMP2"}, {"0003", "IMP3"}}));
    const std::string order = value("SELECT CNSOCP FROM OCP");
    auto lines = traceLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "LINEA DE COSTO 0001 DE LA COTIZACION Q2 YA EXISTE EN LA ORDEN " + order +
                            ": SE GUARDA COMO LINEA 0003");
    EXPECT_TRUE(r.traceShown);
}

TEST_P(OrderGenerationTest, transactionNotBegunRunsNothing)
{
    addQuote({"Q1"}, {{"0001"}});
    auto other = connect();
    // Uses the generation's own list of tables, so this connection holds what a second generation
    // would hold.
    ASSERT_TRUE(other->begin(1000, travo::OrderGeneration::lockedTables()));
    OrderGenerationOptions opt;
    // A short wait, so that the run gives up after 200 ms while the other connection goes on
    // holding the tables.
    opt.beginTimeoutMs = 200;
    OrderGenerationResult r = generate(opt);
    other->rollback();
    EXPECT_EQ(r.outcome, Outcome::NotBegun);
    ASSERT_FALSE(seams.messages.empty());
    // Two parts joined by a bar: first why the run could not begin, then that no orders were
    // generated.
    EXPECT_EQ(seams.messages.back().text,
              std::string(travo::genocp::kBusyText) + "|" + travo::genocp::kFailedText);
    EXPECT_EQ(count("OCP"), 0);
    EXPECT_EQ(count("OCPI"), 0);
    EXPECT_EQ(value("SELECT STATUS FROM CTZ"), "4");
    EXPECT_FALSE(session->db().inTransaction());
}

// Another run (or an order deletion) holding the orders' turn: the run
// locks its quotations beside it, but numbers nothing; it is told the
// tables are in use, stores nothing and leaves its quotations free.
TEST_P(OrderGenerationTest, aRunBesideOneHoldingTheOrdersTurnIsToldBusy)
{
    addQuote({"Q1"}, {{"0001"}});
    auto other = connect();
    ASSERT_TRUE(other->beginWriting(1000, travo::OrderGeneration::lockedTables())) << other->error().message;
    // The turn is taken on top of beginWriting(), which does not by itself keep other writers out
    // on PostgreSQL; it is the turn the run has to wait for.
    ASSERT_TRUE(other->takeTurn("OCP")) << other->error().message;
    OrderGenerationOptions opt;
    opt.beginTimeoutMs = 200;
    OrderGenerationResult r = generate(opt);
    EXPECT_EQ(r.outcome, Outcome::NotBegun);
    ASSERT_FALSE(seams.messages.empty());
    EXPECT_EQ(seams.messages.back().text,
              std::string(travo::genocp::kBusyText) + "|" + travo::genocp::kFailedText);
    EXPECT_FALSE(session->db().inTransaction());
    if (isPostgres()) {
        // The quotation's row is free again: a writer beside the held turn
        // locks it at once (SQLite has one writer at a time).
        auto answer = connect();
        // The select asks for the row lock of Q1 while the first connection still holds the turn.
        // It succeeds within 200 ms only if the refused run let go of the row when it rolled back.
        ASSERT_TRUE(answer->beginWriting(200, {"CTZ", "CTZI", "CTZC"})) << answer->error().message;
        EXPECT_TRUE(answer->query(answer->lockingSelect("SELECT CNSCTZ FROM CTZ WHERE CNSCTZ = 'Q1'")))
            << answer->error().message;
        answer->rollback();
    }
    other->rollback();
    EXPECT_EQ(count("OCP"), 0);
    EXPECT_EQ(value("SELECT STATUS FROM CTZ"), "4");
    // Once the turn is free the same quotation is ordered, so the refused run left nothing in its
    // way.
    ASSERT_TRUE(generate().committed());
}

// VACUUM, ANALYZE and autovacuum hold SHARE UPDATE EXCLUSIVE on a table
// they work on; a generation must neither wait for them nor fail.
TEST_P(OrderGenerationTest, aVacuumOnTheItemsDoesNotKeepTheRunOut)
{
    if (!isPostgres())
        GTEST_SKIP() << "SQLite has no table locks";
    addQuote({"Q1"}, {{"0001"}, {"0002"}});
    auto vacuum = connect();
    // LOCK TABLE works only inside a transaction and the locks last until it ends, so this BEGIN
    // stays open while the generation runs. It puts the lock a vacuum takes on one table the run
    // updates and on one it inserts into.
    ASSERT_TRUE(vacuum->exec("BEGIN"));
    ASSERT_TRUE(vacuum->exec("LOCK TABLE CTZI IN SHARE UPDATE EXCLUSIVE MODE"));
    ASSERT_TRUE(vacuum->exec("LOCK TABLE OCPI IN SHARE UPDATE EXCLUSIVE MODE"));
    OrderGenerationResult r = generate();
    vacuum->exec("ROLLBACK");
    EXPECT_EQ(r.outcome, Outcome::Committed) << r.message;
    EXPECT_EQ(count("OCPI"), 2);
    // Two generations still exclude each other.
    auto other = connect();
    // The other side of the rule: a lock weak enough to pass beside a vacuum must still be strong
    // enough to keep a second generation out.
    ASSERT_TRUE(other->begin(1000, travo::OrderGeneration::lockedTables()));
    OrderGenerationOptions opt;
    opt.beginTimeoutMs = 200;
    EXPECT_EQ(generate(opt).outcome, Outcome::NotBegun);
    other->rollback();
}

// A database the user may only read: the generation and the deletion say
// why they stored nothing, never that another process holds the tables.
TEST_P(OrderGenerationTest, aDatabaseThatMayOnlyBeReadIsToldAsSuch)
{
    addQuote({"Q1"}, {{"0001"}});
    // Done with full rights, so that there is a stored order for the deletion to try later. Q2 is
    // added afterwards and stays for the run that may only read.
    ASSERT_TRUE(generate().committed());
    addQuote({"Q2", "P2"}, {{"0001"}});
    const std::string order = value("SELECT CNSOCP FROM OCP");

    std::unique_ptr<db::Connection> reader;
    std::string role;
    std::string expected;
    if (isPostgres()) {
        // The process number keeps the role apart from that of another test process on the same
        // server, as roles belong to the whole server and not to one schema.
        role = "travo_reader_" + std::to_string(::getpid());
        const std::string schema = value("SELECT current_schema()");
        ASSERT_TRUE(db().exec("DROP ROLE IF EXISTS " + role + "; CREATE ROLE " + role + " LOGIN; GRANT USAGE ON "
                              "SCHEMA " + schema + " TO " + role + "; GRANT SELECT ON ALL TABLES IN SCHEMA " +
                              schema + " TO " + role))
            << db().error().message;
        std::string message;
        reader = db::Connection::open(freshUrl() + " user=" + role, &message);
        expected = "permission denied";
    } else {
        const std::string file = db::Connection::sqliteFile(freshUrl());
        // Replaces the file's permissions with read-only ones before the reader opens it, so its
        // connection cannot write.
        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
        std::string message;
        reader = db::Connection::open(freshUrl(), &message);
        expected = "solo lectura";
    }
    // Removes the role however the test ends, also when an ASSERT returns early. It is declared
    // before the session that uses the role, so that session is destroyed and disconnected first.
    // DROP OWNED takes back the grants, without which PostgreSQL refuses to drop the role. On
    // SQLite the role is empty and nothing is done.
    struct DropRole {
        db::Connection &admin;
        std::string role;
        ~DropRole()
        {
            if (!role.empty())
                admin.exec("DROP OWNED BY " + role + "; DROP ROLE " + role);
        }
    } dropRole{db(), role};
    ASSERT_TRUE(reader);
    host::Session s(std::move(reader));
    s.GLO.CIAUSR = "C1";
    s.GLO.BODEGA = "01";
    s.GLO.IDSEDE = "S1";
    s.GLO.USUARIO = "COMPRAS";

    OrderGenerationResult r = generate({}, &s);
    EXPECT_EQ(r.outcome, Outcome::NotBegun);
    ASSERT_FALSE(seams.messages.empty());
    const std::string told = seams.messages.back().text;
    EXPECT_EQ(told.find("en uso"), std::string::npos) << told;
    EXPECT_NE(told.find(expected), std::string::npos) << told;

    seams.clearRecord();
    travo::OrderDeletion deletion(s, seams);
    travo::OrderDeletionResult d = deletion.erase(order);
    EXPECT_EQ(d.outcome, travo::OrderDeletionResult::Outcome::Failed);
    EXPECT_NE(d.error.find(expected), std::string::npos) << d.error;
    // The deletion tells its failure through a stop and not through a message, so it is looked for
    // in a different record than the generation's.
    ASSERT_EQ(seams.stops.size(), 1u);
    EXPECT_EQ(seams.stops[0].find("en uso"), std::string::npos) << seams.stops[0];
    EXPECT_EQ(count("OCP"), 1);
    EXPECT_EQ(count("CTZ WHERE STATUS = '4'"), 1);
}

TEST_P(OrderGenerationTest, pipelinedAndDirectWritesStoreTheSameOrders)
{
    auto load = [&] {
        for (int q = 1; q <= 12; ++q) {
            // Four suppliers and three buyers have no common factor, so q from 1 to 12 gives 12
            // different pairs and therefore 12 orders of one quotation each.
            Quote quote{"Q" + std::to_string(q), "P" + std::to_string(q % 4), "B" + std::to_string(q % 3)};
            std::vector<Item> items;
            // The fifth item of each quotation is at 3 and gets no order line, which leaves 12 x 4
            // = 48 lines. The halved offered quantity keeps the order totals apart from the
            // quantities asked for.
            for (int i = 1; i <= 5; ++i)
                items.push_back({"000" + std::to_string(i), i == 5 ? "3" : "4", double(i), double(i) / 2});
            addQuote(quote, items);
            addCost(quote.cnsctz, "0001", "IMP" + std::to_string(q), q * 1.5);
        }
    };
    // Reads all that a run changes except the counter, each list in a fixed order so that two runs
    // can be compared row by row. Orders are identified by their number, which is why both runs
    // must start from the same counter.
    auto snapshot = [&] {
        return std::make_tuple(
            rows("SELECT NRO_OC, IDTERCERO, COMPRADOR, FORMAPAGO, QT_OC FROM OCP ORDER BY NRO_OC"),
            rows("SELECT OCP.NRO_OC, OCPI.ITEM_OC, OCPI.CNSCTZ, OCPI.ITEM_CTZ, OCPI.Q_OC FROM OCPI, OCP WHERE "
                 "OCP.CNSOCP = OCPI.CNSOCP ORDER BY OCPI.CNSCTZ, OCPI.ITEM_CTZ"),
            rows("SELECT OCP.NRO_OC, OCPC.ITEM_OCPC, OCPC.IMPUTACION, OCPC.COSTO FROM OCPC, OCP WHERE "
                 "OCP.CNSOCP = OCPC.CNSOCP ORDER BY OCPC.IMPUTACION"),
            rows("SELECT CNSCTZ, STATUS FROM CTZ ORDER BY CNSCTZ"),
            rows("SELECT CNSCTZ, ITEM_CTZ, ADJUDICADO FROM CTZI ORDER BY CNSCTZ, ITEM_CTZ"));
    };
    auto reset = [&] {
        for (const char *t : {"OCP", "OCPI", "OCPC", "CTZ", "CTZI", "CTZC", "RQUI"})
            db().exec(std::string("DELETE FROM ") + t);
        // Without this the second run would go on from 112 and number its orders from 113, and
        // every list holding NRO_OC would differ.
        host::defineConsecutive(db(), "OCP", "Ordenes de compra", 100, 8);
    };
    load();
    OrderGenerationOptions opt;
    opt.writes = OrderGenerationOptions::Writes::Direct;
    ASSERT_EQ(generate(opt).outcome, Outcome::Committed);
    auto direct = snapshot();
    reset();
    load();
    opt.writes = OrderGenerationOptions::Writes::Pipelined;
    ASSERT_EQ(generate(opt).outcome, Outcome::Committed);
    auto piped = snapshot();
    EXPECT_EQ(std::get<0>(direct).size(), 12u);   // 4 suppliers x 3 buyers
    EXPECT_EQ(std::get<0>(direct), std::get<0>(piped));
    EXPECT_EQ(std::get<1>(direct), std::get<1>(piped));
    EXPECT_EQ(std::get<2>(direct), std::get<2>(piped));
    EXPECT_EQ(std::get<3>(direct), std::get<3>(piped));
    EXPECT_EQ(std::get<4>(direct), std::get<4>(piped));
    EXPECT_EQ(std::get<1>(piped).size(), 48u);
}

TEST_P(OrderGenerationTest, concurrentRunsNeverOrderAnItemTwice)
{
    // Twenty quotations of three items over five suppliers: 60 items and 5 orders, however the two
    // runs share the work.
    for (int q = 1; q <= 20; ++q)
        addQuote({"Q" + std::to_string(q), "P" + std::to_string(q % 5)}, {{"0001"}, {"0002"}, {"0003"}});
    // Without numbering each new order asks the user: the first run waits
    // there, inside its transaction, while the second one starts.
    db().exec("DELETE FROM GCSP");
    // Each run gets its own session, trace and seams, as the two work at the same time in
    // different threads.
    auto s1 = openSession(*database_);
    auto s2 = openSession(*database_);
    const auto dir = std::filesystem::temp_directory_path();
    travo::TraceFile t1(dir / ("travo-rru-c1-" + std::to_string(::getpid()) + ".txt"));
    travo::TraceFile t2(dir / ("travo-rru-c2-" + std::to_string(::getpid()) + ".txt"));
    ui::ScriptedSeams m1, m2;
    OrderGenerationResult r1, r2;
    std::thread second;
    bool started = false;
    // Called from within the first run at its first warning. The flag lets only the first message
    // start the thread: assigning to a std::thread that is still joinable ends the program. The
    // sleep gives the second run time to reach the tables while the first still holds its
    // transaction.
    m1.onMessage = [&](const ui::ScriptedSeams::Message &) {
        if (started)
            return;
        started = true;
        second = std::thread([&] { r2 = generate({}, s2.get(), &t2, &m2, 4600001); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    r1 = generate({}, s1.get(), &t1, &m1, 4500001);
    // Checked before join(), which throws on a thread that was not started. r2 and m2 are read
    // only after the join, when the other thread has finished with them.
    ASSERT_TRUE(started);
    second.join();
    std::filesystem::remove(t1.name());
    std::filesystem::remove(t2.name());

    EXPECT_EQ(count("OCPI"), 60);
    // As many different items as order lines, so no item was ordered twice.
    EXPECT_EQ(count("(SELECT CNSCTZ, ITEM_CTZ FROM OCPI GROUP BY CNSCTZ, ITEM_CTZ) x"), 60);
    EXPECT_EQ(count("OCP"), 5);
    EXPECT_EQ(count("CTZI WHERE ADJUDICADO = '5'"), 60);
    // The first run ordered everything; the second found nothing, or stored
    // nothing and said so.
    EXPECT_TRUE(r1.committed());
    EXPECT_EQ(r1.orders, 5);
    if (r2.committed()) {
        EXPECT_EQ(r2.orders, 0);
    } else {
        EXPECT_TRUE(r2.outcome == Outcome::NotBegun || r2.outcome == Outcome::RolledBack);
        ASSERT_FALSE(m2.messages.empty());
        EXPECT_NE(m2.messages.back().text.find("No generadas Ordenes de Compra "), std::string::npos);
    }
}

// Stores fractions in each numeric column while the locale writes decimals with a comma. A number
// turned into SQL text by a function that follows the locale would lose its fraction or break the
// statement.
TEST_P(OrderGenerationTest, numbersAreStoredWhateverTheUsersLocale)
{
    testsupport::DecimalCommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << comma.why();
    Quote q{"Q1"};
    q.tasaMora = 1.8;
    q.porcDscto = 2.75;
    Item it{"0001"};
    it.precio = 814.46;
    it.qCotiz = 10.5;
    it.qOfrecida = 8.25;
    addQuote(q, {it});
    OrderGenerationResult r = generate();
    ASSERT_EQ(r.outcome, Outcome::Committed) << r.message;
    // Reads the value back without the locale: std::stod would stop at the point under a decimal
    // comma and make 814 of 814.46.
    auto num = [&](const std::string &sql) { return text::leadingNumber(value(sql)); };
    EXPECT_DOUBLE_EQ(num("SELECT PCIO_UNT FROM OCPI"), 814.46);
    EXPECT_DOUBLE_EQ(num("SELECT Q_OC FROM OCPI"), 10.5);
    EXPECT_DOUBLE_EQ(num("SELECT QT_OC FROM OCP"), 8.25);
    EXPECT_DOUBLE_EQ(num("SELECT TASA_MORA FROM OCP"), 1.8);
    EXPECT_DOUBLE_EQ(num("SELECT PORC_DSCTO FROM OCP"), 2.75);
}

// Enough orders for several blocks of numbers and enough quotations for
// several cost-line reads: the numbers follow on from the counter with none
// left over, and every quotation's cost line reaches the order of its items.
TEST_P(OrderGenerationTest, manyOrdersTakeConsecutiveNumbersAndEveryCostLine)
{
    constexpr int kQuotations = 1030, kSuppliers = 40;
    for (int q = 1; q <= kQuotations; ++q) {
        const std::string cnsctz = "Q" + std::to_string(q);
        addQuote({cnsctz, "P" + std::to_string(q % kSuppliers)}, {{"0001"}});
        // Every cost line gets a number of its own, 0001 to 1030, so none has to be renumbered
        // when quotations meet in one order. The trace must be empty at the end, and a renumbered
        // line would be written to it.
        char line[8];
        std::snprintf(line, sizeof line, "%04d", q);
        addCost(cnsctz, line, "IMP-" + cnsctz, q);
    }
    OrderGenerationResult r = generate();
    ASSERT_EQ(r.outcome, Outcome::Committed) << r.message;
    EXPECT_EQ(r.orders, kSuppliers);
    EXPECT_EQ(r.costLines, kQuotations);
    std::vector<std::vector<std::string>> expected;
    // Five zeros before a three-digit number make the eight digits, which holds for 101 to 140.
    // The counter must then stand at 140: a higher value would mean numbers taken and not used.
    for (int n = 101; n <= 100 + kSuppliers; ++n)
        expected.push_back({"00000" + std::to_string(n)});
    EXPECT_EQ(rows("SELECT NRO_OC FROM OCP ORDER BY NRO_OC"), expected);
    EXPECT_EQ(value("SELECT ULTIMO FROM GCSP WHERE PREFIJO = 'OCP'"), std::to_string(100 + kSuppliers));
    EXPECT_EQ(count("OCPC"), kQuotations);
    // Pairs each cost line with the order line of its own quotation: IMP-Q7 has to lie in the
    // order that holds the item of Q7. Each quotation has one item, so every cost line matches
    // once.
    EXPECT_EQ(count("OCPC, OCPI WHERE OCPC.CNSOCP = OCPI.CNSOCP AND OCPC.IMPUTACION = 'IMP-' || OCPI.CNSCTZ"),
              kQuotations);
    EXPECT_EQ(count("CTZ WHERE STATUS = '5'"), kQuotations);
    EXPECT_EQ(std::filesystem::file_size(tracePath), 0u) << "nothing traced";
}

// The counter's limit reached in the middle of a run: the orders past it
// are told one by one and numbered from the date and time, as when there is
// no numbering at all.
TEST_P(OrderGenerationTest, numberingLimitReachedMidRunIsToldPerOrder)
{
    // The counter stands at 100, so 101 to 105 can still be given: five of the eight orders get
    // them and the other three are told and numbered by the fallback.
    ASSERT_TRUE(db().exec("UPDATE GCSP SET HASTA = 105"));
    for (int q = 1; q <= 8; ++q)
        addQuote({"Q" + std::to_string(q), "P" + std::to_string(q)}, {{"0001"}});
    OrderGenerationResult r = generate();
    ASSERT_EQ(r.outcome, Outcome::Committed) << r.message;
    int told = 0;
    for (const auto &m : seams.messages)
        told += m.text == "Revise Consecutivos para Prefijo OCP";
    EXPECT_EQ(told, 3);
    // The comparison is of texts. A fallback number starts with the day number and not with zeros,
    // so it falls outside this range.
    EXPECT_EQ(count("OCP WHERE NRO_OC >= '00000101' AND NRO_OC <= '00000105'"), 5);
    EXPECT_EQ(count("(SELECT NRO_OC FROM OCP GROUP BY NRO_OC) x"), 8);
    EXPECT_EQ(value("SELECT ULTIMO FROM GCSP WHERE PREFIJO = 'OCP'"), "105");
}

// One item refused among hundreds of one order (its line number taken): one
// trace line, the driver's text in the cause, nothing stored; the same
// whether the items go one a statement or many.
TEST_P(OrderGenerationTest, anItemRefusedAmongManyIsTracedOnce)
{
    for (int q = 1; q <= 50; ++q)
        addQuote({"Q" + std::to_string(q)}, {{"0001"}, {"0002"}, {"0003"}, {"0004"}, {"0005"}});
    const std::string orderKey = "C1S10120261218" "4500001" "1";   // what the fixed clock gives
    ASSERT_TRUE(db().exec("INSERT INTO OCPI (CNSOCP, ITEM_OC) VALUES ('" + orderKey + "', '150')"));
    // Nothing is emptied between the passes: a refused run must leave the tables as they were, the
    // planted line included, and the second pass relies on it.
    for (auto writes : {OrderGenerationOptions::Writes::Direct, OrderGenerationOptions::Writes::Auto}) {
        SCOPED_TRACE(writes == OrderGenerationOptions::Writes::Direct ? "direct" : "auto");
        OrderGenerationOptions opt;
        opt.writes = writes;
        OrderGenerationResult r = generate(opt);
        EXPECT_EQ(r.outcome, Outcome::RolledBack);
        EXPECT_EQ(count("OCP"), 0);
        EXPECT_EQ(count("OCPI"), 1);
        EXPECT_EQ(count("CTZI WHERE ADJUDICADO = '4'"), 250);
        const std::string label = "ERROR AL INSERTAR ITEM ORDEN DE COMPRA (OCPI)";
        EXPECT_EQ(r.cause.rfind(label + " ", 0), 0u) << r.cause;
        EXPECT_GT(r.cause.size(), label.size() + 1) << "the driver's text";
        auto lines = traceLines();
        ASSERT_EQ(lines.size(), 3u);
        // The trace line is the bare label; the driver's text is found only in the cause, which is
        // checked above.
        EXPECT_EQ(lines[2], label);
        EXPECT_EQ(value("SELECT ULTIMO FROM GCSP WHERE PREFIJO = 'OCP'"), "100") << "numbers given back";
    }
}

// Company and site codes that fill the whole key (20 + 20 characters): the
// first order is stored under those 40 characters; an order that would
// take the same key (a second order, a later run) is refused and the run
// rolled back and told, instead of looking for a free key for ever. The
// key ends in a character that cannot bound a range of keys: the stored
// keys are looked up one by one.
TEST_P(OrderGenerationTest, codesFillingTheKeyStoreOneOrderAndRefuseASecond)
{
    // Twenty characters each, so company and site alone fill the 40 of the key. Warehouse, date,
    // time and counter no longer fit, and every order ends up with the same key whatever the
    // counter says.
    const std::string company = "C1234567890123456789", site = "S123456789012345678~";
    session->GLO.CIAUSR = company;
    session->GLO.IDSEDE = site;
    auto add = [&](const std::string &cnsctz, const std::string &supplier) {
        addQuote({cnsctz, supplier}, {{"0001"}});
        // The selection takes only quotations of the session's company, so the stored quotation is
        // moved to the long code. The values are bound as parameters and not written into the
        // text.
        ASSERT_TRUE(db().exec("UPDATE CTZ SET COMPANIA = ? WHERE CNSCTZ = ?", {company, cnsctz}));
    };
    add("Q1", "P1");
    OrderGenerationResult r = generate();
    ASSERT_EQ(r.outcome, Outcome::Committed) << r.message;
    EXPECT_EQ(value("SELECT CNSOCP FROM OCP"), company + site);

    // A later run in the same clock value, and a run of two orders: their
    // first line takes the key of a line already there.
    add("Q2", "P2");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "later run" : "two orders");
        // The first pass meets the order committed above. The second empties the order tables and
        // awards both quotations again, so that the clash comes from two orders of the same run.
        if (run == 1) {
            db().exec("DELETE FROM OCP");
            db().exec("DELETE FROM OCPI");
            db().exec("UPDATE CTZ SET STATUS = '4'");
            db().exec("UPDATE CTZI SET ADJUDICADO = '4'");
        }
        r = generate();
        EXPECT_EQ(r.outcome, Outcome::RolledBack);
        // The result counts the orders the run had reached before it failed, although the rollback
        // stored none of them.
        EXPECT_EQ(r.orders, run == 0 ? 1 : 2);
        EXPECT_EQ(r.cause.rfind("ERROR AL INSERTAR ITEM ORDEN DE COMPRA (OCPI) ", 0), 0u) << r.cause;
        EXPECT_EQ(count("OCP"), run == 0 ? 1 : 0);
        auto lines = traceLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "ERROR AL INSERTAR ITEM ORDEN DE COMPRA (OCPI)"), lines.end());
    }
}

// Tests written with TEST_P run only once their suite is instantiated; this gives them the
// databases to run against.
TRAVO_INSTANTIATE_DB_TESTS(OrderGenerationTest);

} // namespace
