// The quotation request report, its launcher's marking and the format
// libraries, on both engines.

#include "host/dictionary/Records.h"
#include "support/ShortTempDir.h"
#include "host/session/Session.h"
#include "platform/report/OutputFile.h"
#include "platform/report/Progress.h"
#include "platform/text/Picture.h"
#include "platform/text/Text.h"
#include "platform/ui/ScriptedSeams.h"
#include "support/PrinterQueue.h"
#include "support/QuoteRows.h"
#include "support/SessionTest.h"
#include "travo/frame/Module.h"
#include "travo/printing/FormatLibrary.h"
#include "travo/printing/RequestLauncher.h"
#include "travo/printing/RequestPrint.h"
#include "host/output/Outbox.h"
#include "travo/printing/RequestReport.h"
#include "travo/printing/rptCTZ.h"
#include "support/OpenSecurity.h"
#include "support/AnswerBeside.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

using namespace travo;

namespace {

// Seed for one quotation header, filled by position: key, number, status, supplier, company,
// warehouse. The "01" defaults match the company and warehouse in the report's statements, so a
// quotation that leaves them out can be selected. {"Q4", "00000004", "", "P1", "01", "02"} differs
// only in its warehouse.
struct Quote {
    std::string cns, nro, status, supplier = "P1";
    std::string company = "01", warehouse = "01";
};

// One band as the report sent it, with its own copy of the values, so a test can check band order
// and contents after the run has ended.
struct Line {
    std::string band;
    report::Values values;
};

// Fixture that runs the report and its launcher against a test database. User dialogs go through
// the scripted seams: a test queues device answers beforehand, then reads the recorded messages,
// stops and previews.
class RequestPrintingTest : public testsupport::SessionTest {
protected:
    // The base set-up comes first because the session used below belongs to it. A skip or fatal
    // failure there only returns from that function, so it has to be tested here before the module
    // and the variable are touched. The logo variable is a precondition of printing: with the VSV
    // table empty the report ends as NoPass.
    void SetUp() override
    {
        SessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        module.setSeams(&seams);
        addVariable("Rpt:Logo", "logo.png");
    }

    // Inserts a row and doesn't replace an earlier one of the same name, so a test that changes a
    // variable deletes it first. The counter gives each row a new CNSVSV. ASSERT_TRUE needs a void
    // function and leaves only this helper, so the calling test goes on after a failure.
    void addVariable(const std::string &name, const std::string &value)
    {
        host::VSVRecord &v = session().rec.VSV;
        v.clear();
        v.IDVARIABLE = name;
        v.DATO = value;
        v.DATO_DF = value;
        v.TP_VARIABLE = "Alfanumerica";
        v.CNSVSV = ++variables;
        ASSERT_TRUE(session().Access.VSV.insert()) << session().Access.VSV.error().message;
    }
    void addQuote(const Quote &q)
    {
        // Supplier comes before status here, the reverse of Quote's own order. Both are strings,
        // so exchanging them would still compile and would store the status as the supplier.
        testsupport::insertQuote(session(), {q.cns, q.nro, q.supplier, q.status, q.company, q.warehouse});
    }
    // The other item texts are derived from the item number: "0001" gives article "ART0001" and
    // description "Articulo 0001", which the export line test looks for. The one quantity fills
    // both quantity fields, and the price goes in through the callback, as PCIO_UNT_OFR.
    void addItem(const std::string &cns, const std::string &item, double quantity = 1, double price = 0,
                 const std::string &flag = "")
    {
        testsupport::insertItem(session(),
                                {cns, item, "ART" + item, "Articulo " + item, "UND", quantity, quantity, flag},
                                [&](host::CTZIRecord &i) { i.PCIO_UNT_OFR = price; });
    }
    // Reads the stored header back by its key, so tests see what reached the table. It overwrites
    // the session's shared CTZ record. A failed fetch is recorded as a failure without stopping
    // the test, and clipping turns a blank-padded status into "".
    std::string status(const std::string &cns)
    {
        session().rec.CTZ.clear();
        session().rec.CTZ.CNSCTZ = cns;
        EXPECT_TRUE(session().Access.CTZ.fetch("CTZLLAVE0"));
        return session().rec.CTZ.STATUS.clipped();
    }
    // Same reading for one item, whose key has two parts: quotation and item number. It clears and
    // refills the shared CTZI record, so anything a test left there is lost.
    std::string flag(const std::string &cns, const std::string &item)
    {
        session().rec.CTZI.clear();
        session().rec.CTZI.CNSCTZ = cns;
        session().rec.CTZI.ITEM_CTZ = item;
        EXPECT_TRUE(session().Access.CTZI.fetch("CTZILLAVE"));
        return session().rec.CTZI.ADJUDICADO.clipped();
    }
    // Lists the quotations the report queued for marking, in queue order. It tells something only
    // between runReport and the launcher's accept, since accept leaves the queue empty.
    std::vector<std::string> handedBack()
    {
        std::vector<std::string> keys;
        for (const host::QTXRow &r : session().GLO.QTX)
            keys.push_back(r.CNSCTZ.clipped());
        return keys;
    }
    // Runs the report alone: it fills the QTX queue but marks nothing, so a test can run it
    // repeatedly over the same blank quotations. Both collectors are optional, and the export sink
    // is set only when lines are wanted.
    RequestResult runReport(bool reprint, std::vector<Line> *bands = nullptr, std::vector<std::string> *lines = nullptr)
    {
        RequestReport report(session(), seams, reprint);
        if (lines)
            report.setExportSink([lines](const std::string &l) { lines->push_back(l); });
        return report.run([&](const std::string &band, const report::Values &v) {
            if (bands)
                bands->push_back({band, v});
        });
    }
    // The launcher's "Aceptar" through the module's report, without output.
    LaunchResult acceptWithReport(bool reprint)
    {
        RequestLauncher launcher(session(), module);
        // The mode is set before the filter is built because the filter depends on it: a first
        // printing carries a status condition, a reprint has none.
        launcher.setPrintMode(reprint);
        launcher.buildFilter(false);
        // The callback's answer becomes the launcher's printed result. The report inside it fills
        // the QTX queue, from which the launcher then marks.
        return launcher.accept("", [&] { return runReport(reprint).printed(); });
    }
    // Builds one criterion row with an inclusive range: DESDE is the lower bound and HASTA the
    // upper. A CNS of 0 makes the row unused, and the report then leaves it out of its conditions.
    host::QCLRow criterion(int cns, const std::string &campo, const std::string &from, const std::string &to)
    {
        host::QCLRow r;
        r.CNS = cns;
        r.CAMPO = campo;
        r.DESDE = from;
        r.HASTA = to;
        return r;
    }

    // Declared before the module, which is given its address in SetUp. Members are destroyed in
    // reverse order, so the seams outlive the module.
    ui::ScriptedSeams seams;
    Module module{""};   // no INI file: nothing in the current folder
    int variables = 0;
};

// Compares the SQL character by character, double spaces included, so a change of spacing alone
// fails here. No rows are needed because only the statement builders are called. A first printing
// asks for a blank status, a reprint for '1' or above.
TEST_P(RequestPrintingTest, statementsAreBuiltAsTheReportSendsThem)
{
    RequestReport first(session(), seams, false);
    EXPECT_EQ(first.countStatement(),
              " SELECT COUNT(*)  FROM CTZ  WHERE  CTZ.COMPANIA =  '01' AND  CTZ.BODEGA   =  '01' AND CTZ.STATUS   = ''");
    EXPECT_EQ(first.quotationsStatement(), " SELECT *  FROM CTZ  WHERE  CTZ.COMPANIA =  '01' AND  CTZ.BODEGA   =  '01' "
                                           "AND CTZ.STATUS   = '' ORDER BY CTZ.COMPANIA");
    EXPECT_EQ(first.itemsStatement("Q1"), "SELECT * FROM CTZI  WHERE  CTZI.CNSCTZ =  'Q1' ORDER BY CTZI.CNSCTZ");
    EXPECT_EQ(first.requisitionStatement("R1"), "SELECT * FROM RQU  WHERE  RQU.CNSRQU =  'R1' ORDER BY RQU.CNSRQU");
    EXPECT_EQ(first.costStatement("Q1"), "SELECT * FROM CTZC  WHERE  CTZC.CNSCTZ =  'Q1' ORDER BY CTZC.CNSCTZ");

    // Two used rows: two pairs of conditions, the upper bound first; an
    // unused row adds nothing.
    session().GLO.QCL = {criterion(1, "CTZ.IDTERCERO", "P1", "P5"), criterion(0, "CTZ.VIA", "A", "Z"),
                         criterion(2, "CTZ.COMPRADOR", "AM", "JC")};
    RequestReport reprint(session(), seams, true);
    EXPECT_EQ(reprint.countStatement(),
              " SELECT COUNT(*)  FROM CTZ  WHERE  CTZ.COMPANIA =  '01' AND  CTZ.BODEGA   =  '01' AND CTZ.STATUS   >= '1'"
              " AND CTZ.IDTERCERO <= 'P5' AND CTZ.IDTERCERO >= 'P1' AND CTZ.COMPRADOR <= 'JC' AND CTZ.COMPRADOR >= 'AM'");
}

// Two blank quotations that differ in supplier. The range P1 to P5 is compared as text, so P7
// falls outside it and only Q1 is handed back for marking.
TEST_P(RequestPrintingTest, criteriaNarrowTheQuotationsPrinted)
{
    addQuote({"Q1", "00000001", "", "P1"});
    addItem("Q1", "0001");
    addQuote({"Q2", "00000002", "", "P7"});
    addItem("Q2", "0001");
    session().GLO.QCL = {criterion(1, "CTZ.IDTERCERO", "P1", "P5")};
    RequestResult r = runReport(false);
    EXPECT_TRUE(r.printed());
    EXPECT_EQ(handedBack(), std::vector<std::string>{"Q1"});
}

// Goes through the whole cycle: the report alone, then the launcher with marking, then a second
// attempt that finds nothing. Q3 is left out by its status and Q4 by its warehouse.
TEST_P(RequestPrintingTest, firstPrintingTakesBlankStatusAndMarksQuotationsAndItems)
{
    addQuote({"Q1", "00000001", ""});
    addItem("Q1", "0001");
    addItem("Q1", "0002");
    addQuote({"Q2", "00000002", ""});
    addItem("Q2", "0001");
    addQuote({"Q3", "00000003", "1"});
    addItem("Q3", "0001", 1, 0, "1");
    addQuote({"Q4", "00000004", "", "P1", "01", "02"});   // another warehouse
    addItem("Q4", "0001");

    std::vector<Line> bands;
    RequestResult r = runReport(false, &bands);
    EXPECT_TRUE(r.printed());
    EXPECT_EQ(r.quotations, 2);
    EXPECT_EQ(handedBack(), (std::vector<std::string>{"Q1", "Q2"}));
    std::vector<std::string> kinds;
    for (const Line &l : bands)
        kinds.push_back(l.band + ":" + l.values.text("CTZ:CNSCTZ"));
    // One item band per item, then one total band closing each quotation. Q1 has two items, giving
    // item, item, total; Q2 has one, giving item, total. The total band carries no quotation key,
    // hence the bare "total:".
    EXPECT_EQ(kinds, (std::vector<std::string>{"item:Q1", "item:Q1", "total:", "item:Q2", "total:"}));

    LaunchResult launched = acceptWithReport(false);
    EXPECT_TRUE(launched.printed);
    // The count is of quotations, not items: Q1 and Q2 hold three items between them and still
    // count as 2.
    EXPECT_EQ(launched.marked, 2);
    EXPECT_TRUE(session().GLO.QTX.empty());
    EXPECT_EQ(status("Q1"), "1");
    EXPECT_EQ(status("Q2"), "1");
    EXPECT_EQ(flag("Q1", "0001"), "1");
    EXPECT_EQ(flag("Q1", "0002"), "1");
    EXPECT_EQ(flag("Q2", "0001"), "1");
    EXPECT_EQ(status("Q4"), "");

    // Printed once, they are no longer blank: nothing left to print.
    seams.clearRecord();
    // Both quotations now have status "1", so the blank-status condition selects none of them. The
    // user is told once, and the launcher reports nothing printed.
    EXPECT_FALSE(acceptWithReport(false).printed);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "No hay Registros disponibles para Imprimir");
    EXPECT_EQ(seams.messages[0].caption, "Revise");
}

// Printing and marking cover different sets in a reprint. Status "1" and "2" both satisfy the >=
// '1' condition, so two quotations are printed, but only Q1 is handed back. Q2 keeps its "2" in
// header and item, so an answer isn't put back to merely requested.
TEST_P(RequestPrintingTest, reprintMarksStatusOneAgainAndLeavesAnsweredQuotationsAlone)
{
    addQuote({"Q1", "00000001", "1"});
    addItem("Q1", "0001", 1, 0, "");
    addQuote({"Q2", "00000002", "2"});
    addItem("Q2", "0001", 1, 5, "2");
    addQuote({"Q3", "00000003", ""});   // not printed yet: not a reprint
    addItem("Q3", "0001");

    RequestResult r = runReport(true);
    EXPECT_EQ(r.quotations, 2);
    EXPECT_EQ(handedBack(), std::vector<std::string>{"Q1"});

    LaunchResult launched = acceptWithReport(true);
    EXPECT_EQ(launched.marked, 1);
    EXPECT_EQ(status("Q1"), "1");
    EXPECT_EQ(flag("Q1", "0001"), "1");
    EXPECT_EQ(status("Q2"), "2");
    EXPECT_EQ(flag("Q2", "0001"), "2");
    EXPECT_EQ(status("Q3"), "");
}

// Only a marking that was stored and changed something counts: a reprint of
// a quotation already marked counts nothing, a refused write counts as not
// marked.
TEST_P(RequestPrintingTest, launcherCountsOnlyMarkingsStoredAndChanged)
{
    addQuote({"Q1", "00000001", "1"});
    addItem("Q1", "0001", 1, 0, "1");   // marked before: nothing changes
    addQuote({"Q2", "00000002", "1"});
    addItem("Q2", "0001", 1, 0, "");    // its item is marked again
    LaunchResult reprinted = acceptWithReport(true);
    // Both quotations are reprinted, but only Q2 had an item to change. Q1 was fully marked
    // already and enters neither count, which is why marked is 1 and unmarked 0 rather than the
    // two adding up to 2.
    EXPECT_EQ(reprinted.marked, 1);
    EXPECT_EQ(reprinted.unmarked, 0);
    EXPECT_EQ(flag("Q2", "0001"), "1");

    addQuote({"Q3", "00000003", ""});
    addItem("Q3", "0001");
    db::Connection &db = session().db();
    // The engines refuse a write differently: SQLite raises inside the trigger body, while
    // PostgreSQL needs a separate trigger function. Either way the update of CTZ fails although
    // reading still works, so the report prints and only the marking is refused.
    if (db.engine() == db::Engine::Sqlite) {
        ASSERT_TRUE(db.exec("CREATE TRIGGER FAIL_CTZ BEFORE UPDATE ON CTZ BEGIN SELECT RAISE(ABORT, 'solo lectura'); END"))
            << db.error().message;
    } else {
        ASSERT_TRUE(db.exec("CREATE OR REPLACE FUNCTION FAIL_ROW() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$ BEGIN RAISE EXCEPTION 'solo lectura'; END $$"))
            << db.error().message;
        ASSERT_TRUE(db.exec("CREATE TRIGGER FAIL_CTZ BEFORE UPDATE ON CTZ FOR EACH ROW EXECUTE FUNCTION FAIL_ROW()"))
            << db.error().message;
    }
    // A first printing selects only Q3, the one blank header, so the refused write gives marked 0
    // and unmarked 1. The print itself still counts as done, and the queue is emptied even though
    // nothing was stored.
    LaunchResult refused = acceptWithReport(false);
    EXPECT_TRUE(refused.printed);
    EXPECT_EQ(refused.marked, 0);
    EXPECT_EQ(refused.unmarked, 1);
    EXPECT_TRUE(session().GLO.QTX.empty());
    EXPECT_EQ(status("Q3"), "");
    // PostgreSQL names the table when a trigger is dropped, SQLite does not accept it.
    ASSERT_TRUE(db.exec(db.engine() == db::Engine::Sqlite ? "DROP TRIGGER FAIL_CTZ" : "DROP TRIGGER FAIL_CTZ ON CTZ"));
}

// A trigger refusing the update of one quotation's header (or of its
// items), dropped when the test ends however it ends.
class RefusedUpdate {
public:
    // Creates the trigger at once. A failure doesn't throw but is kept for ok(), which the test
    // must check before relying on the refusal. The table name becomes part of the trigger name,
    // so CTZ gives REFUSE_CTZ.
    RefusedUpdate(db::Connection &db, const std::string &table, const std::string &cnsctz) : db_(db), table_(table)
    {
        // TRIM lets the key match where the column is padded with blanks. With "Q2" the condition
        // is TRIM(OLD.CNSCTZ) = 'Q2', so updates of other quotations pass.
        const std::string when = "TRIM(OLD.CNSCTZ) = '" + cnsctz + "'";
        if (db.engine() == db::Engine::Sqlite) {
            ok_ = db.exec("CREATE TRIGGER REFUSE_" + table + " BEFORE UPDATE ON " + table + " WHEN " + when +
                          " BEGIN SELECT RAISE(ABORT, 'rechazado'); END");
        } else {
            // The function has to exist before a trigger can name it, so the second statement runs
            // only if the first succeeded. OR REPLACE lets a later object reuse the function,
            // which the destructor leaves in place.
            ok_ = db.exec("CREATE OR REPLACE FUNCTION REFUSE_ROW() RETURNS trigger LANGUAGE plpgsql AS "
                          "$$ BEGIN RAISE EXCEPTION 'rechazado'; END $$") &&
                  db.exec("CREATE TRIGGER REFUSE_" + table + " BEFORE UPDATE ON " + table + " FOR EACH ROW WHEN (" +
                          when + ") EXECUTE FUNCTION REFUSE_ROW()");
        }
    }
    // IF EXISTS keeps this harmless when the constructor didn't manage to create the trigger. The
    // result is ignored because a destructor has no one to report it to.
    ~RefusedUpdate()
    {
        db_.exec(db_.engine() == db::Engine::Sqlite ? "DROP TRIGGER IF EXISTS REFUSE_" + table_
                                                    : "DROP TRIGGER IF EXISTS REFUSE_" + table_ + " ON " + table_);
    }
    bool ok() const { return ok_; }

private:
    // Held by reference for the drop in the destructor, so the connection has to outlive this
    // object.
    db::Connection &db_;
    std::string table_;
    bool ok_ = false;
};

// The marking stores every quotation or none: a write refused part way
// (as a run killed part way) leaves no quotation marked, none half-marked
// (items "1" under a blank header), so a new print sends them all again.
TEST_P(RequestPrintingTest, markingStoresAllQuotationsOrNone)
{
    // Runs the same case twice, with the refusal on the header and then on the items, since the
    // marking writes to both tables and either write may be the one that fails.
    for (const char *table : {"CTZ", "CTZI"}) {
        SCOPED_TRACE(table);
        // Each round starts from empty tables; otherwise the second would insert the same keys as
        // the first.
        ASSERT_TRUE(session().db().exec("DELETE FROM CTZI"));
        ASSERT_TRUE(session().db().exec("DELETE FROM CTZ"));
        for (const char *q : {"Q1", "Q2", "Q3"}) {
            // The digit of the key ends the number: "Q2" appends '2' to "0000000" and gives
            // "00000002".
            addQuote({q, std::string("0000000") + q[1], ""});
            addItem(q, "0001");
            addItem(q, "0002");
        }
        // Q2 is the middle one of three, so there are quotations on both sides of the refused one
        // to check. The object lives in the loop body, so its trigger is gone before the next
        // round creates its own.
        RefusedUpdate refused(session().db(), table, "Q2");
        ASSERT_TRUE(refused.ok()) << session().db().error().message;
        LaunchResult r = acceptWithReport(false);
        EXPECT_TRUE(r.printed);
        EXPECT_EQ(r.marked, 0);
        // One refused quotation makes all three count as unmarked, Q1 and Q3 included, because the
        // marking is stored as a whole. The loop below confirms it in headers and items.
        EXPECT_EQ(r.unmarked, 3);
        EXPECT_TRUE(session().GLO.QTX.empty());
        for (const char *q : {"Q1", "Q2", "Q3"}) {
            EXPECT_EQ(status(q), "") << q;
            EXPECT_EQ(flag(q, "0001"), "") << q;
            EXPECT_EQ(flag(q, "0002"), "") << q;
        }
    }
}

// Beside an answer that holds its quotation's row and then writes one of
// its items, the marking of that quotation waits for the answer instead of
// deadlocking with it: both are stored whole, the answer's offer kept.
TEST_P(RequestPrintingTest, markingBesideAnAnswerOfTheQuotationWaitsForIt)
{
    // The test needs one session to wait for a row locked by another, which is checked on
    // PostgreSQL only.
    if (!isPostgres())
        GTEST_SKIP() << "row locks between sessions";
    addQuote({"Q1", "00000001", ""});
    addItem("Q1", "0001");
    addItem("Q1", "0002");
    addQuote({"Q2", "00000002", ""});
    addItem("Q2", "0001");
    // The answer works over two connections of its own, apart from the session's, so its lock
    // really stands against the marking.
    testsupport::AnswerBeside answer(connect(), connect());
    ASSERT_TRUE(answer.hold("Q1"));
    // Has to be arranged before accept is called, because accept then waits for the held row in
    // this thread and the test can't act in the meantime.
    answer.writeWhenWaitedFor("UPDATE CTZI SET Q_OFRECIDA = 5 WHERE TRIM(CNSCTZ) = 'Q1' AND TRIM(ITEM_CTZ) = '0001'");
    LaunchResult r = acceptWithReport(false);
    // The answer is brought to its end before its result and the stored rows are read.
    answer.finish();
    EXPECT_TRUE(answer.stored()) << answer.error().message;
    EXPECT_TRUE(seams.messages.empty()) << seams.messages.front().text;
    // Q2 was never locked, but it belongs to the same marking, so both are counted once the wait
    // is over.
    EXPECT_EQ(r.marked, 2);
    EXPECT_EQ(r.unmarked, 0);
    for (const char *q : {"Q1", "Q2"})
        EXPECT_EQ(status(q), "1") << q;
    EXPECT_EQ(flag("Q1", "0001"), "1");
    EXPECT_EQ(flag("Q1", "0002"), "1");
    EXPECT_EQ(flag("Q2", "0001"), "1");
    // The marking and the answer both changed item 0001: one its flag, the other its offered
    // quantity. Finding 5 here as well as flag "1" shows that the marking didn't write back an
    // older copy of the row.
    session().rec.CTZI.clear();
    session().rec.CTZI.CNSCTZ = "Q1";
    session().rec.CTZI.ITEM_CTZ = "0001";
    ASSERT_TRUE(session().Access.CTZI.fetch("CTZILLAVE"));
    EXPECT_EQ(session().rec.CTZI.Q_OFRECIDA, 5);
}

// An answer that keeps its quotation's row past the marking's wait: the
// marking is told the quotations are in use and marks none of them.
TEST_P(RequestPrintingTest, markingBesideAnAnswerThatKeepsItsRowIsToldBusy)
{
    if (!isPostgres())
        GTEST_SKIP() << "row locks between sessions";
    addQuote({"Q1", "00000001", ""});
    addItem("Q1", "0001");
    addQuote({"Q2", "00000002", ""});
    addItem("Q2", "0001");
    testsupport::AnswerBeside answer(connect(), connect());
    // Only Q2 is held, and this time nothing makes the answer let go. Q1 is free, yet it must stay
    // blank too, since the marking is stored for both or for neither.
    ASSERT_TRUE(answer.hold("Q2"));
    LaunchResult r = acceptWithReport(false);
    // The report had already printed when the marking met the held row, so the launcher says
    // printed while both quotations count as unmarked.
    EXPECT_TRUE(r.printed);
    EXPECT_EQ(r.marked, 0);
    EXPECT_EQ(r.unmarked, 2);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_NE(seams.messages[0].text.find("en uso por otro proceso"), std::string::npos) << seams.messages[0].text;
    for (const char *q : {"Q1", "Q2"}) {
        EXPECT_EQ(status(q), "") << q;
        EXPECT_EQ(flag(q, "0001"), "") << q;
    }
}

// An output that cannot be written whole (a full disk) marks nothing: the
// print fails with the cause, and no file is named.
TEST_P(RequestPrintingTest, outputThatCannotBeWrittenMarksNothing)
{
    addQuote({"Q1", "00000001", ""});
    addItem("Q1", "0001");
    testsupport::ShortTempDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string pdf = dir.filePath("solicitud.pdf").toStdString();
    // Makes writing fail for this one path only and stays in force until the end of the test, so
    // it covers the whole print.
    report::OutputFile::FailWrites full([&](const std::string &file) { return file == pdf; });
    ui::DeviceChoice disco;
    disco.destination = "Disco";
    disco.path = pdf;
    seams.deviceAnswers.push_back(disco);

    RequestLauncher launcher(session(), module);
    launcher.setPrintMode(false);
    launcher.buildFilter(false);
    // Kept outside the callback because the launcher passes on only a bool, and the test also
    // needs the failure flag and the file name.
    RequestPrintResult printed;
    LaunchResult r = launcher.accept("", [&] {
        RequestPrint print(session(), module);
        printed = print.run();
        return printed.request.printed();
    });
    EXPECT_FALSE(r.printed);
    EXPECT_EQ(r.marked, 0);
    EXPECT_TRUE(printed.outputFailed);
    EXPECT_EQ(printed.pdfFile, "");
    EXPECT_EQ(status("Q1"), "");
    EXPECT_EQ(flag("Q1", "0001"), "");
    // Hidden files are included in the listing, so a partial or temporary file left beside the
    // target would be noticed as well.
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    ASSERT_FALSE(seams.messages.empty());
    // rfind with position 0 tests for a prefix: the message must begin with this text and the
    // path, and whatever cause follows may vary.
    EXPECT_EQ(seams.messages.back().text.rfind("No se pudo escribir el archivo " + pdf, 0), 0u)
        << seams.messages.back().text;
}

// The rounding variable is created as the host lists it: flag 1, its
// description, type and default.
TEST_P(RequestPrintingTest, roundingVariableIsCreatedWithItsFlag)
{
    // Removed first so that the report itself has to create it. The run's result is ignored
    // because only the row it leaves behind matters.
    ASSERT_TRUE(session().db().exec("DELETE FROM VSV WHERE IDVARIABLE = 'TRAVO:REDONDEO'"));
    addQuote({"Q1", "00000001", ""});
    addItem("Q1", "0001", 1, 10.40);
    runReport(false);
    auto c = session().db().query("SELECT CHG, DESCRIPCION, TP_VARIABLE, DATO FROM VSV WHERE IDVARIABLE = "
                                  "'TRAVO:REDONDEO'");
    ASSERT_TRUE(c && c->next()) << session().db().error().message;
    EXPECT_EQ(c->integer(0), 1);
    EXPECT_EQ(text::clip(c->text(1)), "Redondear los valores de la Cotización (1|0)");
    EXPECT_EQ(text::clip(c->text(2)), "Alfanumerica");
    EXPECT_EQ(text::clip(c->text(3)), "1");
}

// The items add up to 10.40 + 5.30 = 15.70. With the variable at "1" the total becomes 16, with
// "0" it stays 15.70. The second pass finds the same quotation because running the report alone
// doesn't mark it.
TEST_P(RequestPrintingTest, totalIsRoundedOnlyWhenTheVariableSaysSo)
{
    addQuote({"Q1", "00000001", ""});
    addItem("Q1", "0001", 1, 10.40);
    addItem("Q1", "0002", 1, 5.30);
    const std::map<std::string, double> expected = {{"1", 16.0}, {"0", 15.70}};
    for (const auto &[value, total] : expected) {
        ASSERT_TRUE(session().db().exec("DELETE FROM VSV WHERE IDVARIABLE = 'TRAVO:REDONDEO'"));
        addVariable("TRAVO:REDONDEO", value);
        std::vector<Line> bands;
        std::vector<std::string> lines;
        runReport(false, &bands, &lines);
        // Two items and one total make three bands. The export has four lines because a heading
        // line comes first, so the total is at index 2 in the bands and index 3 in the lines.
        ASSERT_EQ(bands.size(), 3u);
        // The item's own amount stays 10.40 under both settings: only the total is rounded. The -1
        // turns a missing value into a failed comparison instead of reading through a null
        // pointer.
        EXPECT_DOUBLE_EQ(bands[0].values.find("LOC:PCIOTOTAL") ? std::get<double>(*bands[0].values.find("LOC:PCIOTOTAL")) : -1, 10.40);
        EXPECT_NEAR(std::get<double>(*bands[2].values.find("LOC:TOTAL")), total, 1e-9) << "REDONDEO " << value;
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], RequestReport::exportHeaderLine());
        EXPECT_EQ(text::clip(lines[3]), text::clip(text::format(total, "@n15.2")));
        EXPECT_NE(lines[1].find("0001|ART0001|Articulo 0001|"), std::string::npos) << lines[1];
    }
}

// A header without items still meets the selection, but it sends no band and isn't queued, so it
// can't be marked as requested.
TEST_P(RequestPrintingTest, quotationWithoutItemsPrintsNothingAndIsNotHandedBack)
{
    addQuote({"Q1", "00000001", ""});
    addQuote({"Q2", "00000002", ""});
    addItem("Q2", "0001");
    std::vector<Line> bands;
    runReport(false, &bands);
    for (const Line &l : bands)
        EXPECT_NE(l.values.text("CTZ:CNSCTZ"), "Q1");
    EXPECT_EQ(handedBack(), std::vector<std::string>{"Q2"});

    // Alone, it is not a print at all.
    ASSERT_TRUE(session().db().exec("DELETE FROM CTZI"));
    bands.clear();
    seams.clearRecord();
    // With the items gone neither quotation has anything to print. The outcome is the same as when
    // no quotation is selected: not printed, an empty queue and the one message.
    EXPECT_FALSE(runReport(false, &bands).printed());
    EXPECT_TRUE(bands.empty());
    EXPECT_TRUE(session().GLO.QTX.empty());
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "No hay Registros disponibles para Imprimir");
}

// Emptying VSV takes away the logo variable that SetUp added. The quotation is printable
// otherwise, so NoPass comes from the missing variable alone, and unlike the case without records
// the user is told nothing.
TEST_P(RequestPrintingTest, noLogoVariableMeansNoPassAndNoMessage)
{
    ASSERT_TRUE(session().db().exec("DELETE FROM VSV"));
    addQuote({"Q1", "00000001", ""});
    addItem("Q1", "0001");
    std::vector<Line> bands;
    EXPECT_EQ(runReport(false, &bands).outcome, RequestResult::Outcome::NoPass);
    EXPECT_TRUE(bands.empty());
    EXPECT_TRUE(seams.messages.empty());
}

// A criterion's column name goes into the statement as it stands, so an unknown column makes the
// database refuse the count. The report then ends as Failed, with a recorded stop instead of an
// ordinary message.
TEST_P(RequestPrintingTest, refusedCountStopsWithWdumAndTheStatement)
{
    addQuote({"Q1", "00000001", ""});
    addItem("Q1", "0001");
    session().GLO.QCL = {criterion(1, "CTZ.NO_SUCH_COLUMN", "A", "B")};
    // Built only to obtain the count statement under the same criteria; runReport below uses a
    // report of its own.
    RequestReport report(session(), seams, false);
    const std::string count = report.countStatement();
    EXPECT_EQ(runReport(false).outcome, RequestResult::Outcome::Failed);
    ASSERT_EQ(seams.stops.size(), 1u);
    EXPECT_NE(seams.stops[0].find(" WDUM " + count + " "), std::string::npos) << seams.stops[0];
    EXPECT_EQ(seams.clipboardText, count);
    EXPECT_TRUE(session().GLO.QTX.empty());
}

// Progress that cancels at the first step: step returns false, and cancelled() answers true from
// then on. Before any step it still says false, so the print does get started.
class CancellingProgress : public report::Progress {
public:
    bool step(long, long) override { cancelled_ = true; return false; }
    void setText(const std::string &, const std::string &) override {}
    bool cancelled() const override { return cancelled_; }
    bool cancelled_ = false;
};

// One quotation goes through three attempts with the same launcher: cancelled while printing,
// cancelled in the device dialog, then completed. Only the last may mark it, which also shows that
// a cancelled attempt leaves the quotation ready to print.
TEST_P(RequestPrintingTest, cancelledPrintMarksNothing)
{
    addQuote({"Q1", "00000001", ""});
    addItem("Q1", "0001");
    testsupport::ShortTempDir dir;
    const std::string pdf = dir.filePath("req.pdf").toStdString();

    // Cancelled while printing.
    seams.deviceAnswers.push_back({"Disco", pdf, "", 1});
    CancellingProgress cancel;
    RequestLauncher launcher(session(), module);
    launcher.setPrintMode(false);
    LaunchResult r = launcher.accept("", [&] {
        RequestPrint print(session(), module);
        print.setProgress(&cancel);
        return print.run().request.printed();
    });
    EXPECT_FALSE(r.printed);
    EXPECT_EQ(r.marked, 0);
    EXPECT_EQ(status("Q1"), "");
    EXPECT_EQ(flag("Q1", "0001"), "");
    // The path had been chosen before the cancel, so this checks that no PDF stays behind under
    // that name.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));

    // The device dialog cancelled.
    r = launcher.accept("", [&] { return RequestPrint(session(), module).run().request.printed(); });
    EXPECT_EQ(r.marked, 0);
    EXPECT_EQ(status("Q1"), "");

    // Printed to the PDF: marked.
    seams.deviceAnswers.push_back({"Disco", pdf, "", 1});
    // The queued answer lets the device dialog go through this time, and without the cancelling
    // progress the PDF is written and the marking follows.
    r = launcher.accept("", [&] { return RequestPrint(session(), module).run().request.printed(); });
    EXPECT_TRUE(r.printed);
    EXPECT_EQ(r.marked, 1);
    EXPECT_EQ(status("Q1"), "1");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(pdf)));
}

// The device "Email": each request a message of its own to its supplier,
// kept in the outbox without a server; a supplier without an address is
// named and its quotation is neither handed back nor marked.
TEST_P(RequestPrintingTest, emailDeviceMailsEachRequestToItsSupplier)
{
    // Three suppliers, one for each case: a single address, two addresses separated by a
    // semicolon, and none.
    for (const auto &[code, name, address] : {std::tuple{"P1", "Uno S.A.", "ventas@uno.test"},
                                              std::tuple{"P2", "Dos Ltda.", "compras@dos.test; otra@dos.test"},
                                              std::tuple{"P3", "Tres S.A.S.", ""}}) {
        host::PRORecord &p = session().rec.PRO;
        p.clear();
        p.IDTERCERO = code;
        p.RAZONSOCIAL = name;
        p.E_MAIL = address;
        ASSERT_TRUE(session().Access.PRO.insert()) << session().Access.PRO.error().message;
    }
    addQuote({"Q1", "00000001", "", "P1"});
    addQuote({"Q2", "00000002", "", "P2"});
    addQuote({"Q3", "00000003", "", "P3"});
    for (const char *q : {"Q1", "Q2", "Q3"})
        addItem(q, "0001");
    testsupport::ShortTempDir dir;
    // Only the sender and the outbox folder are set. With no mail server configured the messages
    // stay in that folder, where the test can read them.
    host::output::MailSettings mail;
    mail.from = "compras@empresa.test";
    mail.outbox = dir.filePath("salida").toStdString();
    seams.deviceAnswers.push_back({"Email", dir.filePath("req").toStdString(), "", 1});

    RequestLauncher launcher(session(), module);
    launcher.setPrintMode(false);
    // Optional, so that a print the launcher never started can be told from one that ran; it is
    // tested before the mail result is read.
    std::optional<RequestPrintResult> printed;
    LaunchResult r = launcher.accept("", [&] {
        RequestPrint print(session(), module);
        print.mailRequests(mail, false);
        printed = print.run();
        return printed->request.printed();
    });
    // Q1 and Q2 count as marked although their messages are only waiting in the outbox. Q3 has no
    // address to go to and keeps its blank status for a later print.
    EXPECT_EQ(r.marked, 2);
    EXPECT_EQ(status("Q1"), "1");
    EXPECT_EQ(status("Q2"), "1");
    EXPECT_EQ(status("Q3"), "");
    ASSERT_TRUE(printed && printed->mail);
    EXPECT_EQ(printed->mail->summary("; "),
              "Ninguna solicitud enviada; quedaron en la bandeja de salida, sin enviar (no hay servidor de correo "
              "configurado; se envían con el próximo envío): 00000001 a ventas@uno.test, 00000002 a compras@dos.test; "
              "otra@dos.test; sin correo: 00000003 Tres S.A.S.");
    // Looks through all the recorded messages instead of expecting one position, and needs caption
    // and text to match together.
    bool told = false;
    for (const auto &m : seams.messages)
        told = told || (m.caption == "Correo" && m.text == printed->mail->summary());
    EXPECT_TRUE(told);

    // One message per request, to its supplier's addresses, with its PDF.
    const QStringList files = QDir(dir.filePath("salida")).entryList({"*.eml"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2);
    // An ordered map keyed by file name, so begin() is the message whose name sorts first. The two
    // checks below rely on that being the one for Q1.
    std::map<std::string, std::string> to;
    for (const QString &f : files) {
        QFile eml(dir.filePath("salida/" + f));
        ASSERT_TRUE(eml.open(QIODevice::ReadOnly));
        const std::string mime = eml.readAll().toStdString();
        EXPECT_NE(mime.find("Content-Type: application/pdf; name=\"Solicitud-"), std::string::npos) << mime.substr(0, 600);
        to[f.toStdString()] = host::output::Outbox::headerOf(mime, "To");
    }
    EXPECT_EQ(to.begin()->second, "ventas@uno.test");
    // The supplier's record separates its addresses with a semicolon; the message header must
    // carry them with a comma.
    EXPECT_EQ(std::next(to.begin())->second, "compras@dos.test, otra@dos.test");
}

// "Impresora" on a system without a printer is refused in the device
// dialog in words that say so: nothing printed, marked or previewed.
TEST_P(RequestPrintingTest, printerChosenWithoutAnyPrinterIsRefused)
{
    // Takes the printers away for as long as it is in scope, so the result doesn't depend on the
    // machine the test runs on.
    testsupport::NoPrinters none;
    addQuote({"Q1", "00000001", ""});
    addItem("Q1", "0001");
    seams.deviceAnswers.push_back({"Impresora", "", "", 1});
    RequestLauncher launcher(session(), module);
    launcher.setPrintMode(false);
    LaunchResult r = launcher.accept("", [&] { return RequestPrint(session(), module).run().request.printed(); });
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "No hay ninguna impresora disponible en el sistema: elija otra salida");
    EXPECT_FALSE(r.printed);
    EXPECT_EQ(r.marked, 0);
    EXPECT_EQ(status("Q1"), "");
    EXPECT_EQ(flag("Q1", "0001"), "");
    // The refusal must not fall back to showing the request on screen instead.
    EXPECT_EQ(seams.previews, 0);
}

// Alt+F11 in the report's progress window asks for the report's help document.
TEST_P(RequestPrintingTest, altF11InTheProgressWindowShowsTheReportsHelp)
{
    addQuote({"Q1", "00000001", ""});
    addItem("Q1", "0001");
    testsupport::ShortTempDir dir;
    seams.deviceAnswers.push_back({"Disco", dir.filePath("req.pdf").toStdString(), "", 1});
    std::vector<std::string> asked;
    // Replaces the module's security so that a help request is noted by document name instead of
    // opening a document.
    module.setSecurityFactory([&asked](host::Session &, ui::Seams &) -> std::unique_ptr<host::Security> {
        auto s = std::make_unique<testsupport::OpenSecurity>();
        s->onHelp = [&asked](const std::string &doc) { asked.push_back(doc); };
        return s;
    });
    // Once the progress window shows (the report's first step), the key.
    // The poll stops by itself: it holds nothing of the test's.
    auto pressed = std::make_shared<bool>(false);
    // The function refers to itself through a weak pointer, while each queued timer holds a strong
    // one. Once no timer is queued nothing keeps it alive; a strong pointer to itself would never
    // be freed.
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [pressed, weak = std::weak_ptr<std::function<void(int)>>(poll)](int left) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "Report Progress...") {
                // The key goes to the widget that has the focus, as a real key press would, or to
                // the window itself if none has it.
                QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_F11, Qt::AltModifier);
                *pressed = true;
                return;
            }
        // Each try queues the next with a zero timer, which gives the event loop its turn in
        // between. The count falls from 1000 to 0, so the polling ends even if the window never
        // shows.
        if (auto next = weak.lock(); next && left > 0)
            QTimer::singleShot(0, [next, left] { (*next)(left - 1); });
    };
    // Queued before Run because the report keeps this thread until it ends; the timer fires when
    // events are processed during the run.
    QTimer::singleShot(0, [poll] { (*poll)(1000); });
    session().GlobalRequest = 0;
    travo::rptCTZ report(session(), module);
    report.Run();
    EXPECT_TRUE(*pressed) << "the progress window showed";
    EXPECT_EQ(asked, (std::vector<std::string>{"travo_rptCTZ"}));
}

// Covers naming first, then a format that works, then the ways a call can fail. The directory
// loses trailing blanks and gets a slash if it has none, the code becomes lower case for the file
// and upper case for the procedure: "CF1" gives cf1.so and CF1.
TEST_P(RequestPrintingTest, formatLibraryIsFoundByCodeAndCalledWithTheSession)
{
    // Path and procedure name.
    EXPECT_EQ(FormatLibrary::libraryPath("/opt/formats/", "cf1"), "/opt/formats/cf1.so");
    EXPECT_EQ(FormatLibrary::libraryPath("/opt/formats   ", "CF1"), "/opt/formats/cf1.so");
    EXPECT_EQ(FormatLibrary::procedureName("cf1"), "CF1");
    EXPECT_EQ(FormatLibrary::procedureName("Cot_2 "), "COT_2");
    // A plain name has letters, digits and underscores and doesn't begin with a digit. Dots,
    // slashes and blanks are refused, so a code can't lead out of the formats directory.
    for (const char *code : {"cf1", "COTSTD", "a_b", "_x"})
        EXPECT_TRUE(FormatLibrary::plainName(code)) << code;
    for (const char *code : {"", "../x", "a/b", "a.b", "a b", "1abc", "a-b", "/etc/x", "a\\b"})
        EXPECT_FALSE(FormatLibrary::plainName(code)) << code;

    addQuote({"Q1", "00000001", ""});
    addItem("Q1", "0001");
    session().GLO.PATHDLL = TEST_FORMATS_DIR;
    RequestLauncher launcher(session(), module);
    launcher.setPrintMode(true);
    launcher.buildFilter(false);
    // Stands in for the module's report and fails the test if it is called, since a given format
    // code must take its place, even when the format fails.
    auto report = [] {
        ADD_FAILURE() << "the module's report runs only without a format";
        return false;
    };

    // Prints and hands back Q1: marked; the globals reached it.
    LaunchResult ok = launcher.accept("fmtok", report);
    EXPECT_TRUE(ok.printed);
    EXPECT_EQ(ok.format.library, std::string(TEST_FORMATS_DIR) + "/fmtok.so");
    EXPECT_EQ(ok.format.procedure, "FMTOK");
    EXPECT_EQ(ok.marked, 1);
    EXPECT_EQ(status("Q1"), "1");
    // The format left this text in the session's globals: "1" is the print flag set for a reprint,
    // and the rest is the sort order built without criteria.
    EXPECT_EQ(session().GLO.STRING.clipped(), "1|ctz:COMPANIA,ctz:bODEGA");
    EXPECT_TRUE(seams.messages.empty());

    // The successful print set header and item to "1". Both are blanked again so that the checks
    // in the failure loop can show that nothing was marked.
    ASSERT_TRUE(session().db().exec("UPDATE CTZ SET STATUS = ''"));
    ASSERT_TRUE(session().db().exec("UPDATE CTZI SET ADJUDICADO = ''"));
    const std::string dir = TEST_FORMATS_DIR;
    struct Case {
        const char *code;
        std::string message;   // empty: refused before any file is opened
    };
    // The first three codes are acceptable names, so their messages give an error number and the
    // library's full path. The last two are refused for the name itself, and their messages show
    // only the code and the rule.
    const std::vector<Case> failures = {
        {"fmtbad", "Error de Ejecución del DLL : 3 " + dir + "/fmtbad.so"},
        {"fmtnone", "Error de Ejecución del DLL : 127 " + dir + "/fmtnone.so|No existe el procedimiento FMTNONE"},
        {"fmtmissing", "Error de Ejecución del DLL : 126 " + dir + "/fmtmissing.so|No existe el archivo"},
        {"../fmtok", "Formato no valido : ../fmtok|El código de formato solo lleva letras, números y _"},
        {"fmt ok", "Formato no valido : fmt ok|El código de formato solo lleva letras, números y _"},
    };
    for (const Case &c : failures) {
        seams.clearRecord();
        LaunchResult r = launcher.accept(c.code, report);
        EXPECT_FALSE(r.printed) << c.code;
        EXPECT_EQ(r.marked, 0) << c.code;
        ASSERT_EQ(seams.messages.size(), 1u) << c.code;
        EXPECT_EQ(seams.messages[0].text, c.message);
        EXPECT_TRUE(session().GLO.QTX.empty());
        EXPECT_EQ(status("Q1"), "") << c.code;
        EXPECT_EQ(flag("Q1", "0001"), "") << c.code;
    }
    // Called without the launcher to see the result itself: a refused name has its own status, and
    // no library path is filled in.
    FormatCallResult refused = FormatLibrary::call(session(), module, "a/b");
    EXPECT_EQ(refused.status, FormatCallResult::Status::Refused);
    EXPECT_TRUE(refused.library.empty());
}

// The example format COTSTD in this process: a cancel in its device dialog
// ends that print alone, without a message; the next print goes through.
TEST_P(RequestPrintingTest, cancelledDeviceDialogOfAFormatEndsThatPrintOnly)
{
    addQuote({"Q1", "00000001", ""});
    addItem("Q1", "0001");
    session().GLO.PATHDLL = COTSTD_DIR;
    testsupport::ShortTempDir dir;
    const std::string pdf = dir.filePath("fmt.pdf").toStdString();
    RequestLauncher launcher(session(), module);
    launcher.setPrintMode(false);
    launcher.buildFilter(false);
    auto report = [] {
        ADD_FAILURE() << "the module's report runs only without a format";
        return false;
    };

    // The format isn't reached by the module's own report, yet its device dialog uses the same
    // scripted seams: devicesAsked shows that the dialog did open before it was cancelled.
    LaunchResult cancelled = launcher.accept("COTSTD", report);   // no device answer: cancelled
    EXPECT_EQ(seams.devicesAsked.size(), 1u);
    EXPECT_TRUE(seams.messages.empty()) << seams.messages[0].text;
    EXPECT_EQ(cancelled.marked, 0);
    EXPECT_EQ(status("Q1"), "");

    // Only the header is blanked between rounds. In the second round the item already has its
    // flag, and the changed header alone is enough for the quotation to count as marked.
    for (const char *destination : {"Disco", "Pantalla"}) {
        seams.clearRecord();
        ASSERT_TRUE(session().db().exec("UPDATE CTZ SET STATUS = ''"));
        seams.deviceAnswers.push_back({destination, pdf, "", 1});
        LaunchResult printed = launcher.accept("COTSTD", report);
        EXPECT_TRUE(seams.messages.empty()) << destination << ": " << seams.messages[0].text;
        EXPECT_TRUE(printed.printed) << destination;
        EXPECT_EQ(printed.marked, 1) << destination;
        EXPECT_EQ(status("Q1"), "1") << destination;
    }
    EXPECT_TRUE(QFile::exists(QString::fromStdString(pdf)));
}

// Checks the texts the launcher leaves in the session for a format to use. Passing true adds the
// criteria to both filter and order: P1 to P5 on the supplier becomes a >= and a <= condition,
// lower bound first, and the field joins the sort order.
TEST_P(RequestPrintingTest, launcherFilterCarriesTheFixedPartsAndTheCriteria)
{
    RequestLauncher launcher(session(), module);
    launcher.setPrintMode(false);
    EXPECT_EQ(module.TIPIMPR, 0);
    EXPECT_EQ(module.STATUS.clipped(), "");
    session().GLO.QCL = {criterion(1, "ctz:IDTERCERO", "P1", "P5")};
    launcher.buildFilter(true);
    EXPECT_EQ(session().GLO.ORDEN.clipped(), "ctz:COMPANIA,ctz:bODEGA,ctz:IDTERCERO");
    EXPECT_EQ(session().GLO.FILTRADO.clipped(),
              "(Upper(clip(ctz:COMPANIA)) = Upper(clip(glo:ciausr)) AND Upper(clip(ctz:bODEGA)) = "
              "Upper(clip(glo:BODEGA)) AND Upper(Clip(ctz:status)) = Upper(clip(glo:status)) And ctz:IDTERCERO >= "
              "'P1' AND ctz:IDTERCERO <= 'P5')");
    launcher.setPrintMode(true);
    // In reprint mode the status is "All" and the filter has no status condition. The criterion is
    // still in the queue, so its absence from the second filter comes from passing false.
    EXPECT_EQ(module.STATUS.clipped(), "All");
    EXPECT_EQ(session().GLO.PRCIMP.clipped(), "1");
    launcher.buildFilter(false);
    EXPECT_EQ(session().GLO.FILTRADO.clipped(),
              "(Upper(clip(ctz:COMPANIA)) = Upper(clip(glo:ciausr)) AND Upper(clip(ctz:bODEGA)) = "
              "Upper(clip(glo:BODEGA)))");
}

// Parameterized tests run only once they are instantiated; this gives the fixture its database
// engines.
TRAVO_INSTANTIATE_DB_TESTS(RequestPrintingTest);

} // namespace
