// The status selection rule, the status query's lists on both engines and
// the window SlcCTZst driven offscreen.

#include "support/OpenSecurity.h"
#include "support/QuoteRows.h"
#include "support/SessionTest.h"

#include "travo/frame/Module.h"
#include "travo/queries/SlcCTZst.h"
#include "travo/queries/StatusLists.h"
#include "travo/queries/StatusSelection.h"

#include "platform/date/Date.h"
#include "platform/text/Text.h"
#include "platform/ui/ScriptedSeams.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <tuple>

using namespace travo;

namespace {

// Checks the selection rule on plain strings, then the lists of StatusLists over twelve stored
// quotations, and last the window SlcCTZst on the same rows. A quotation is listed when its header
// status passes the selection and at least one of its item flags passes too; the stored rows are
// chosen so that the two often disagree. The fixture's quote writes header and items, while column
// and listed turn a list into one string to compare. Window tests hand over the selection in
// module.STATUS and the request in session().GlobalRequest, both set before the window is built.
TEST(StatusSelectionTest, ruleByTable)
{
    struct Case {
        const char *selector, *code;
        bool passes;
    };
    // Case and trailing blanks don't count. "All" passes any code, "All1" those sorting above "1"
    // (so "2" and "R", but not blank, "0" or "1"), and other selectors just the equal code. "All2"
    // has no special meaning and matches itself.
    const Case cases[] = {
        {"All", "", true},   {"ALL  ", "5", true}, {"all", "x", true},    {"All1", "1", false},
        {"All1", "", false}, {"aLL1", "2", true},  {"All1", "R", true},   {"All1", "0", false},
        {"2", "2", true},    {"2 ", "2", true},    {"2", "3", false},     {"", "", true},
        {"", "1", false},    {"r", "R", true},     {"4", "", false},      {"All2", "All2", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatusSelection(c.selector).passes(c.code), c.passes) << c.selector << " / " << c.code;
    // A leading blank is kept, so " all" is an ordinary code to compare and not the word for
    // everything.
    EXPECT_TRUE(StatusSelection(" all").selector() == " all");
    EXPECT_FALSE(StatusSelection(" all").all());
}

class StatusQueryTest : public testsupport::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone. Without
        // this check the rows would be written to a session that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        module.setSeams(&seams);
        module.setSecurityFactory(testsupport::openSecurityFactory());
        // number, status, item flags ('.' blank), warehouse
        quote("Q01", "", "..");
        // The position in the flag string gives the item: "1." is item 0001 with flag 1 and item
        // 0002 with a blank one.
        quote("Q02", "", "1.");
        quote("Q03", "1", "11");
        quote("Q04", "2", "21");
        quote("Q05", "2", "11");   // answered, no item offered
        quote("Q06", "3", "32");
        quote("Q07", "4", "43");
        quote("Q08", "4", "3");
        quote("Q09", "5", "5");
        quote("Q10", "R", "5");
        quote("Q11", "2", "");     // no items
        // Header and item would both pass "2"; the warehouse alone keeps this one out of the
        // lists, "All" included.
        quote("Q12", "2", "2", "02");
        testsupport::insertSupplier(session(), "P1", "Papelería Nacional S.A.");
    }
    void quote(const std::string &nro, const std::string &status, const std::string &flags,
               const std::string &warehouse = "01")
    {
        // c refers to the session's own CTZ buffer, not to a copy. It is cleared first so that
        // nothing from the quotation before is stored again, and it still holds the key when the
        // items are written below.
        host::CTZRecord &c = session().rec.CTZ;
        c.clear();
        // The key carries the warehouse: Q01 becomes K01Q01 and Q12 becomes K02Q12. Later tests
        // build the same keys by hand in SQL and in closing.
        c.CNSCTZ = "K" + warehouse + nro;
        c.COMPANIA = "01";
        c.BODEGA = warehouse;
        c.NRO_CTZ = nro;
        c.IDTERCERO = "P1";
        c.STATUS = status;
        ASSERT_TRUE(session().Access.CTZ.insert());
        for (std::size_t i = 0; i < flags.size(); ++i) {
            host::CTZIRecord &it = session().rec.CTZI;
            it.clear();
            it.CNSCTZ = c.CNSCTZ;
            // Gives four characters for up to nine items; a tenth would come out as 00010.
            it.ITEM_CTZ = "000" + std::to_string(i + 1);
            it.ARTICULO = "ART" + std::to_string(i + 1);
            it.ADJUDICADO = flags[i] == '.' ? std::string() : std::string(1, flags[i]);
            ASSERT_TRUE(session().Access.CTZI.insert());
        }
    }
    // Loads the remaining rows first, since rowCount covers what has been fetched so far, then
    // joins the field with blanks: two rows give "Q01 Q02", none gives "". A value that is not a
    // string shows as "?" instead of making std::get throw.
    static std::string column(ui::Browse &b, const char *field)
    {
        while (b.fetchForward()) {
        }
        std::string out;
        for (int r = 0; r < b.rowCount(); ++r) {
            const db::Value v = b.value(r, field);
            out += (r ? " " : "") + (std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string("?"));
        }
        return out;
    }
    // Builds the list with the selection either inside the query or checked row by row, so that a
    // test can ask both ways for the same answer.
    std::string listed(const std::string &selector, bool inQuery)
    {
        StatusLists lists(session(), StatusSelection(selector));
        lists.setFilterInQuery(inQuery);
        lists.open();
        return column(lists.quotations(), "CTZ:NRO_CTZ");
    }

    // Declared before module, so it is destroyed after it: module is given its address in SetUp.
    ui::ScriptedSeams seams;
    Module module{""};   // no INI file: nothing in the current folder
};

TEST_P(StatusQueryTest, selectionDecidesTheQuotationsListed)
{
    struct Case {
        const char *selector, *listed;
    };
    // For "2", Q04 qualifies (header 2, flags 2 and 1). Q05 has header 2 but just flags of 1, and
    // Q06 has an item with flag 2 under header 3. "r" matches Q10's header, but its item has flag
    // 5, so nothing is listed.
    const Case cases[] = {
        {"", "Q01 Q02"},
        {"All", "Q01 Q02 Q03 Q04 Q05 Q06 Q07 Q08 Q09 Q10"},
        {"all1 ", "Q04 Q06 Q07 Q08 Q09 Q10"},
        {"4", "Q07"},
        {"2", "Q04"},
        {"r", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(listed(c.selector, true), c.listed) << "query, \"" << c.selector << "\"";
        EXPECT_EQ(listed(c.selector, false), c.listed) << "row check, \"" << c.selector << "\"";
    }
}

// Codes written by others keep their trailing blanks (a blank status as ' ',
// on SQLite "4 "); they compare as the codes without them.
TEST_P(StatusQueryTest, codesStoredWithTrailingBlanksCompareWithout)
{
    db::Connection &db = session().db();
    const bool sqlite = db.engine() == db::Engine::Sqlite;
    ASSERT_TRUE(db.exec("UPDATE CTZ SET STATUS = ' ' WHERE NRO_CTZ = 'Q01'"));
    ASSERT_TRUE(db.exec("UPDATE CTZI SET ADJUDICADO = ' ' WHERE CNSCTZ = 'K01Q01'"));
    if (sqlite) {
        ASSERT_TRUE(db.exec("UPDATE CTZ SET STATUS = '4 ' WHERE NRO_CTZ = 'Q07'"));
        ASSERT_TRUE(db.exec("UPDATE CTZI SET ADJUDICADO = '4 ' WHERE CNSCTZ = 'K01Q07' AND ITEM_CTZ = '0001'"));
        // "1 " is "1": not above it.
        ASSERT_TRUE(db.exec("UPDATE CTZ SET STATUS = '1 ' WHERE NRO_CTZ = 'Q03'"));
        // Compared as plain text, "1 " sorts after "1" and would bring Q05, whose header is 2,
        // into the All1 list.
        ASSERT_TRUE(db.exec("UPDATE CTZI SET ADJUDICADO = '1 ' WHERE CNSCTZ = 'K01Q05'"));
    }
    struct Case {
        const char *selector, *listed;
    };
    // One table serves both engines: the blanks must not change what is listed, whether or not the
    // SQLite updates were made.
    const Case cases[] = {
        {"", "Q01 Q02"},
        {"4", "Q07"},
        {"All1", "Q04 Q06 Q07 Q08 Q09 Q10"},
        {"1", "Q03"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(listed(c.selector, true), c.listed) << "query, \"" << c.selector << "\"";
        EXPECT_EQ(listed(c.selector, false), c.listed) << "row check, \"" << c.selector << "\"";
    }
    StatusLists lists(session(), StatusSelection(""));
    lists.open();
    ASSERT_GE(lists.quotations().rowCount(), 1);
    // Items belong to the selected quotation, so a row is chosen before they are read. Row 0 is
    // Q01, whose two flags are now ' ' and have to pass the empty selection.
    lists.quotations().select(0);
    EXPECT_EQ(column(lists.items(), "CTZI:ITEM_CTZ"), "0001 0002");
}

TEST_P(StatusQueryTest, itemsOfTheSelectedQuotationFollowTheSelection)
{
    StatusLists lists(session(), StatusSelection("All1"));
    lists.open();
    ui::Browse &q = lists.quotations();
    // Fetches to the end, so that Q04 is among the loaded rows when the loop below looks for it.
    while (q.fetchForward()) {
    }
    int row = -1;
    for (int r = 0; r < q.rowCount(); ++r)
        if (q.value(r, "CTZ:NRO_CTZ") == db::Value(std::string("Q04")))
            row = r;
    ASSERT_GE(row, 0);
    q.select(row);
    // Q04 has flags 2 and 1; the second item does not pass All1 and is hidden, though its
    // quotation is listed.
    EXPECT_EQ(column(lists.items(), "CTZI:ITEM_CTZ"), "0001");
    EXPECT_EQ(q.value(row, "LOC:STATUS"), db::Value(std::string("Respuesta")));

    StatusLists all(session(), StatusSelection("All"));
    all.open();
    ui::Browse &a = all.quotations();
    while (a.fetchForward()) {
    }
    std::string states;
    for (int r = 0; r < a.rowCount(); ++r) {
        a.select(r);
        states += std::get<std::string>(a.value(r, "LOC:STATUS")) + "/" + column(all.items(), "CTZI:ITEM_CTZ") + ";";
    }
    // One entry for each of Q01 to Q10, in list order. The text comes from the header status and
    // not from the items: Q05 is "Respuesta" though both its flags are 1, and the blank status of
    // Q01 and Q02 reads "Generada".
    EXPECT_EQ(states, "Generada/0001 0002;Generada/0001 0002;Impresa/0001 0002;Respuesta/0001 0002;"
                      "Respuesta/0001 0002;Evaluada/0001 0002;Adjudicada/0001 0002;Adjudicada/0001;"
                      "Con Orden/0001;Recibida/0001;");
}

TEST_P(StatusQueryTest, lookupLeavesTheChosenQuotationInTheBuffer)
{
    module.STATUS = "All1";
    session().GlobalRequest = ui::Request::Select;
    SlcCTZst w(session(), module);
    ASSERT_TRUE(w.open());
    EXPECT_EQ(w.window().windowTitle(), "Cotizaciones");
    auto *list = w.control<QTableView>("?BROWSE:1");
    ASSERT_TRUE(list);
    // The same six as in the All1 list: Q04, Q06, Q07, Q08, Q09 and Q10. Row 2, selected below, is
    // therefore Q07.
    ASSERT_EQ(w.quotations().rowCount(), 6);
    EXPECT_EQ(w.quotations().cellText(0, 6), "Respuesta");
    EXPECT_FALSE(w.isHidden("?SELECT:2"));
    w.quotations().select(2);
    // Lets pending events run, so that the supplier's name has reached the label before it is
    // read.
    QTest::qWait(0);
    EXPECT_EQ(w.control<QLabel>("?PRO:RAZONSOCIAL")->text(), QString::fromUtf8("Papelería Nacional S.A."));
    QTest::mouseClick(w.control<QPushButton>("?SELECT:2"), Qt::LeftButton);
    EXPECT_EQ(w.finish(), ui::RequestCompleted);
    EXPECT_EQ(session().GlobalResponse, ui::RequestCompleted);
    EXPECT_EQ(session().rec.CTZ.NRO_CTZ.str(), "Q07");
}

// The window shows "Vencida" in the last column for a printed request past
// its answer-by date without a response, and for no other.
TEST_P(StatusQueryTest, theWindowMarksRequestsPastTheirAnswerByDate)
{
    // Fetches the quotation by its key before changing it, so that update writes back the other
    // columns as they were. The buffer is cleared first and holds just the key for the fetch.
    auto closing = [&](const std::string &nro, int32_t day, int32_t response = 0) {
        session().rec.CTZ.clear();
        session().rec.CTZ.CNSCTZ = "K01" + nro;
        ASSERT_TRUE(session().Access.CTZ.fetch("CTZLLAVE0"));
        session().rec.CTZ.F_CIERRE = day;
        session().rec.CTZ.F_RESPUESTA = response;
        ASSERT_TRUE(session().Access.CTZ.update());
    };
    const int32_t yesterday = date::today() - 1;
    closing("Q03", yesterday);   // printed: overdue
    closing("Q05", yesterday);   // answered
    closing("Q01", yesterday);   // never printed
    module.STATUS = "All";
    SlcCTZst w(session(), module);
    ASSERT_TRUE(w.open());
    // Looks the column up by its header, so the test doesn't depend on its position; -1 is caught
    // by the assertion after the loop.
    int column = -1;
    for (int c = 0; c < int(w.quotations().columns().size()); ++c)
        if (w.quotations().columns()[std::size_t(c)].header == "Vencida")
            column = c;
    ASSERT_GE(column, 0);
    std::string marked;
    while (w.quotations().fetchForward()) {
    }
    for (int r = 0; r < w.quotations().rowCount(); ++r)
        if (w.quotations().cellText(r, column) == "Vencida")
            marked += text::clip(w.quotations().cellText(r, 0).toStdString()) + ";";
    // The three share the same past date; what sets Q03 apart is its status 1, against 2 for Q05
    // and blank for Q01.
    EXPECT_EQ(marked, "Q03;");
    QTest::mouseClick(w.control<QPushButton>("?CLOSE"), Qt::LeftButton);
    w.finish();
}

TEST_P(StatusQueryTest, viewOnlyOffersNoSelectionAndLeavesCancelled)
{
    module.STATUS = "2";
    session().GlobalRequest = ui::Request::View;
    SlcCTZst w(session(), module);
    ASSERT_TRUE(w.open());
    EXPECT_TRUE(w.isHidden("?SELECT:2"));
    // The one row is Q04. Leaving by ?CLOSE gives RequestCancelled although a row was there to
    // choose.
    EXPECT_EQ(w.quotations().rowCount(), 1);
    QTest::mouseClick(w.control<QPushButton>("?CLOSE"), Qt::LeftButton);
    EXPECT_EQ(w.finish(), ui::RequestCancelled);
}

// Opened from the menu (no request) the window lists every quotation,
// whatever selection the last window left; opened by a caller it lists the
// caller's selection. The status bar says which, and a number typed that
// the list does not hold is said there instead of passed over.
TEST_P(StatusQueryTest, fromTheMenuEveryQuotationAndTheStatusBarSaysWhatIsListed)
{
    struct Case {
        const char *name;
        uint8_t request;
        const char *left;      // GLO:STATUS left by another window
        int rows;
        const char *line;
    } cases[] = {
        {"menu", 0, "4", 10, "Lista: todas las cotizaciones"},
        {"lookup", ui::Request::Select, "4", 1, "Lista: las cotizaciones en estado \"Adjudicada\""},
        {"lookup All1", ui::Request::Select, "All1", 6,
         "Lista: las cotizaciones respondidas, evaluadas, adjudicadas o con orden"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        module.STATUS = c.left;
        session().GlobalRequest = c.request;
        SlcCTZst w(session(), module);
        ASSERT_TRUE(w.open());
        // Counts rows by length: three characters a number and a blank between two, so 10 rows
        // make 39 characters, 6 make 23 and 1 makes 3.
        EXPECT_EQ(column(w.quotations(), "CTZ:NRO_CTZ").size(), std::size_t(c.rows * 4 - 1));
        EXPECT_EQ(w.statusText().toStdString(), c.line);
        EXPECT_EQ(module.STATUS, c.left) << "read, never written";
        w.finish();
    }

    module.STATUS = "4";
    session().GlobalRequest = 0;
    SlcCTZst w(session(), module);
    ASSERT_TRUE(w.open());
    auto *number = w.control<QLineEdit>("?CTZ:NRO_CTZ");
    ASSERT_TRUE(number);
    // Q055 sorts between Q05 and Q06. The list moves to the next number, Q06, and the status bar
    // names the one that was typed.
    for (auto [typed, found, at] : {std::tuple{"Q05", true, "Q05"}, std::tuple{"Q055", false, "Q06"}}) {
        SCOPED_TRACE(typed);
        number->setText(typed);
        // setText clears the modified flag and doesn't emit editingFinished, so both are done by
        // hand, as if someone had typed the number and left the field. The flag has to be set
        // after the text.
        number->setModified(true);
        QMetaObject::invokeMethod(number, "editingFinished");
        EXPECT_EQ(std::get<std::string>(w.quotations().selectedValue("CTZ:NRO_CTZ")), at);
        if (found)
            EXPECT_EQ(w.statusText().toStdString(), "Lista: todas las cotizaciones");
        else
            EXPECT_EQ(w.statusText().toStdString(),
                      "La cotización Q055 no está en la lista - Lista: todas las cotizaciones");
    }
    w.finish();
}

TRAVO_INSTANTIATE_DB_TESTS(StatusQueryTest);

} // namespace
