// Header-click sorting driven by real mouse events on an offscreen list.

#include "travo/frame/HeaderSortClass.h"

#include "host/dictionary/Records.h"
#include "platform/ui/Browse.h"
#include "platform/ui/BrowseHeader.h"
#include "support/ListedTexts.h"
#include "support/SessionTest.h"

#include <QTableView>
#include <QTest>

namespace {

using travo::HeaderSortClass;

// Shows five quotations in a real list window with a sorter attached. Tests click header sections
// by index: 0 number, 1 supplier, 2 date, 3 the computed name.
class HeaderSortTest : public testsupport::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be checked before the session is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Chosen for ties and edge cases: K2 and K4 share a supplier, as do K3 and K5; K1 and K4
        // share a date; K5 has none; and p200 is in lower case.
        struct Q {
            const char *cns, *nro, *supplier;
            int32_t emision;
        } quotes[] = {
            {"K1", "00000003", "p200", 80010}, {"K2", "00000001", "P100", 80030}, {"K3", "00000002", "P300", 80020},
            {"K4", "00000005", "P100", 80010}, {"K5", "00000004", "P300", 0},
        };
        for (const Q &q : quotes) {
            host::CTZRecord &c = session().rec.CTZ;
            // The session has one quotation record, reused for each insert, so leftovers of the
            // previous one are cleared.
            c.clear();
            c.CNSCTZ = q.cns;
            c.COMPANIA = "01";
            c.BODEGA = "01";
            c.NRO_CTZ = q.nro;
            c.IDTERCERO = q.supplier;
            c.F_EMISION = q.emision;
            c.STATUS = "3";
            ASSERT_TRUE(session().Access.CTZ.insert());
        }
        host::CTZRecord &c = session().rec.CTZ;
        browse = std::make_unique<ui::Browse>(session().db(), c, &view);
        // The order of these two calls gives the tab numbers: setSort(2) later picks CTZLLAVE4.
        browse->addSortOrder(*c.def().key("CTZLLAVE"));
        browse->addSortOrder(*c.def().key("CTZLLAVE4"));
        browse->addRange("CTZ:COMPANIA", [] { return db::Value(std::string("01")); });
        browse->addRange("CTZ:BODEGA", [] { return db::Value(std::string("01")); });
        // Worked out from the record and not a database column, so the list cannot be sorted by
        // it.
        browse->addField("LOC:NOMBRE", [&c] { return db::Value("Prov " + c.IDTERCERO.str()); });
        browse->addColumn({"Cotizacion", "", 64, "@s16", "CTZ:NRO_CTZ"});
        browse->addColumn({"Proveedor", "", 82, "@s20", "CTZ:IDTERCERO"});
        browse->addColumn({"Emisión", "Fecha de", 40, "@d6.", "CTZ:F_EMISION"});
        browse->addColumn({"Nombre", "", 60, "@s20", "LOC:NOMBRE"});
        view.resize(600, 300);
        view.show();
        // Section positions are needed for the clicks, so the window must be up first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        browse->open();
        // Comes after the columns are added and the list is open. The key passed here is what ends
        // each applied order as +CTZ:CNSCTZ.
        sorter.Init(*browse, c.def().key("CTZLLAVE0"));
    }
    // Undoes SetUp in reverse: the sorter lets go of the browse, then the browse goes, then the
    // session it reads from. It also runs after a skipped SetUp, when the sorter was never given a
    // browse.
    void TearDown() override
    {
        sorter.Kill();
        browse.reset();
        SessionTest::TearDown();
    }

    // A Qt scroll area receives its mouse events on the viewport, so they are sent there and not
    // to the header itself.
    QWidget *headerArea() { return browse->header()->viewport(); }
    QPoint cellCenter(int section) { return browse->header()->sectionCellRect(section).center(); }
    void click(int section, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(headerArea(), Qt::LeftButton, mods, cellCenter(section));
        QTest::mouseRelease(headerArea(), Qt::LeftButton, mods, cellCenter(section));
    }
    // Reads the headings from the model, with the sort marks such as [+] or [-2] that the sorter
    // adds.
    std::vector<std::string> headers()
    {
        std::vector<std::string> out;
        for (int i = 0; i < 4; ++i)
            out.push_back(view.model()->headerData(i, Qt::Horizontal).toString().toStdString());
        return out;
    }
    std::vector<std::string> listed(const char *field) { return testsupport::listedTexts(*browse, field); }

    // Declared before the browse that points to it, so it is destroyed after it.
    QTableView view;
    std::unique_ptr<ui::Browse> browse;
    HeaderSortClass sorter;
};

using Strings = std::vector<std::string>;

TEST_P(HeaderSortTest, plainClicksSortAscendingThenDescendingWithTheKeyAsTieBreaker)
{
    // Before any click the list is in number order: 1 is K2, 2 is K3, 3 is K1, 4 is K5 and 5 is
    // K4.
    EXPECT_EQ(listed("CTZ:CNSCTZ"), (Strings{"K2", "K3", "K1", "K5", "K4"}));
    click(1);
    EXPECT_EQ(headers(), (Strings{"Cotizacion", "Proveedor[+]", "Emisión", "Nombre"}));
    EXPECT_EQ(sorter.appliedOrder(), "+UPPER(CTZ:IDTERCERO),+CTZ:CNSCTZ");
    EXPECT_EQ(listed("CTZ:CNSCTZ"), (Strings{"K2", "K4", "K1", "K3", "K5"}));   // p200 sorts as P200

    click(1);
    EXPECT_EQ(headers()[1], "Proveedor[-]");
    EXPECT_EQ(sorter.appliedOrder(), "-UPPER(CTZ:IDTERCERO),+CTZ:CNSCTZ");
    // The suppliers are reversed but the key stays ascending, so K3 still precedes K5 and K2
    // precedes K4.
    EXPECT_EQ(listed("CTZ:CNSCTZ"), (Strings{"K3", "K5", "K1", "K2", "K4"}));

    // A plain click on another column drops the previous one and starts ascending.
    click(2);
    EXPECT_EQ(headers(), (Strings{"Cotizacion", "Proveedor", "Emisión[+]", "Nombre"}));
    EXPECT_EQ(sorter.appliedOrder(), "+CTZ:F_EMISION,+CTZ:CNSCTZ");
    EXPECT_EQ(listed("CTZ:CNSCTZ"), (Strings{"K5", "K1", "K4", "K3", "K2"}));   // no date first
}

TEST_P(HeaderSortTest, ctrlClicksNumberTheColumnsAndReverseOneAlreadyChosen)
{
    click(0, Qt::ControlModifier);
    // A single column is marked without a number; numbers appear from the second on.
    EXPECT_EQ(headers()[0], "Cotizacion[+]");
    click(1, Qt::ControlModifier);
    click(2, Qt::ControlModifier);
    EXPECT_EQ(headers(), (Strings{"Cotizacion[+1]", "Proveedor[+2]", "Emisión[+3]", "Nombre"}));
    // A second Ctrl click reverses the column in place: it stays number 2.
    click(1, Qt::ControlModifier);
    EXPECT_EQ(headers(), (Strings{"Cotizacion[+1]", "Proveedor[-2]", "Emisión[+3]", "Nombre"}));
    EXPECT_EQ(sorter.appliedOrder(), "+UPPER(CTZ:NRO_CTZ),-UPPER(CTZ:IDTERCERO),+CTZ:F_EMISION,+CTZ:CNSCTZ");
    EXPECT_EQ(browse->currentOrderText(), "+UPPER(CTZ:NRO_CTZ),-UPPER(CTZ:IDTERCERO),+CTZ:F_EMISION,+CTZ:CNSCTZ");

    // A plain click starts again on one column.
    click(0);
    EXPECT_EQ(headers(), (Strings{"Cotizacion[+]", "Proveedor", "Emisión", "Nombre"}));
    EXPECT_EQ(sorter.appliedOrder(), "+UPPER(CTZ:NRO_CTZ),+CTZ:CNSCTZ");
}

// Shift drops the chosen columns whichever section is clicked, but the list does not go back to
// the tab's order: it is left sorted by the key alone.
TEST_P(HeaderSortTest, shiftClickDropsTheColumnsAndLeavesTheKeyOrder)
{
    click(0, Qt::ControlModifier);
    click(1, Qt::ControlModifier);
    click(1, Qt::ShiftModifier);
    EXPECT_EQ(headers(), (Strings{"Cotizacion", "Proveedor", "Emisión", "Nombre"}));
    EXPECT_TRUE(sorter.sortColumns().empty());
    EXPECT_EQ(sorter.appliedOrder(), "+CTZ:CNSCTZ");
    EXPECT_EQ(listed("CTZ:CNSCTZ"), (Strings{"K1", "K2", "K3", "K4", "K5"}));
    // Counted from one, so 2 is section 1; 0 means none. The column stays remembered although its
    // mark is gone, which is why the next plain click turns it to descending instead of starting
    // ascending.
    EXPECT_EQ(sorter.lastSort(), 2);
    click(1);
    EXPECT_EQ(headers()[1], "Proveedor[-]");
}

TEST_P(HeaderSortTest, computedColumnsNeverSort)
{
    QTest::mousePress(headerArea(), Qt::LeftButton, {}, cellCenter(3));
    // -1 means that no cell looks pressed: the press is refused at once, not at release.
    EXPECT_EQ(browse->header()->pressedSection(), -1);
    QTest::mouseRelease(headerArea(), Qt::LeftButton, {}, cellCenter(3));
    EXPECT_EQ(headers()[3], "Nombre");
    EXPECT_EQ(sorter.appliedOrder(), "");
    EXPECT_FALSE(browse->sortReplaced());
}

// The sort happens on release, and only over the cell that was pressed. Leaving it lifts the cell,
// and coming back presses it again.
TEST_P(HeaderSortTest, theCellLooksPressedWhileHeldAndDraggingOutCancels)
{
    QPoint in = cellCenter(1);
    QPoint out = cellCenter(2);
    QTest::mousePress(headerArea(), Qt::LeftButton, {}, in);
    EXPECT_EQ(browse->header()->pressedSection(), 1);
    EXPECT_EQ(sorter.pressState(), HeaderSortClass::PressedInside);
    QTest::mouseMove(headerArea(), out);
    EXPECT_EQ(browse->header()->pressedSection(), -1);
    EXPECT_EQ(sorter.pressState(), HeaderSortClass::PressedOutside);
    QTest::mouseMove(headerArea(), in);
    EXPECT_EQ(browse->header()->pressedSection(), 1);
    // Released over column 2, which must not be sorted either.
    QTest::mouseMove(headerArea(), out);
    QTest::mouseRelease(headerArea(), Qt::LeftButton, {}, out);
    EXPECT_EQ(sorter.pressState(), HeaderSortClass::NoPress);
    EXPECT_EQ(headers()[1], "Proveedor");
    EXPECT_EQ(headers()[2], "Emisión");
    EXPECT_FALSE(browse->sortReplaced());
    // The list takes the focus even though the click came to nothing.
    EXPECT_EQ(view.hasFocus(), true);
}

TEST_P(HeaderSortTest, aPressOnTheColumnBorderResizesInsteadOfSorting)
{
    ui::BrowseHeader *h = browse->header();
    int width = h->sectionSize(0);
    // The left edge of section 1 is the right edge of section 0, so one pixel before it lies in
    // the grip that resizes section 0.
    int border = h->sectionViewportPosition(1);
    QPoint at(border - 1, h->height() / 2);
    QTest::mousePress(headerArea(), Qt::LeftButton, {}, at);
    EXPECT_EQ(h->pressedSection(), -1);
    QTest::mouseMove(headerArea(), at + QPoint(30, 0));
    QTest::mouseRelease(headerArea(), Qt::LeftButton, {}, at + QPoint(30, 0));
    EXPECT_EQ(h->sectionSize(0), width + 30);
    EXPECT_EQ(headers()[0], "Cotizacion");
    EXPECT_EQ(headers()[1], "Proveedor");
    EXPECT_FALSE(browse->sortReplaced());
}

// Changing tabs replaces the header sort altogether, and the remembered column goes back to 0 as
// well.
TEST_P(HeaderSortTest, aTabChangeClearsTheMarksAndTakesTheTabsOrder)
{
    click(1);
    click(0, Qt::ControlModifier);
    browse->setSort(2);
    EXPECT_EQ(headers(), (Strings{"Cotizacion", "Proveedor", "Emisión", "Nombre"}));
    EXPECT_TRUE(sorter.sortColumns().empty());
    EXPECT_EQ(sorter.lastSort(), 0);
    EXPECT_EQ(browse->currentOrderText(), "+CTZ:COMPANIA,+CTZ:BODEGA,+CTZ:IDTERCERO");
}

TEST_P(HeaderSortTest, aClickOnADataRowSelectsIt)
{
    // Row 2 counts from zero: the opening order is K2, K3, K1, so the record must now hold K1.
    QRect cell = view.visualRect(view.model()->index(2, 1));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(browse->selectedRow(), 2);
    EXPECT_EQ(session().rec.CTZ.CNSCTZ, "K1");
    EXPECT_FALSE(browse->sortReplaced());
}

// Needs no database or list: OrderComponent() works from its arguments on a sorter without Init().
// Number, date, time and @e pictures sort on the plain field; other pictures, an empty one
// included, sort as text through UPPER so that case does not matter.
TEST(HeaderSortComponents, picturesDecideBetweenPlainAndUpper)
{
    HeaderSortClass s;
    EXPECT_EQ(s.OrderComponent('+', "CTZ:NRO_CTZ", "@s16"), "+UPPER(CTZ:NRO_CTZ)");
    EXPECT_EQ(s.OrderComponent('-', "CTZ:F_EMISION", "@d6."), "-CTZ:F_EMISION");
    EXPECT_EQ(s.OrderComponent('+', "CTZI:Q_COTIZ", "@n12.2"), "+CTZI:Q_COTIZ");
    EXPECT_EQ(s.OrderComponent('+', "X:T", "@t4"), "+X:T");
    EXPECT_EQ(s.OrderComponent('+', "X:E", "@e12"), "+X:E");
    EXPECT_EQ(s.OrderComponent('+', "X:P", ""), "+UPPER(X:P)");
    EXPECT_EQ(s.OrderComponent('+', "X:P", "@P###P"), "+UPPER(X:P)");
}

TRAVO_INSTANTIATE_DB_TESTS(HeaderSortTest);

} // namespace
