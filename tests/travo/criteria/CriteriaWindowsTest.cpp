/*
 * Drives the criteria list and its entry form as a user would, with typed keys and clicks, against
 * a SQLite test database. Both windows work on the queue held in the session, so the tests set
 * rows there before opening and read them back after finishing. Messages, lookups, the calendar
 * and the call from the list to the form go through scripted seams, which record each call and
 * give the prepared answer. A second fixture adds a settings file, and with it the last used and
 * the named criteria.
 */
#include "travo/criteria/CriteriaQueue.h"
#include "travo/criteria/FrmQCLCTZ.h"
#include "travo/criteria/winclaCTZ.h"

#include "host/dictionary/Records.h"
#include "platform/date/Date.h"
#include "platform/ui/Ini.h"
#include "platform/ui/ScriptedSeams.h"
#include "support/DbTest.h"
#include "support/SignOnRows.h"
#include "travo/frame/Module.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace travo;

namespace {

// The members are destroyed from the last to the first, so the module goes before the seams it was
// handed, and the session before the database it is connected to.
class CriteriaWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = std::make_unique<testsupport::TestDatabase>(db::Engine::Sqlite);
        // The tables are made over a connection of their own, before the session opens its
        // connection to the same database.
        auto c = database->connect();
        ASSERT_TRUE(host::createSchema(*c));
        session = std::make_unique<host::Session>(database->connect());
        session->GLO.CIAUSR = "01";
        session->GLO.BODEGA = "01";
        testsupport::registerAdministrator(*session);
        // Has to be set before a window opens, so that its messages and lookups reach the script
        // and do not wait for a user.
        module.setSeams(&seams);
    }

    // The reference points into the queue. Sorting moves rows between places, so ask again by name
    // after a sort and do not hold on to an earlier result.
    host::QCLRow &rowNamed(std::string_view name)
    {
        for (auto &r : session->GLO.QCL)
            if (r.CLASIFICA == name)
                return r;
        throw std::logic_error("no row");
    }
    // A name that is not there gives the size of the queue, one past the last row, where rowNamed
    // throws.
    std::size_t indexOf(std::string_view name)
    {
        auto &q = session->GLO.QCL;
        for (std::size_t i = 0; i < q.size(); ++i)
            if (q[i].CLASIFICA == name)
                return i;
        return q.size();
    }

    // Opens the form on the named row of a standard queue.
    std::unique_ptr<FrmQCLCTZ> openForm(std::string_view name)
    {
        // Only an empty queue is filled, so a test that opens the form several times keeps the
        // values of the earlier rounds.
        if (session->GLO.QCL.empty())
            fillStandardRows(session->GLO.QCL);
        // The form learns its row from the session, so the current row is chosen before the form
        // is made.
        setCurrentCriteriaRow(*session, indexOf(name));
        auto f = std::make_unique<FrmQCLCTZ>(*session, module);
        // An EXPECT, since a fatal GoogleTest assertion cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(f->open());
        return f;
    }

    // Replaces the content of an entry through real key events. The window has to be active first,
    // or the entry gets no focus and leaving it has no effect. A failed ASSERT leaves only this
    // helper; the calling test goes on.
    static void type(ui::WindowManager &w, const char *name, const QString &text)
    {
        auto *e = w.control<QLineEdit>(name);
        ASSERT_TRUE(e) << name;
        w.window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window()));
        e->setFocus();
        // Selects the old text so that the keys replace it and are not added to it.
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Tab);   // leaving the entry takes it (Enter would press Aceptar)
    }
    static void click(ui::WindowManager &w, const char *name)
    {
        auto *b = w.control<QPushButton>(name);
        ASSERT_TRUE(b) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    std::unique_ptr<testsupport::TestDatabase> database;
    std::unique_ptr<host::Session> session;
    ui::ScriptedSeams seams;
    Module module{""};   // no INI file: nothing in the current folder
};

TEST_F(CriteriaWindowsTest, listOpensWithTheStandardRowsAndKeepsEditedValues)
{
    {
        // The inner block ends the first window before the queue is edited and a second window is
        // opened on it.
        winclaCTZ w(*session, module);
        ASSERT_TRUE(w.open());
        EXPECT_EQ(w.window().windowTitle().toStdString(),
                  "Seleccion de Campos de Clasificacion para Impresion de Cotizaciones");
        QTableWidget *list = w.list();
        ASSERT_EQ(list->rowCount(), 6);
        EXPECT_EQ(list->item(0, 0)->text(), "0");
        EXPECT_EQ(list->item(0, 1)->text(), "NroCotizacion");
        EXPECT_EQ(list->item(5, 1)->text(), "Proveedor");
        EXPECT_EQ(list->item(5, 4)->text(), "CTZ.IDTERCERO");
        EXPECT_EQ(list->currentRow(), 5);   // the last row added
        w.finish();
    }
    // Edits the session's queue directly. The second window has to show these values and must not
    // put fresh standard rows over them.
    rowNamed("Via").CNS = 3;
    rowNamed("Via").DESDE = "A";
    takeSortKey(rowNamed("Via"));
    sortByKey(session->GLO.QCL);
    winclaCTZ again(*session, module);
    ASSERT_TRUE(again.open());
    ASSERT_EQ(again.list()->rowCount(), 6);
    // Priority 3 against 0 for the others sends Via to the last place.
    EXPECT_EQ(again.list()->item(5, 1)->text(), "Via");
    EXPECT_EQ(again.list()->item(5, 0)->text(), "3");
    EXPECT_EQ(again.list()->item(5, 2)->text(), "A");
    again.finish();
}

TEST_F(CriteriaWindowsTest, editedPrioritiesReorderTheList)
{
    winclaCTZ w(*session, module);
    ASSERT_TRUE(w.open());
    // The form is driven inside the procedure call the list makes.
    std::vector<int> priorities = {2, 1};
    // Stands in for the form call made by the list's change button. Each call types the front
    // priority and drops it, so the first edit gives 2 and the second 1.
    seams.onProcedure["FrmQCLCTZ"] = [&] {
        FrmQCLCTZ f(*session, module);
        ASSERT_TRUE(f.open());
        type(f, "?QCL:CNS", QString::number(priorities.front()));
        priorities.erase(priorities.begin());
        click(f, "?BUTTON2");
        // The list reads the outcome of the form from here, as it would after the real call.
        session->GlobalResponse = uint8_t(f.finish());
    };
    w.list()->setCurrentCell(1, 0);   // Via
    click(w, "?BUTTON2");
    // The place is looked up again because the first edit moved rows: Via went from 1 to 5, and
    // Comprador from 3 to 2.
    w.list()->setCurrentCell(indexOf("Comprador"), 0);
    click(w, "?BUTTON2");
    ASSERT_EQ(seams.procedures.size(), 2u);
    QTableWidget *list = w.list();
    // The used rows come last, in rising priority: Comprador with 1 at place 4, Via with 2 at
    // place 5, although Via was edited first.
    EXPECT_EQ(list->item(4, 1)->text(), "Comprador");
    EXPECT_EQ(list->item(4, 0)->text(), "1");
    EXPECT_EQ(list->item(5, 1)->text(), "Via");
    EXPECT_EQ(list->item(5, 0)->text(), "2");
    // The sort key follows the priority typed in the form; the test itself never renews it.
    EXPECT_EQ(rowNamed("Via").CNSORDEN, 2);
    EXPECT_EQ(rowNamed("Comprador").CLASIFORDEN, "Comprador");
    click(w, "?BUTTON3");
    EXPECT_EQ(w.finish(), ui::RequestCompleted);
    // With criteria given, accepting shows no warning.
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(CriteriaWindowsTest, acceptWithoutCriteriaWarnsAndCompletes)
{
    // Leftovers of an earlier run. Accepting without criteria has to clear both, or the old filter
    // and order would still be in the session.
    session->GLO.FILTRADO = "x";
    session->GLO.ORDEN = "y";
    winclaCTZ w(*session, module);
    ASSERT_TRUE(w.open());
    click(w, "?BUTTON3");
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "No Indico Clasificacion");
    EXPECT_EQ(seams.messages[0].caption, "");
    EXPECT_EQ(seams.messages[0].icon, ui::Icon::Information);
    // The message only informs: the list is completed all the same, and only the cancel button
    // gives the other result.
    EXPECT_EQ(w.finish(), ui::RequestCompleted);
    EXPECT_TRUE(session->GLO.FILTRADO.empty());
    EXPECT_TRUE(session->GLO.ORDEN.empty());

    winclaCTZ cancelled(*session, module);
    ASSERT_TRUE(cancelled.open());
    click(cancelled, "?CANCEL");
    EXPECT_EQ(cancelled.finish(), ui::RequestCancelled);
}

TEST_F(CriteriaWindowsTest, quotationNumbersAreZeroFilledWithoutLookupButtons)
{
    auto f = openForm("NroCotizacion");
    EXPECT_TRUE(f->isHidden("?BUTTON3"));
    EXPECT_TRUE(f->isHidden("?BUTTON4"));
    // Leaving the lower bound fills it to eight digits and copies it to the upper one, which was
    // still empty: 45 gives 00000045 in both. The upper bound can then be typed on its own without
    // changing the lower.
    type(*f, "?QCL:DESDE", "45");
    EXPECT_EQ(f->text("?QCL:DESDE").toStdString(), "00000045");
    EXPECT_EQ(f->text("?QCL:HASTA").toStdString(), "00000045");
    type(*f, "?QCL:HASTA", "123");
    EXPECT_EQ(f->text("?QCL:HASTA").toStdString(), "00000123");
    EXPECT_TRUE(seams.lookups.empty());
    // The form works on values of its own until it is accepted, so the row in the queue is still
    // empty after cancelling.
    click(*f, "?CANCEL");
    EXPECT_EQ(f->finish(), ui::RequestCancelled);
    EXPECT_TRUE(rowNamed("NroCotizacion").DESDE.empty()) << "cancel does not write the row back";
}

TEST_F(CriteriaWindowsTest, datesComeFromTheCalendar)
{
    for (const char *name : {"Fecha de Emision", "Fecha de Cierre"}) {
        SCOPED_TRACE(name);
        // The seams live through both rounds, and the count of two calls further down holds only
        // if the first round's record is dropped.
        seams.clearRecord();
        auto f = openForm(name);
        EXPECT_EQ(f->text("?BUTTON3").toStdString(), "C");
        EXPECT_EQ(f->text("?BUTTON4").toStdString(), "C");
        // Dates cannot be typed here; both entries are closed and only the calendar buttons fill
        // them.
        EXPECT_TRUE(f->isDisabled("?QCL:DESDE"));
        EXPECT_TRUE(f->isDisabled("?QCL:HASTA"));
        // The answer must be waiting before the click, since the calendar is asked during it.
        seams.calendarAnswers.push_back(date::fromYmd(2026, 12, 18));
        click(*f, "?BUTTON3");
        EXPECT_EQ(f->text("?QCL:DESDE").toStdString(), "18.12.2026");
        // As with numbers, the first date chosen goes into both bounds, so a single day needs only
        // one pick.
        EXPECT_EQ(f->text("?QCL:HASTA").toStdString(), "18.12.2026");
        // The calendar starts on the bound's date.
        seams.calendarAnswers.push_back(date::fromYmd(2026, 12, 31));
        click(*f, "?BUTTON4");
        EXPECT_EQ(f->text("?QCL:HASTA").toStdString(), "31.12.2026");
        ASSERT_EQ(seams.calls.size(), 2u);
        EXPECT_EQ(seams.calls[1].kind, "calendar");
        // The second call receives the date already in the upper bound, 18 December, as a day
        // number.
        EXPECT_EQ(seams.calls[1].argument, std::to_string(date::fromYmd(2026, 12, 18)));
        click(*f, "?BUTTON2");
        EXPECT_EQ(f->finish(), ui::RequestCompleted);
        // Accepting writes both bounds into the row, though no priority was given.
        EXPECT_EQ(rowNamed(name).DESDE, "18.12.2026");
        EXPECT_EQ(rowNamed(name).HASTA, "31.12.2026");
    }
}

TEST_F(CriteriaWindowsTest, codesAreCheckedInTheirTablesAndLookedUpWhenMissing)
{
    auto &via = session->rec.VIA;
    // The record fields in the session are a shared buffer: they are filled here for the insert,
    // and later carry the typed code to the lookup and the chosen one back.
    via.VIA = "AER";
    via.DESCRIPCION = "Aerea";
    ASSERT_TRUE(session->Access.VIA.insert());

    auto f = openForm("Via");
    EXPECT_EQ(f->text("?BUTTON3").toStdString(), "...");
    EXPECT_FALSE(f->isDisabled("?QCL:DESDE"));
    type(*f, "?QCL:DESDE", "AER");   // exists: no lookup
    EXPECT_TRUE(seams.lookups.empty());
    EXPECT_EQ(f->text("?QCL:HASTA").toStdString(), "AER");

    // Runs in place of the browse window. It sees the typed code in the key field and the request
    // to select, then leaves its choice in that same field.
    seams.onLookup["BRWVIA"] = [&] {
        EXPECT_EQ(session->rec.VIA.VIA, "XX") << "the key field holds the typed text";
        EXPECT_EQ(session->GlobalRequest, ui::Request::Select);
        session->rec.VIA.VIA = "TER";
        return ui::LookupResult::Completed;
    };
    // XX is not in the table, so leaving the entry calls the lookup, and the answer TER replaces
    // what was typed.
    type(*f, "?QCL:HASTA", "XX");
    ASSERT_EQ(seams.lookups.size(), 1u);
    EXPECT_EQ(f->text("?QCL:HASTA").toStdString(), "TER");

    // From here on the lookup is given up without a choice.
    seams.onLookup["BRWVIA"] = [] { return ui::LookupResult::Cancelled; };
    type(*f, "?QCL:DESDE", "ZZ");
    EXPECT_EQ(f->text("?QCL:DESDE").toStdString(), "ZZ") << "a cancelled lookup keeps the typed text";
    // Focus should return to the entry whose lookup was cancelled; no focus at all is accepted
    // too.
    EXPECT_TRUE(f->control("?QCL:DESDE")->hasFocus() || QApplication::focusWidget() == nullptr);
    type(*f, "?QCL:CNS", "4");
    click(*f, "?BUTTON2");
    EXPECT_EQ(f->finish(), ui::RequestCompleted);
    // The code that was not found does not stop the form from being accepted, and is stored as
    // typed.
    EXPECT_EQ(rowNamed("Via").DESDE, "ZZ");
    EXPECT_EQ(rowNamed("Via").HASTA, "TER");
    EXPECT_EQ(rowNamed("Via").CNS, 4);
    // Accepting the form renews the sort key together with the priority.
    EXPECT_EQ(rowNamed("Via").CNSORDEN, 4);
}

TEST_F(CriteriaWindowsTest, lookupButtonsOfBuyersAndSuppliers)
{
    // Both rows use the same button but call different lookups, and each takes its code from a
    // different record.
    struct Case {
        const char *name;
        const char *lookup;
        const char *code;
    } cases[] = {{"Comprador", "SLCFUNCATG", "F77"}, {"Proveedor", "SLCPROCATG", "900123"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        seams.clearRecord();
        // Emptied so that the value seen inside the lookup must have been put there by this
        // round's click.
        session->GLO.STRING = "";
        auto f = openForm(c.name);
        seams.onLookup[c.lookup] = [&] {
            if (std::string(c.name) == "Comprador") {
                // The buyers' lookup is told through this shared text what it is called for, and
                // it has to be set before the call.
                EXPECT_EQ(session->GLO.STRING, "Comprador");
                session->rec.FUN.IDFUNCIONARIO = c.code;
            } else {
                session->rec.PRO.IDTERCERO = c.code;
            }
            return ui::LookupResult::Completed;
        };
        click(*f, "?BUTTON3");
        ASSERT_EQ(seams.lookups.size(), 1u);
        EXPECT_EQ(seams.lookups[0], c.lookup);
        // One choice fills both bounds, as a typed code does.
        EXPECT_EQ(f->text("?QCL:DESDE").toStdString(), c.code);
        EXPECT_EQ(f->text("?QCL:HASTA").toStdString(), c.code);
        f->finish();
    }
}

// By keyboard: arrows move in the criteria list, Tab leaves it, Esc
// cancels; in the form, Enter takes the entry and presses Aceptar.
TEST_F(CriteriaWindowsTest, drivenByKeyboard)
{
    fillStandardRows(session->GLO.QCL);
    {
        winclaCTZ w(*session, module);
        ASSERT_TRUE(w.open());
        w.window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window()));
        auto *list = w.control<QTableWidget>("?LIST1");
        list->setFocus();
        const int row = list->currentRow();
        // The test needs a row above the current one, or the Up key would have nowhere to go.
        ASSERT_GT(row, 0);
        QTest::keyClick(list, Qt::Key_Up);
        EXPECT_EQ(list->currentRow(), row - 1);
        QTest::keyClick(list, Qt::Key_Tab);
        // A QTableWidget normally uses Tab to step from cell to cell, which would trap keyboard
        // users in the list, so this behaviour has to be switched off.
        EXPECT_NE(QApplication::focusWidget(), list) << "Tab leaves the list";
        EXPECT_EQ(list->currentRow(), row - 1);
        // Sent to whichever control received the focus, to show that Esc cancels the window from
        // there and not only from the list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(w.isOpen());
        EXPECT_EQ(w.finish(), ui::RequestCancelled);
    }
    auto f = openForm("Via");
    f->window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f->window()));
    auto *priority = f->control<QLineEdit>("?QCL:CNS");
    priority->setFocus();
    priority->selectAll();
    QTest::keyClicks(priority, "2");
    // No Tab comes first, so Enter alone has to take the typed 2 before the form closes; otherwise
    // the row would keep its old priority.
    QTest::keyClick(priority, Qt::Key_Return);
    EXPECT_FALSE(f->isOpen());
    EXPECT_EQ(f->finish(), ui::RequestCompleted);
    EXPECT_EQ(rowNamed("Via").CNS, 2);
}

// ------------------------------------------------ the user's criteria

class UserCriteriaTest : public CriteriaWindowsTest {
protected:
    // The base part runs first because it creates the session that the settings are attached to.
    // They must be attached before a window opens, as the saved criteria controls depend on them.
    void SetUp() override
    {
        CriteriaWindowsTest::SetUp();
        ASSERT_TRUE(settingsDir.isValid());
        settings.init(settingsDir.filePath("ADMIN.ini").toStdString());
        session->userSettings = &settings;
    }
    // Finds the row by name, since its place depends on the priorities. Column 0 is the priority,
    // 1 the name, 2 and 3 the bounds. The text returned for a missing row matches no real cell.
    static QString cell(winclaCTZ &w, std::string_view name, int column)
    {
        for (int r = 0; r < w.list()->rowCount(); ++r)
            if (w.list()->item(r, 1)->text().toStdString() == name)
                return w.list()->item(r, column)->text();
        return "<none>";
    }
    // A launcher's run of the list: a fresh queue, the criteria of
    // `window`, Via given 1 TER..TER when `give`, then Aceptar.
    void runList(const char *window, bool give, const std::function<void(winclaCTZ &)> &check = {})
    {
        // Last criteria are offered only on fresh rows, so the queue is emptied before the window
        // is made.
        session->GLO.QCL.clear();
        // Names the launcher whose last criteria are offered on opening and kept on accepting.
        module.criteriaWindow = window;
        winclaCTZ w(*session, module);
        ASSERT_TRUE(w.open());
        // Looks at the list as it was offered, before this run changes any row.
        if (check)
            check(w);
        if (give) {
            // Writes to the queue behind the window, whose cells are not refreshed. Accepting
            // takes the criteria from the queue, so this is enough.
            rowNamed("Via").CNS = 1;
            rowNamed("Via").DESDE = "TER";
            rowNamed("Via").HASTA = "TER";
            takeSortKey(rowNamed("Via"));
        }
        click(w, "?BUTTON3");
        EXPECT_EQ(w.finish(), ui::RequestCompleted);
        module.criteriaWindow.clear();
    }
    QTemporaryDir settingsDir;
    ui::Ini settings;
};

TEST_F(UserCriteriaTest, theListOffersTheLastCriteriaOfItsWindow)
{
    // Nothing has been kept yet, so the list opens plain and without a notice. Accepting it with
    // Via set is what the next run finds.
    runList("WinRptCTZfmto", true, [](winclaCTZ &w) {
        EXPECT_EQ(cell(w, "Via", 0), "0");
        EXPECT_EQ(w.text("?LOC:AVISO"), "");
    });
    // The same launcher gets Via back with priority and bounds, although its queue was emptied. No
    // row is changed, so accepting keeps the same criteria again.
    runList("WinRptCTZfmto", false, [](winclaCTZ &w) {
        EXPECT_EQ(cell(w, "Via", 0), "1");
        EXPECT_EQ(cell(w, "Via", 2), "TER");
        EXPECT_EQ(cell(w, "Via", 3), "TER");
        EXPECT_EQ(w.list()->item(5, 1)->text(), "Via") << "in priority order";
        EXPECT_EQ(w.text("?LOC:AVISO").toStdString(), "Se ofrecen los últimos criterios usados aquí");
    });
    // The generation keeps criteria of its own.
    runList("WinGenOCP", false, [](winclaCTZ &w) { EXPECT_EQ(cell(w, "Via", 0), "0"); });
    // A queue the launcher kept (reopened from the same window) is shown as it is.
    module.criteriaWindow = "WinRptCTZfmto";
    // The queue still holds the rows of the run before, where Via has priority 0. Criteria are on
    // file for this launcher, yet they are not laid over rows that already exist.
    winclaCTZ again(*session, module);
    ASSERT_TRUE(again.open());
    EXPECT_EQ(cell(again, "Via", 0), "0");
    EXPECT_EQ(again.text("?LOC:AVISO"), "");
    again.finish();
}

TEST_F(UserCriteriaTest, criteriaSavedUnderANameAreTakenAgain)
{
    fillStandardRows(session->GLO.QCL);
    rowNamed("NroCotizacion").CNS = 1;
    rowNamed("NroCotizacion").DESDE = "00000003";
    rowNamed("NroCotizacion").HASTA = "00000006";
    takeSortKey(rowNamed("NroCotizacion"));
    {
        winclaCTZ w(*session, module);
        ASSERT_TRUE(w.open());
        auto *name = w.control<QComboBox>("?LOC:CONJUNTO");
        ASSERT_TRUE(name);
        EXPECT_TRUE(name->isVisible());
        // Sets the text of the box without choosing an entry, as a user typing a new name would.
        name->setEditText("Reimpresion 3 a 6");
        click(w, "?GUARDAR");
        EXPECT_TRUE(seams.messages.empty());
        EXPECT_EQ(w.text("?LOC:AVISO").toStdString(), "Criterios guardados como \"Reimpresion 3 a 6\"");
        // The new name joins the choices at once, without reopening the window.
        EXPECT_EQ(name->count(), 1);
        // Saving again under the name asks first; No keeps the saved ones.
        rowNamed("NroCotizacion").HASTA = "00000009";
        // The queue now ends at 9 while the saved set ends at 6. After the answer No the file must
        // still say 6, which is checked once the window is closed.
        seams.answers.push_back(ui::No);
        click(w, "?GUARDAR");
        ASSERT_EQ(seams.messages.size(), 1u);
        EXPECT_EQ(seams.messages[0].icon, ui::Icon::Question);
        EXPECT_NE(seams.messages[0].text.find("Reimpresion 3 a 6"), std::string::npos);
        click(w, "?CANCEL");
        w.finish();
    }
    // Reads the file through a new settings object, so the check is on what was written and not on
    // what the window remembers.
    EXPECT_EQ(ui::Ini(settings.path()).fetch("Criterios guardados", "Reimpresion 3 a 6"),
              "1:NroCotizacion=00000003..00000006");

    // With the queue emptied, the criteria found below can only come from the saved set.
    session->GLO.QCL.clear();
    seams.clearRecord();
    winclaCTZ w(*session, module);
    ASSERT_TRUE(w.open());
    auto *name = w.control<QComboBox>("?LOC:CONJUNTO");
    ASSERT_EQ(name->count(), 1);
    EXPECT_EQ(name->itemText(0), "Reimpresion 3 a 6");
    // Other letter case than the saved name, which still has to find it.
    name->setEditText("reimpresion 3 A 6");
    click(w, "?USAR");
    EXPECT_TRUE(seams.messages.empty());
    EXPECT_EQ(cell(w, "NroCotizacion", 0), "1");
    EXPECT_EQ(cell(w, "NroCotizacion", 3), "00000006");
    EXPECT_NE(w.text("?LOC:AVISO").indexOf("puestos en la lista"), -1);
    // An unknown name says so and changes nothing.
    name->setEditText("Otros");
    click(w, "?USAR");
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "No hay criterios guardados con el nombre \"Otros\"");
    // A failed use must not clear the list either: the criteria loaded a moment ago are still
    // there.
    EXPECT_EQ(cell(w, "NroCotizacion", 0), "1");
    // Borrar asks, then removes.
    name->setEditText("Reimpresion 3 a 6");
    // The answer has to be queued before the click, because the question is asked during it.
    seams.answers.push_back(ui::Yes);
    click(w, "?BORRAR");
    EXPECT_EQ(name->count(), 0);
    // Removing the only set leaves no entry in its section of the file, not even an empty one.
    EXPECT_TRUE(ui::Ini(settings.path()).keys("Criterios guardados").empty());
    w.finish();
}

// Enter in the name saves under it, asking first when the name is taken,
// also for a name picked from the saved ones; the list stays open.
TEST_F(UserCriteriaTest, enterInTheNameSavesUnderItAndLeavesTheListOpen)
{
    fillStandardRows(session->GLO.QCL);
    rowNamed("Via").CNS = 1;
    rowNamed("Via").DESDE = "AER";
    rowNamed("Via").HASTA = "TER";
    takeSortKey(rowNamed("Via"));
    winclaCTZ w(*session, module);
    ASSERT_TRUE(w.open());
    w.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window()));
    auto *name = w.control<QComboBox>("?LOC:CONJUNTO");
    ASSERT_TRUE(name && name->lineEdit());
    name->setFocus();
    QTest::keyClicks(name->lineEdit(), "Vias");
    // Aceptar is the default button, so an Enter not held back by the name box would go on to
    // press it and close the list.
    QTest::keyClick(name->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(w.isOpen()) << "Enter in the name accepted the list";
    EXPECT_TRUE(seams.messages.empty());
    EXPECT_EQ(w.text("?LOC:AVISO").toStdString(), "Criterios guardados como \"Vias\"");
    EXPECT_EQ(ui::Ini(settings.path()).fetch("Criterios guardados", "Vias"), "1:Via=AER..TER");

    // The name is now taken, so both rounds must ask. The first uses the text still in the box and
    // the second picks the entry, since a box may treat Enter differently for a chosen item. The
    // keypad key is used here and the main one above.
    for (bool picked : {false, true}) {
        seams.clearRecord();
        if (picked)
            name->setCurrentIndex(name->findText("Vias"));
        // No leaves the saved set alone, and must also leave the window open for the next round.
        seams.answers.push_back(ui::No);
        QTest::keyClick(name->lineEdit(), Qt::Key_Enter);
        ASSERT_TRUE(w.isOpen()) << picked;
        ASSERT_EQ(seams.messages.size(), 1u) << picked;
        EXPECT_EQ(seams.messages[0].icon, ui::Icon::Question);
        EXPECT_NE(seams.messages[0].text.find("Vias"), std::string::npos);
    }
    click(w, "?CANCEL");
    EXPECT_EQ(w.finish(), ui::RequestCancelled);
}

TEST_F(CriteriaWindowsTest, withoutUserSettingsNoSavedCriteriaAreOffered)
{
    // The base fixture attaches no settings to the session, so there is nowhere to save and the
    // four controls have to be hidden.
    winclaCTZ w(*session, module);
    ASSERT_TRUE(w.open());
    for (const char *name : {"?LOC:CONJUNTO", "?USAR", "?GUARDAR", "?BORRAR"})
        EXPECT_TRUE(w.isHidden(name)) << name;
    w.finish();
}

// The pictures of the two windows, into a folder of the test's own; what
// they must show is checked on the windows they were taken from.
TEST_F(CriteriaWindowsTest, screenshots)
{
    // The folder is removed when the test ends, so the pictures do not stay behind.
    QTemporaryDir shots;
    ASSERT_TRUE(shots.isValid());
    fillStandardRows(session->GLO.QCL);
    rowNamed("Via").CNS = 1;
    rowNamed("Via").DESDE = "AER";
    rowNamed("Via").HASTA = "TER";
    // The row was written directly, so its key and the order are renewed by hand before the list
    // opens.
    takeSortKey(rowNamed("Via"));
    sortByKey(session->GLO.QCL);
    {
        winclaCTZ w(*session, module);
        ASSERT_TRUE(w.open());
        // Brings the window to the size its content asks for before the picture is taken, so the
        // limits below measure the layout.
        w.window().adjustSize();
        const QImage shot = w.window().grab().toImage();
        EXPECT_TRUE(shot.save(shots.filePath("winclaCTZ.png")));
        EXPECT_LE(shot.width(), 1366);
        EXPECT_LE(shot.height(), 768 - 40);
        // Every criterion is a row, the one given with its priority and range.
        auto *list = w.control<QTableWidget>("?LIST1");
        ASSERT_TRUE(list);
        EXPECT_EQ(list->rowCount(), int(session->GLO.QCL.size()));
        // Stays at -1 when no row is called Via, which stops the test before a cell is read.
        int via = -1;
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, 1)->text() == "Via")
                via = r;
        ASSERT_GE(via, 0);
        EXPECT_EQ(list->item(via, 0)->text(), "1");
        EXPECT_EQ(list->item(via, 2)->text(), "AER");
        EXPECT_EQ(list->item(via, 3)->text(), "TER");
        EXPECT_TRUE(list->item(via, 0)->textAlignment() & Qt::AlignRight) << "a number";
        // No header or cell text cut, every column inside the list, no
        // horizontal scrolling.
        const QFontMetrics fm = list->fontMetrics();
        // Measures the priority, name and bound columns, 0 to 3; the list has a column 4 for the
        // database field, which is left out. A width has to exceed the text by 8 pixels for a
        // header and 6 for a cell, so a column may not fit its text exactly.
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(c);
            const QString header = list->horizontalHeaderItem(c)->text();
            EXPECT_GE(list->columnWidth(c), list->horizontalHeader()->fontMetrics().horizontalAdvance(header) + 8)
                << header.toStdString();
            for (int r = 0; r < list->rowCount(); ++r)
                EXPECT_GE(list->columnWidth(c), fm.horizontalAdvance(list->item(r, c)->text()) + 6)
                    << list->item(r, c)->text().toStdString();
        }
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
        // The buttons show inside the picture; Aceptar is the default.
        for (const char *name : {"?BUTTON2", "?BUTTON3", "?CANCEL"}) {
            QWidget *b = w.control(name);
            ASSERT_TRUE(b) << name;
            EXPECT_TRUE(b->isVisible()) << name;
            // The place of a button is relative to its parent, so it is first mapped to the
            // window, whose upper left corner is also that of the picture.
            EXPECT_TRUE(QRect(QPoint(0, 0), shot.size()).contains(QRect(b->mapTo(&w.window(), QPoint(0, 0)), b->size())))
                << name;
        }
        EXPECT_TRUE(w.control<QPushButton>("?BUTTON3")->isDefault());
        w.finish();
    }
    // The queue already has rows, so the form opens on the one named here and Via keeps its
    // criteria.
    auto f = openForm("Fecha de Emision");
    f->window().adjustSize();
    const QImage form = f->window().grab().toImage();
    EXPECT_TRUE(form.save(shots.filePath("FrmQCLCTZ.png")));
    EXPECT_EQ(f->text("?QCL:CLASIFICA").toStdString(), "Fecha de Emision");
    EXPECT_EQ(f->text("?BUTTON3").toStdString(), "C");
    for (const char *prompt : {"?QCL:CNS:PROMPT", "?QCL:DESDE:PROMPT", "?QCL:HASTA:PROMPT"}) {
        auto *l = f->control<QLabel>(prompt);
        ASSERT_TRUE(l) << prompt;
        // A label narrower than its own text would be drawn cut off.
        EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << prompt;
    }
    f->finish();
    EXPECT_TRUE(QFileInfo::exists(shots.filePath("winclaCTZ.png")));
}

} // namespace
