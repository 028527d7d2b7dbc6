#include "support/ListedTexts.h"
#include "support/OpenSecurity.h"
#include "support/QuoteRows.h"
#include "travo/orders/SlcOCPrev.h"

#include "host/demo/DemoData.h"
#include "platform/ui/Browse.h"
#include "platform/ui/BrowseHeader.h"
#include "travo/frame/Module.h"
#include "travo/review/ReviewFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <string>
#include <vector>

namespace reviewtest {
namespace {

using travo::SlcOCPrev;

using testsupport::OpenSecurity;

class SlcOCPrevTest : public ReviewTest {
protected:
    void SetUp() override
    {
        ReviewTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Seams and security must be in the module before a window is built from it.
        module.setSeams(&seams);
        // The factory runs later and copies controlRights at that moment, so rights set by a test
        // count for windows opened afterwards.
        module.setSecurityFactory([this](host::Session &, ui::Seams &) {
            auto s = std::make_unique<OpenSecurity>();
            s->controlRights = controlRights;
            return s;
        });
    }
    void TearDown() override
    {
        // The window holds on to the session and the module, so it goes before the base class
        // closes the session.
        window.reset();
        ReviewTest::TearDown();
    }

    // Opens a new window in place of the last one, so a reference returned by an earlier call is
    // dead after the next.
    SlcOCPrev &openWindow(uint8_t request = 0)
    {
        // Set before the constructor runs, so that the window finds the request whenever it looks
        // for it.
        session->GlobalRequest = request;
        window = std::make_unique<SlcOCPrev>(*session, module);
        EXPECT_TRUE(window->open());
        return *window;
    }
    std::vector<std::string> listed(ui::Browse &b, const std::string &field) { return testsupport::listedTexts(b, field); }
    void supplier(const std::string &id, const std::string &name)
    {
        testsupport::insertSupplier(*session, id, name);
    }

    // Rights by control name, empty unless a test restricts a control.
    std::map<std::string, std::string> controlRights;
    travo::Module module{""};   // no INI file: nothing in the current folder
    std::unique_ptr<SlcOCPrev> window;
};

// Four orders, of which two may appear: O2 has received goods and O4 belongs to company "02". O3
// is stored before O1, so finding 00000101 first shows that the list sorts by number and not by
// insertion.
TEST_P(SlcOCPrevTest, listsOnlyTheSignOnsOrdersWithNothingReceived)
{
    supplier("P1", "Ferreteria El Tornillo");
    order("O3", "00000103", 0, "P1");
    order("O1", "00000101", 0, "P9");        // supplier unknown: blank name
    order("O2", "00000102", 4.5, "P1");      // goods received: never listed
    order("O4", "00000100", 0, "P1", "02");  // another company
    SlcOCPrev &w = openWindow();

    EXPECT_EQ(w.window().windowTitle(), "Revision de Ordenes de Compra Generadas");
    ui::Browse &orders = w.list(SlcOCPrev::Orders);
    EXPECT_EQ(listed(orders, "OCP:NRO_OC"), (std::vector<std::string>{"00000101", "00000103"}));
    EXPECT_EQ(listed(orders, "PRO:RAZONSOCIAL"), (std::vector<std::string>{"", "Ferreteria El Tornillo"}));
    // The select button is for a caller that wants an order back, and this window was opened
    // without a request.
    EXPECT_TRUE(w.isHidden("?Select:2"));

    orders.select(1);
    EXPECT_EQ(w.control<QLabel>("?PRO:RAZONSOCIAL")->text(), "Ferreteria El Tornillo");
    // Going back to the order with the unknown supplier must empty the label, or the name of the
    // previous row would remain beside it.
    orders.select(0);
    EXPECT_EQ(w.control<QLabel>("?PRO:RAZONSOCIAL")->text(), "");

    // The locator of the first tab finds an order by number.
    auto *entry = w.control<QLineEdit>("?OCP:NRO_OC");
    // 00000102 exists but is not in the list, so the locator moves on to the next number,
    // 00000103.
    entry->setText("00000102");
    // setText() does not raise editingFinished, so the signal is sent by hand.
    emit entry->editingFinished();
    EXPECT_EQ(std::get<std::string>(orders.selectedValue("OCP:NRO_OC")), "00000103");
}

// The suppliers run against the numbers: sorted by supplier the orders come as O2, O3, O1, so a
// tab that changed nothing would be noticed.
TEST_P(SlcOCPrevTest, tabsChooseTheOrder)
{
    order("O1", "00000101", 0, "P3");
    order("O2", "00000102", 0, "P1");
    order("O3", "00000103", 0, "P2");
    SlcOCPrev &w = openWindow();
    ui::Browse &orders = w.list(SlcOCPrev::Orders);
    auto *tabs = w.control<QTabWidget>("?CurrentTab");
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "Por Orden de Compra");
    EXPECT_EQ(tabs->tabText(3), "Por Forma de Pago");
    tabs->setCurrentIndex(1);
    // Sort orders count from 1 and tabs from 0, so the second tab is order 2.
    EXPECT_EQ(orders.sortOrder(), 2);
    EXPECT_EQ(listed(orders, "OCP:IDTERCERO"), (std::vector<std::string>{"P1", "P2", "P3"}));
    tabs->setCurrentIndex(0);
    EXPECT_EQ(listed(orders, "OCP:NRO_OC"), (std::vector<std::string>{"00000101", "00000102", "00000103"}));
}

TEST_P(SlcOCPrevTest, headerClickSortsAndATabChangeClearsIt)
{
    order("O1", "00000101", 0, "P3");
    order("O2", "00000102", 0, "P1");
    order("O3", "00000103", 0, "P2");
    SlcOCPrev &w = openWindow();
    w.window().show();
    // The header has its final geometry only once the window is on screen, and the click position
    // is taken from it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window()));
    ui::Browse &orders = w.list(SlcOCPrev::Orders);
    QWidget *header = orders.header()->viewport();
    // Section 1 is the second column. The point is used for the viewport, which is the widget that
    // receives the mouse events.
    const QPoint supplier = orders.header()->sectionCellRect(1).center();
    QTest::mousePress(header, Qt::LeftButton, {}, supplier);
    QTest::mouseRelease(header, Qt::LeftButton, {}, supplier);
    EXPECT_EQ(listed(orders, "OCP:IDTERCERO"), (std::vector<std::string>{"P1", "P2", "P3"}));
    EXPECT_FALSE(w.sorter(SlcOCPrev::Orders).sortColumns().empty());
    // The locator of the tab stays the list's locator.
    EXPECT_EQ(orders.currentLocator(), orders.locator(1));

    // The sort by header belongs to the tab it was made on. Returning to the first tab then gives
    // plain number order again, not the supplier order clicked before.
    w.control<QTabWidget>("?CurrentTab")->setCurrentIndex(2);
    EXPECT_TRUE(w.sorter(SlcOCPrev::Orders).sortColumns().empty());
    w.control<QTabWidget>("?CurrentTab")->setCurrentIndex(0);
    EXPECT_EQ(listed(orders, "OCP:NRO_OC"), (std::vector<std::string>{"00000101", "00000102", "00000103"}));
}

// Builds one chain to follow: O1 item 0002 leads to Q1/0002, from there to R1/0002 and its UPG
// "U1", and one receipt row points at the same order item. O2 has no details, so selecting it must
// empty the lists.
TEST_P(SlcOCPrevTest, detailListsFollowTheSelection)
{
    quotation("Q1", "5", "CT-0001");
    quotationItem("Q1", "0001", "5");
    quotationItem("Q1", "0002", "5");
    rec().RQU.clear();
    rec().RQU.CNSRQU = "R1";
    rec().RQU.NRO_RQU = "RQ-77";
    ASSERT_TRUE(files().RQU.insert());
    rec().RQUI.clear();
    rec().RQUI.CNSRQU = "R1";
    // Only item 0002 gets an RQUI row, so "U1" can appear only if the references follow the second
    // order item.
    rec().RQUI.ITEM_RQU = "0002";
    rec().RQUI.UPG = "U1";
    ASSERT_TRUE(files().RQUI.insert());
    order("O1", "00000101");
    orderItem("O1", "0001", "Q1", "0001");
    orderItem("O1", "0002", "Q1", "0002");
    costLine("O1", "0001", 1500);
    order("O2", "00000102");
    // The receipt rows do not touch the received quantity of O1, which stays 0, so the order is
    // still listed.
    rec().RMR.clear();
    rec().RMR.CNSRMR = "M1";
    rec().RMR.NRO_OC = "00000101";
    rec().RMR.F_RMR = 80010;
    ASSERT_TRUE(files().RMR.insert());
    rec().RMRI.clear();
    rec().RMRI.CNSRMR = "M1";
    rec().RMRI.ITEM_RMR = "0001";
    rec().RMRI.CNSOCP = "O1";
    rec().RMRI.ITEM_OC = "0002";
    rec().RMRI.Q_RECIBIDA = 0;
    ASSERT_TRUE(files().RMRI.insert());

    SlcOCPrev &w = openWindow();
    ui::Browse &items = w.list(SlcOCPrev::Items);
    // Nothing has been selected by hand yet: on opening the first order and its first item are
    // current, and the details are already filled.
    EXPECT_EQ(listed(items, "OCPI:ITEM_OC"), (std::vector<std::string>{"0001", "0002"}));
    EXPECT_EQ(listed(w.list(SlcOCPrev::Costs), "OCPC:ITEM_OCPC"), (std::vector<std::string>{"0001"}));
    EXPECT_EQ(w.control<QLabel>("?OCPI:DESCRIPCION")->text(), "Articulo 0001");

    items.select(1);
    ui::Browse &refs = w.list(SlcOCPrev::References);
    EXPECT_EQ(listed(refs, "CTZ:NRO_CTZ"), (std::vector<std::string>{"CT-0001"}));
    EXPECT_EQ(listed(refs, "RQU:NRO_RQU"), (std::vector<std::string>{"RQ-77"}));
    EXPECT_EQ(listed(refs, "RQUI:UPG"), (std::vector<std::string>{"U1"}));
    EXPECT_EQ(listed(w.list(SlcOCPrev::Receipts), "RMR:NRO_OC"), (std::vector<std::string>{"00000101"}));

    // Row 1 is O2. The references depend on the selected item and not directly on the order, so
    // they must be emptied along with the items.
    w.list(SlcOCPrev::Orders).select(1);
    EXPECT_EQ(items.rowCount(), 0);
    EXPECT_EQ(w.list(SlcOCPrev::Costs).rowCount(), 0);
    EXPECT_EQ(refs.rowCount(), 0);
}

TEST_P(SlcOCPrevTest, deleteButtonNeedsACurrentOrder)
{
    {
        // With no orders there is no current row, and the button has nothing to act on.
        SlcOCPrev &w = openWindow();
        EXPECT_TRUE(w.isDisabled("?Button4"));
        w.finish();
    }
    order("O1", "00000101");
    {
        SlcOCPrev &w = openWindow();
        EXPECT_FALSE(w.isDisabled("?Button4"));
        w.finish();
    }
    // Disabled by the control security, it stays disabled.
    controlRights["?Button4"] = "1D";
    // The rights were changed before this window is opened, because the security object takes its
    // copy then.
    SlcOCPrev &w = openWindow();
    // Selecting a row is what normally enables the button, and here it must not override the
    // security.
    w.list(SlcOCPrev::Orders).select(0);
    EXPECT_TRUE(w.isDisabled("?Button4"));
}

TEST_P(SlcOCPrevTest, deletingTheSelectedOrder)
{
    quotation("Q1", "5");
    quotationItem("Q1", "0001", "5");
    order("O1", "00000101");
    orderItem("O1", "0001", "Q1", "0001");
    order("O2", "00000102");
    SlcOCPrev &w = openWindow();
    ui::Browse &orders = w.list(SlcOCPrev::Orders);
    auto *button = w.control<QPushButton>("?Button4");

    // A refusal first: the same click path, but both orders must remain listed.
    seams.answers = {ui::No};
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(seams.messages.size(), 2u);
    EXPECT_EQ(seams.messages[1].text, "Borrado No Realizado ");
    EXPECT_EQ(orders.rowCount(), 2);

    seams.clearRecord();
    seams.answers = {ui::Ok};
    QTest::mouseClick(button, Qt::LeftButton);
    // Checked before it is used below, since without a deletion there is no result to look at.
    ASSERT_TRUE(w.lastDeletion());
    EXPECT_TRUE(w.lastDeletion()->deleted()) << w.lastDeletion()->error;
    EXPECT_EQ(listed(orders, "OCP:NRO_OC"), (std::vector<std::string>{"00000102"}));
    EXPECT_EQ(itemFlag("Q1", "0001"), "4");
    EXPECT_EQ(quotationStatus("Q1"), "4");
    // O2 has moved into the place of the deleted order and is current, so the button stays
    // enabled.
    EXPECT_FALSE(w.isDisabled("?Button4"));

    // Deletes O2 as well. The list is then empty, and the button must go off with the last row.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(orders.rowCount(), 0);
    EXPECT_TRUE(w.isDisabled("?Button4"));
}

// By keys: Enter on "Borrar" (the confirmation's default OK taken) deletes
// the selected order; the focus is then on the list, so the next Enter
// does not delete the order that became selected, and the status bar names
// the order deleted.
TEST_P(SlcOCPrevTest, enterTwiceDeletesOneOrderAndTheStatusBarNamesIt)
{
    quotation("Q1", "5");
    quotationItem("Q1", "0001", "5");
    quotationItem("Q1", "0002", "5");
    order("O1", "00000101");
    orderItem("O1", "0001", "Q1", "0001");
    orderItem("O1", "0002", "Q1", "0002");
    order("O2", "00000102");
    SlcOCPrev &w = openWindow();
    w.window().activateWindow();
    // Keyboard focus is reported only for an active window, and the check on focusWidget() depends
    // on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window()));
    ui::Browse &orders = w.list(SlcOCPrev::Orders);
    orders.select(0);
    auto *button = w.control<QPushButton>("?Button4");
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    ASSERT_TRUE(w.lastDeletion());
    EXPECT_TRUE(w.lastDeletion()->deleted()) << w.lastDeletion()->error;
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "Esta Seguro - Continuar ?");
    EXPECT_EQ(seams.messages[0].defaultButton, ui::Ok);
    EXPECT_EQ(QApplication::focusWidget(), orders.list());
    // The text repeats the counts of the deletion: two items, no cost lines, and both quotation
    // items put back from "5".
    EXPECT_EQ(w.statusText().toStdString(),
              "Orden de compra 00000101 borrada: 2 items, 0 líneas de costo; 2 items de cotización vuelven a adjudicado");

    // Sent to whichever widget has the focus, as a user's second Enter would be, and not to the
    // button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(listed(orders, "OCP:NRO_OC"), (std::vector<std::string>{"00000102"})) << "the second Enter deletes nothing";
    EXPECT_EQ(seams.messages.size(), 1u);

    // Declined: said in the status bar too.
    button->setFocus();
    seams.answers = {ui::No};
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(w.statusText().toStdString(), "Orden de compra 00000102 no borrada");
    EXPECT_EQ(orders.rowCount(), 1);
}

// When the user ends the application at the stop message, the window must close at once, without
// the usual failure message and without filling its lists again.
TEST_P(SlcOCPrevTest, endingTheApplicationAtTheStopClosesWithoutAnotherRead)
{
    quotation("Q1", "5");
    quotationItem("Q1", "0001", "5");
    order("O1", "00000101");
    orderItem("O1", "0001", "Q1", "0001");
    // The trigger fires for each cost line deleted, so without this row the deletion would succeed
    // and no stop would appear.
    costLine("O1", "0001", 10);
    if (isPostgres()) {
        ASSERT_TRUE(db().exec("CREATE FUNCTION refuse_ocpc() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE "
                              "EXCEPTION 'rechazado'; END $$"));
        ASSERT_TRUE(db().exec("CREATE TRIGGER refuse_ocpc BEFORE DELETE ON OCPC FOR EACH ROW EXECUTE FUNCTION "
                              "refuse_ocpc()"));
    } else {
        ASSERT_TRUE(db().exec("CREATE TRIGGER refuse_ocpc BEFORE DELETE ON OCPC BEGIN SELECT RAISE(ABORT, "
                              "'rechazado'); END"));
    }
    SlcOCPrev &w = openWindow();
    seams.clearRecord();
    seams.answers = {ui::Ok};
    // Makes the scripted stop answer by ending the application.
    seams.stopEnds = true;
    QTest::mouseClick(w.control<QPushButton>("?Button4"), Qt::LeftButton);
    ASSERT_EQ(seams.stops.size(), 1u);
    EXPECT_EQ(seams.messages.size(), 1u) << "only the confirmation";
    EXPECT_TRUE(module.ending());
    EXPECT_FALSE(w.isOpen());
    // The refused deletion was undone, so the quotation item still counts as ordered.
    EXPECT_EQ(itemFlag("Q1", "0001"), "5");
}

TEST_P(SlcOCPrevTest, selectRequestOffersSelect)
{
    order("O1", "00000101");
    SlcOCPrev &w = openWindow(ui::Request::Select);
    // Opened to select, the window shows the button that is hidden in plain use.
    EXPECT_FALSE(w.isHidden("?Select:2"));
    QTest::mouseClick(w.control<QPushButton>("?Select:2"), Qt::LeftButton);
    // The chosen order is handed over in the session's OCP record, which must still hold it after
    // the window has finished.
    EXPECT_EQ(w.finish(), ui::RequestCompleted);
    EXPECT_EQ(rec().OCP.NRO_OC.clipped(), "00000101");
}

// The demo company's window, grabbed into a folder of the test's own.
TEST_P(SlcOCPrevTest, showsTheDemoCompany)
{
    std::string err;
    ASSERT_TRUE(host::demo::loadDemo(db(), &err)) << err;
    SlcOCPrev &w = openWindow();
    w.window().show();
    // Lets the pending paint and layout events run before the window is grabbed.
    QApplication::processEvents();
    EXPECT_GT(w.list(SlcOCPrev::Orders).rowCount(), 0);
    // The folder and its pictures are removed when this object goes out of scope.
    QTemporaryDir shots;
    ASSERT_TRUE(shots.isValid());
    EXPECT_TRUE(w.window().grab().save(shots.filePath("SlcOCPrev.png")));
    // An item is selected before the third tab of the lower sheet is shown, so that the second
    // picture has a current item behind it.
    w.list(SlcOCPrev::Items).select(0);
    w.control<QTabWidget>("?Sheet2")->setCurrentIndex(2);
    QApplication::processEvents();
    EXPECT_TRUE(w.window().grab().save(shots.filePath("SlcOCPrev-refs.png")));
}

TRAVO_INSTANTIATE_DB_TESTS(SlcOCPrevTest);

} // namespace
} // namespace reviewtest
