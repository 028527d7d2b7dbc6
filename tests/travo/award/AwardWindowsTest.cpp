// The award confirmation and the award browse, opened offscreen and driven
// by their controls.

#include "support/ListedTexts.h"
#include "support/OpenSecurity.h"
#include "AwardFixture.h"

#include "travo/award/AwardChange.h"
#include "travo/award/BrwCTZadj.h"
#include "travo/award/WinCTZadj.h"
#include "travo/frame/Module.h"

#include "platform/ui/BrowseHeader.h"
#include "platform/ui/Ini.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

using namespace awardtest;

namespace {

// Holds a module that works with scripted seams and open security, so windows run without a user
// to answer them. Only suppliers P001 and P002 exist; a quotation with another code shows what
// happens when the supplier is not found.
class AwardWindowsTest : public AwardTest {
protected:
    void SetUp() override
    {
        AwardTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so it has
        // to be checked here before the session is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The module is given a pointer to seams. As a member of the base class, seams is
        // destroyed after module, so the pointer holds for the module's whole life.
        module.setSeams(&seams);
        module.setSecurityFactory(testsupport::openSecurityFactory());
        addSupplier("P001", "Ferreteria El Tornillo S.A.");
        addSupplier("P002", "Distribuidora Andina Ltda.");
    }
    template <class W>
    QString shown(travo::Procedure &p, const char *name)
    {
        W *w = p.control<W>(name);
        return w ? w->text() : QString("<none>");
    }
    // Sends a real mouse click through Qt, so a disabled button does not react. The ASSERT leaves
    // only this helper; the calling test goes on.
    void click(travo::Procedure &p, const char *name)
    {
        auto *b = p.control<QPushButton>(name);
        ASSERT_TRUE(b) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    travo::Module module{""};   // no INI file: nothing in the current folder
};

// ---------------------------------------------------------------- WinCTZadj

TEST_P(AwardWindowsTest, globalConfirmationOfAnEvaluatedQuotationOnlyAwards)
{
    addQuote("Q1", "00000001", "3");
    addItem("Q1", "0001", "3");
    addItem("Q1", "0002", "3");
    addOrderLine("Q1", "0002");
    // The confirmation works on the quotation in the session's buffer, so it has to be loaded
    // before the window opens.
    loadQuote("Q1");
    // The lower case letter is deliberate input: the title below shows that "g" selects the global
    // mode just as "G" does.
    module.MODOADJ = "g";
    travo::WinCTZadj w(session(), module);
    ASSERT_TRUE(w.open());
    EXPECT_EQ(w.window().windowTitle(), QString::fromUtf8("Adjudicación Global de Cotizaciones"));
    auto *choice = w.control<QComboBox>("?LOC:TIPADJ");
    ASSERT_TRUE(choice);
    // At status "3" there is no award to withdraw, so the choice is fixed on "Adjudicar".
    EXPECT_FALSE(choice->isEnabled());
    EXPECT_EQ(choice->currentText(), "Adjudicar");
    // A global award concerns the whole quotation, so the controls for a single item are hidden.
    EXPECT_TRUE(w.isHidden("?CTZI:ITEM_CTZ"));
    EXPECT_TRUE(w.isHidden("?CTZI:DESCRIPCION"));
    EXPECT_TRUE(w.isHidden("?CTZI:ARTICULO:PROMPT"));
    EXPECT_EQ(shown<QLabel>(w, "?CTZ:NRO_CTZ"), "00000001");
    EXPECT_EQ(shown<QLabel>(w, "?PRO:RAZONSOCIAL"), "Ferreteria El Tornillo S.A.");
    click(w, "?BUTTON2");
    EXPECT_EQ(w.finish(), ui::RequestCompleted);
    // Item 0002 is on an order line and is passed over: only 0001 goes from "3" to "4", which is
    // enough to move the quotation to "4".
    EXPECT_EQ(flags("Q1", {"0001", "0002"}), "43");
    EXPECT_EQ(status("Q1"), "4");
}

TEST_P(AwardWindowsTest, itemConfirmationOffersTheWithdrawalOfAnAwardedItem)
{
    // P404 is not among the suppliers added in SetUp, which gives the blank name checked below.
    // Status "4" is what makes the withdrawal available.
    addQuote("Q1", "00000001", "4", "P404");
    addItem("Q1", "0001", "4");
    addItem("Q1", "0002", "4");
    loadQuote("Q1");
    // The item mode also needs an item in the buffer. Taking the second one shows that the window
    // does not simply use the first.
    loadItem("Q1", "0002");
    module.MODOADJ = "I";
    travo::WinCTZadj w(session(), module);
    ASSERT_TRUE(w.open());
    EXPECT_EQ(w.window().windowTitle(), QString::fromUtf8("Adjudicación por Items de Cotizaciones"));
    EXPECT_FALSE(w.isHidden("?CTZI:ITEM_CTZ"));
    EXPECT_EQ(shown<QLabel>(w, "?CTZI:ARTICULO"), "ART0002");
    EXPECT_EQ(shown<QLabel>(w, "?PRO:RAZONSOCIAL"), "");   // supplier not found: blank
    auto *choice = w.control<QComboBox>("?LOC:TIPADJ");
    ASSERT_TRUE(choice->isEnabled());
    EXPECT_EQ(choice->toolTip(), "Tipo de Adjudicacion");
    choice->setCurrentIndex(choice->findText("DesAdjudicar"));
    click(w, "?BUTTON2");
    EXPECT_EQ(w.finish(), ui::RequestCompleted);
    // Only the loaded item goes back to "3". The quotation keeps "4", as 0001 is still awarded.
    EXPECT_EQ(flags("Q1", {"0001", "0002"}), "43");
    EXPECT_EQ(status("Q1"), "4");
}

TEST_P(AwardWindowsTest, cancelChangesNothing)
{
    addQuote("Q1", "00000001", "3");
    addItem("Q1", "0001", "3");
    loadQuote("Q1");
    loadItem("Q1", "0001");
    // A blank mode is neither "G" nor "I"; the window still opens, with the choice disabled.
    module.MODOADJ = "";
    travo::WinCTZadj w(session(), module);
    ASSERT_TRUE(w.open());
    EXPECT_FALSE(w.control<QComboBox>("?LOC:TIPADJ")->isEnabled());
    click(w, "?CLOSE");
    EXPECT_EQ(w.finish(), ui::RequestCancelled);
    EXPECT_EQ(flag("Q1", "0001"), "3");
    EXPECT_EQ(status("Q1"), "3");
}

// ---------------------------------------------------------------- BrwCTZadj

class AwardBrowseTest : public AwardWindowsTest {
protected:
    // One quotation for each reason to be listed or left out. Q1 and Q6 qualify, with status "3"
    // or "4" and an item flagged "3" or "4"; each of the others misses one condition. Numbers and
    // suppliers are set crosswise: by number Q1 (00000003) comes before Q6 (00000006), by supplier
    // Q6 (P001) comes before Q1 (P002).
    void addSample()
    {
        addQuote("Q1", "00000003", "3", "P002");
        addItem("Q1", "0001", "3");
        addItem("Q1", "0002", "2");
        addItem("Q1", "0003", "4");
        addQuote("Q2", "00000001", "4", "P001");     // every item on an order
        addItem("Q2", "0001", "5");
        addQuote("Q3", "00000002", "2", "P001");     // answered only
        addItem("Q3", "0001", "3");
        addQuote("Q4", "00000004", "5", "P001");     // with order
        addItem("Q4", "0001", "4");
        addQuote("Q5", "00000005", "3", "P001", "02");   // another company
        addItem("Q5", "0001", "3");
        addQuote("Q6", "00000006", "4", "P001");
        addItem("Q6", "0001", "4");
        addItem("Q6", "0002", "3");
        addQuote("Q7", "00000007", "3", "P003");     // no items
        testsupport::insertCost(session(), {"Q1", "0001", "FLETE", 1250.5});
    }
    std::vector<std::string> listed(ui::Browse &b, const char *field) { return testsupport::listedTexts(b, field); }
};

using Strings = std::vector<std::string>;

TEST_P(AwardBrowseTest, listsOnlyQuotationsReadyToAwardWithTheirItemsAndCosts)
{
    addSample();
    travo::BrwCTZadj w(session(), module);
    ASSERT_TRUE(w.open());
    EXPECT_EQ(w.window().windowTitle(), QString::fromUtf8("Adjudicación de Cotizaciones"));
    EXPECT_TRUE(w.isHidden("?SELECT"));
    ui::Browse &q = *w.quotations();
    EXPECT_EQ(listed(q, "CTZ:CNSCTZ"), (Strings{"Q1", "Q6"}));   // by number
    // Opening the window selects the first row and loads its record into the session's buffer,
    // from which the supplier, item and cost parts follow.
    EXPECT_EQ(session().rec.CTZ.CNSCTZ, "Q1");
    EXPECT_EQ(shown<QLabel>(w, "?PRO:RAZONSOCIAL"), "Distribuidora Andina Ltda.");
    // Item 0002 has flag "2" and is left out, though its quotation is listed.
    EXPECT_EQ(listed(*w.items(), "CTZI:ITEM_CTZ"), (Strings{"0001", "0003"}));
    EXPECT_EQ(w.items()->cellText(0, 11), "3");
    EXPECT_EQ(shown<QLabel>(w, "?CTZI:DESCRIPCION"), "Articulo 0001");
    EXPECT_EQ(listed(*w.costs(), "CTZC:ITEM_CTZC"), (Strings{"0001"}));
    EXPECT_EQ(w.costs()->cellText(0, 2), "1,250.50");

    // Selecting another quotation must refresh the parts that depend on it: Q6 has another
    // supplier, two open items and no costs, so a cost row left from Q1 would show here.
    q.select(1);
    EXPECT_EQ(shown<QLabel>(w, "?PRO:RAZONSOCIAL"), "Ferreteria El Tornillo S.A.");
    EXPECT_EQ(listed(*w.items(), "CTZI:ITEM_CTZ"), (Strings{"0001", "0002"}));
    EXPECT_EQ(w.costs()->rowCount(), 0);
    w.finish();
}

// The two dates under "Fecha de" show in one format, the day.month.year
// of every other date of the program.
TEST_P(AwardBrowseTest, bothDatesOfAQuotationShowWithTheFourDigitYear)
{
    addSample();
    travo::BrwCTZadj w(session(), module);
    ASSERT_TRUE(w.open());
    ui::Browse &q = *w.quotations();
    // Without a row there would be no cell to check, so an empty list stops the test here.
    ASSERT_GT(q.rowCount(), 0);
    // Takes a text such as "05.03.2024" and turns down "05.03.24" or "05/03/2024".
    const QRegularExpression dmy("^\\d\\d\\.\\d\\d\\.\\d{4}$");
    for (int column : {4, 5}) {
        const QString shownDate = q.cellText(0, column);
        EXPECT_TRUE(dmy.match(shownDate).hasMatch()) << column << ": " << shownDate.toStdString();
    }
    w.finish();
}

// The window comes back where the user left it, its columns as wide as the
// user made them, though the rows read would widen them.
TEST_P(AwardBrowseTest, theWindowKeepsItsPlaceAndColumnWidthsForItsUser)
{
    addSample();
    QTemporaryDir dir;
    // The session keeps only a pointer to these settings, so they are declared outside the inner
    // block and outlive both windows.
    ui::Ini settings(dir.filePath("ADMIN.ini").toStdString());
    session().userSettings = &settings;
    QSize size;
    {
        // The first window lives in its own block and is gone before the second opens, so the
        // second can know the size and widths only from the settings.
        travo::BrwCTZadj w(session(), module);
        ASSERT_TRUE(w.open());
        // Smaller than it opens (the test screen is small: a size past
        // it would come back shrunk onto it).
        const QSize opened = w.window().size();
        w.window().resize(700, 560);
        // The size is read back instead of assuming 700 by 560, since a window may not take
        // exactly what it is asked for. The check after it makes sure that there is a change to
        // remember.
        size = w.window().size();
        ASSERT_NE(size, opened);
        auto *header = qobject_cast<ui::BrowseHeader *>(w.quotations()->list()->horizontalHeader());
        ASSERT_NE(header, nullptr);
        header->resizeSection(1, 30);   // "Proveedor", narrower than its codes
        click(w, "?CLOSE");
        w.finish();
    }
    travo::BrwCTZadj w(session(), module);
    ASSERT_TRUE(w.open());
    EXPECT_EQ(w.window().size(), size);
    QHeaderView *header = w.quotations()->list()->horizontalHeader();
    EXPECT_EQ(header->sectionSize(1), 30);
    EXPECT_GT(header->sectionSize(0), 30) << "the other columns as they were";
    w.finish();
    // A second Ini on the same path reads the file afresh, which shows that the widths were
    // written and not just held in memory.
    EXPECT_NE(ui::Ini(settings.path()).fetch("Ventana BrwCTZadj", "?LIST"), "");
}

TEST_P(AwardBrowseTest, aRejectedListReadShowsTheStopMessage)
{
    addSample();
    // The column is renamed after the rows are in, as storing them needs STATUS. From here on the
    // database rejects the list's query with an error that names the column.
    ASSERT_TRUE(session().db().exec("ALTER TABLE CTZ RENAME COLUMN STATUS TO STATUS_X"));
    for (bool end : {false, true}) {
        SCOPED_TRACE(end ? "ended" : "went on");
        // Both passes share the seams, so the records of the first are cleared; otherwise the
        // count of one stop would fail in the second. stopEnds scripts the answer to the message.
        seams.stops.clear();
        seams.clipboardText.clear();
        seams.stopEnds = end;
        // ending() belongs to the module, so each pass checks it on a new one.
        travo::Module m{""};   // no INI file: nothing in the current folder
        m.setSeams(&seams);
        m.setSecurityFactory(testsupport::openSecurityFactory());
        travo::BrwCTZadj w(session(), m);
        const bool opened = w.open();
        ASSERT_EQ(seams.stops.size(), 1u);
        EXPECT_NE(seams.stops[0].find("STATUS"), std::string::npos) << seams.stops[0];
        EXPECT_FALSE(seams.clipboardText.empty());
        EXPECT_EQ(m.ending(), end);
        // Ended: the window never opens; gone on: it shows an empty list.
        EXPECT_EQ(opened && w.isOpen(), !end);
        // Only the window that went on has a list to look at.
        if (!end) {
            EXPECT_EQ(w.quotations()->rowCount(), 0);
        }
        w.finish();
    }
}

TEST_P(AwardBrowseTest, theAwardButtonsSetTheModeOpenTheConfirmationAndReload)
{
    addSample();
    travo::BrwCTZadj w(session(), module);
    ASSERT_TRUE(w.open());
    struct Call {
        std::string mode, quote, item;
    };
    std::vector<Call> calls;
    // Stands in for the confirmation window. It notes the mode and the buffers the button
    // prepared, then runs the real award change on them and reports completion, so the browse has
    // something true to reload.
    seams.onProcedure["WinCTZadj"] = [&] {
        calls.push_back({module.MODOADJ.clipped(), session().rec.CTZ.CNSCTZ.str(), session().rec.CTZI.ITEM_CTZ.str()});
        travo::AwardChange(session(), seams).run(travo::awardModeFrom(module.MODOADJ), true);
        session().GlobalResponse = ui::RequestCompleted;
    };
    w.items()->select(0);
    // Moving the other lists' buffers must not matter: the buttons take the selected rows.
    session().rec.CTZI.ITEM_CTZ = "9999";
    click(w, "?BUTTON4");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mode, "I");
    EXPECT_EQ(calls[0].quote, "Q1");
    EXPECT_EQ(calls[0].item, "0001");
    // Column 11 shows the item's flag, which was "3" before the click.
    EXPECT_EQ(w.items()->cellText(0, 11), "4");          // reloaded
    EXPECT_EQ(w.items()->selectedRow(), 0);
    EXPECT_EQ(std::get<std::string>(w.quotations()->selectedValue("CTZ:STATUS")), "4");
    EXPECT_EQ(w.statusText().toStdString(), "Cotización 00000003: 1 item adjudicado, estado 3 -> 4");

    // In Q6 item 0001 already has "4", so the global award changes only 0002. That is why the
    // status text counts 1 item and shows the status going from 4 to 4.
    w.quotations()->select(1);
    click(w, "?BUTTON5");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].mode, "G");
    EXPECT_EQ(calls[1].quote, "Q6");
    EXPECT_EQ(flags("Q6", {"0001", "0002"}), "44");
    EXPECT_EQ(listed(*w.items(), "CTZI:ADJUDICADO"), (Strings{"4", "4"}));
    EXPECT_EQ(w.statusText().toStdString(), "Cotización 00000006: 1 item adjudicado, estado 4 -> 4");

    // Left without "Aceptar": said, nothing changed.
    seams.onProcedure["WinCTZadj"] = [&] { session().GlobalResponse = ui::RequestCancelled; };
    // The handler now only reports a cancel, and the browse must tell that from a completed award
    // by GlobalResponse alone.
    click(w, "?BUTTON5");
    EXPECT_EQ(w.statusText().toStdString(), "Cotización 00000006: adjudicación cancelada, nada cambió");
    w.finish();
}

// "Comparar" opens the comparison on the selected quotation (whose
// requisitions it compares) and reads the lists again once it closed.
TEST_P(AwardBrowseTest, compareOpensTheComparisonOfTheSelectedQuotationAndReloads)
{
    addSample();
    travo::BrwCTZadj w(session(), module);
    ASSERT_TRUE(w.open());
    std::vector<std::string> opened;
    seams.onProcedure["WinCTZcmp"] = [&] {
        // The update goes straight to the database, behind the browse's back, so the new flag can
        // appear in the list only if it is read again.
        opened.push_back(session().rec.CTZ.CNSCTZ.str());
        // What an award in the comparison stores.
        ASSERT_TRUE(session().db().exec("UPDATE CTZI SET ADJUDICADO = '4' WHERE CNSCTZ = 'Q1'"));
    };
    w.quotations()->select(0);
    // The sample has no Q9; a button that trusted the buffer would hand that key to the
    // comparison.
    session().rec.CTZ.CNSCTZ = "Q9";   // the button takes the selected row, not the buffer
    click(w, "?BUTTON6");
    EXPECT_EQ(opened, (Strings{"Q1"}));
    EXPECT_EQ(w.items()->cellText(0, 11), "4") << "reloaded";
    EXPECT_EQ(w.statusText().toStdString(),
              "Comparación de la Cotización 00000003 cerrada, listas leídas de nuevo");
    w.finish();
}

TEST_P(AwardBrowseTest, withNothingSelectedTheButtonsOpenNothing)
{
    // Status "2" keeps the quotation out of the list, which leaves nothing to select.
    addQuote("Q1", "00000001", "2");
    addItem("Q1", "0001", "2");
    travo::BrwCTZadj w(session(), module);
    ASSERT_TRUE(w.open());
    EXPECT_EQ(w.quotations()->rowCount(), 0);
    click(w, "?BUTTON5");
    click(w, "?BUTTON4");
    // The seams note each procedure that is opened, so an empty record means that neither button
    // got as far as the confirmation.
    EXPECT_TRUE(seams.procedures.empty());
    w.finish();
}

TEST_P(AwardBrowseTest, tabsChangeOrderAndLocatorAndClearTheHeaderOrder)
{
    addSample();
    travo::BrwCTZadj w(session(), module);
    ASSERT_TRUE(w.open());
    ui::Browse &q = *w.quotations();
    // The window opens on order 2, by number; the second tab stands for order 1, by supplier.
    EXPECT_EQ(q.sortOrder(), 2);
    ui::BrowseHeader *h = q.header();
    QPoint cell = h->sectionCellRect(4).center();   // Emisión
    // Header clicks arrive at the viewport, not at the header itself, so the mouse events are sent
    // there.
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, cell);
    // The key follows the clicked column, which gives quotations with the same date a fixed order.
    EXPECT_EQ(q.currentOrderText(), "+CTZ:F_EMISION,+CTZ:CNSCTZ");
    EXPECT_EQ(w.window().findChild<QTableView *>("?LIST")->model()->headerData(4, Qt::Horizontal).toString(),
              QString::fromUtf8("Emisión[+]"));

    w.control<QTabWidget>("?CURRENTTAB")->setCurrentIndex(1);
    EXPECT_EQ(q.sortOrder(), 1);
    // Changing the tab drops the order chosen in the header; if it stayed, the list would not
    // follow the supplier.
    EXPECT_FALSE(q.sortReplaced());
    EXPECT_EQ(w.quotationSort().sortColumns().size(), 0u);
    EXPECT_EQ(listed(q, "CTZ:CNSCTZ"), (Strings{"Q6", "Q1"}));   // P001 before P002

    auto *entry = w.control<QLineEdit>("?CTZ:IDTERCERO");
    entry->setFocus();
    // The locator belongs to the supplier tab: typing P002 and Return moves from Q6, the first
    // row, to Q1 and loads its record.
    QTest::keyClicks(entry, "P002");
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(session().rec.CTZ.CNSCTZ, "Q1");

    // Runs only when the environment variable is set, and goes back to the first tab before taking
    // the picture.
    if (std::getenv("TRAVO_SCREENSHOTS")) {
        w.control<QTabWidget>("?CURRENTTAB")->setCurrentIndex(0);
        QTemporaryDir shots;
        ASSERT_TRUE(shots.isValid());
        EXPECT_TRUE(w.window().grab().save(shots.filePath("BrwCTZadj.png")));
    }
    w.finish();
}

TRAVO_INSTANTIATE_DB_TESTS(AwardWindowsTest);
// A derived fixture is a test suite of its own in GoogleTest and does not take over the tests of
// its base, so both need their own instantiation.
TRAVO_INSTANTIATE_DB_TESTS(AwardBrowseTest);

} // namespace
