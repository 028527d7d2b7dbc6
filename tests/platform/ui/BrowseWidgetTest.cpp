// Browse on a real list widget, offscreen: scrolling reads more, keys jump
// and locate, the select button hands the row over.

#include "BrowseFixture.h"

#include "platform/date/Date.h"
#include "platform/ui/BrowseHeader.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

using namespace browsetest;

namespace {

// Drives a Browse through a table view on screen with simulated scrolling, keys and mouse, and
// checks the selected row in rec, the rows loaded and the column widths. SetUp inserts 300 rows,
// more than the view can show at once, and places a line edit in the view for the entry locator. A
// test sets up its orders and page size first and then calls show, which adds the usual columns
// and opens the list; tests that need other columns show the view and open the list themselves.
class BrowseWidgetTest : public BrowseDbTest {
protected:
    void SetUp() override
    {
        BrowseDbTest::SetUp();
        // A skip in the base class returns from that function alone, so this check is needed
        // before the database is used.
        if (IsSkipped())
            return;
        const char *names[] = {"Ana", "Bruno", "Carla", "Diego", "Elena", "Fabio"};
        for (int i = 0; i < 300; ++i) {
            char id[8];
            std::snprintf(id, sizeof id, "I%03d", i);
            // The number in the name, the amount and the day all follow i, so a cell can be
            // foretold from its row: I001 is Bruno101 with amount 1 and day 80001. One group for
            // all rows makes the key TLLAVE1 order them by name.
            add(id, "A", std::string(names[i % 6]) + std::to_string(100 + i), i, 80000 + i);
        }
        view.resize(400, 300);
        // The view is the parent and deletes the line edit, so the fixture holds a plain pointer.
        entry = new QLineEdit(&view);
    }
    void show(ui::Browse &b)
    {
        // The first column has no group while the next two share the group Valores; the header
        // tests rely on this. The list is opened at the end, so orders, page size and buttons must
        // be set before the call.
        b.addColumn({"Nombre", "", 40, "@s20", "T:NAME"});
        b.addColumn({"Monto", "Valores", 30, "@n8.2", "T:AMOUNT", Qt::AlignRight | Qt::AlignVCenter});
        b.addColumn({"Fecha", "Valores", 30, "@d6.", "T:DAY"});
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        b.open();
    }
    QTableView view;
    QLineEdit *entry = nullptr;
};

TEST_P(BrowseWidgetTest, scrollingToTheBottomReadsTheNextPage)
{
    ui::Browse b(db(), rec, &view);
    b.addSortOrder(*rec.def().key("TLLAVE0"));
    b.setPageSize(40);
    show(b);
    int before = b.rowCount();
    EXPECT_LT(before, 300);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    // Lets any reading or layout work left in the event queue finish before the rows are counted.
    QCoreApplication::processEvents();
    EXPECT_GT(b.rowCount(), before);
    EXPECT_EQ(b.cellText(1, 0), "Bruno101");
    EXPECT_EQ(b.cellText(1, 1), "1.00");
    EXPECT_EQ(b.cellText(1, 2), QString::fromStdString(date::formatDmy(80001)));
}

// No header, group header or value read is cut; numbers without an
// alignment of their own are right-aligned, texts left.
TEST_P(BrowseWidgetTest, columnsShowHeadersGroupsAndValuesWhole)
{
    add("J001", "A", "WWWWWWWWWWWWWWWWWWWW", 1, 80000);   // as wide as the column holds
    ui::Browse b(db(), rec, &view);
    b.addSortOrder(*rec.def().key("TLLAVE0"));
    b.addColumn({"Nombre", "", 4, "@s60", "T:NAME"});                      // a format far too narrow
    // The group covers this column alone, so the column by itself must be wide enough for the long
    // group title.
    b.addColumn({"Monto", "Un grupo de columnas con nombre largo", 4, "@n8.2", "T:AMOUNT"});
    b.addColumn({"Dias", "", 2, "@n4", "T:AMOUNT"});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    b.open();
    QHeaderView *h = view.horizontalHeader();
    const QFontMetrics fm = view.fontMetrics(), hm = h->fontMetrics();
    int longest = 0;
    // Compares with the rows loaded so far, since the width follows the values read and not the
    // whole table.
    for (int r = 0; r < b.rowCount(); ++r)
        longest = std::max(longest, fm.horizontalAdvance(b.cellText(r, 0)));
    EXPECT_GE(h->sectionSize(0), longest);
    EXPECT_GE(h->sectionSize(0), hm.horizontalAdvance("Nombre"));
    EXPECT_GE(h->sectionSize(1), hm.horizontalAdvance("Un grupo de columnas con nombre largo"));
    EXPECT_GE(h->sectionSize(2), hm.horizontalAdvance("Dias"));
    EXPECT_TRUE(Qt::Alignment(b.list()->model()->index(0, 1).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight);
    EXPECT_TRUE(Qt::Alignment(b.list()->model()->index(0, 0).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignLeft);
}

// Texts as a text picture shows them: cut to its width, blanks trimmed at
// both ends, digits of any shape, letters beyond ASCII; each page read
// again after another still fits.
TEST_P(BrowseWidgetTest, everyTextShownFitsItsColumnPageAfterPage)
{
    // With the picture @s8, the 16 letters M are cut to eight and the blanks around WWW are
    // dropped. What must fit is the resulting text, not the stored one.
    const std::vector<std::string> names = {"  WWW", "MMMMMMMMMMMMMMMM", "11111111", "0000000", "W1W1W1W1W",
                                            "ÑÑÑÑÑÑÑÑÑ", "i i i i i i i", "88888888", "MMMMMMMW  "};
    for (std::size_t i = 0; i < names.size(); ++i)
        add("K" + std::to_string(i), "B", names[i], double(i));
    ui::Browse b(db(), rec, &view);
    b.addSortOrder(*rec.def().key("TLLAVE0"));
    b.addRange("T:GRP", [] { return db::Value(std::string("B")); });
    // Nine rows in pages of three, so the widest texts are spread over different pages.
    b.setPageSize(3);
    b.addColumn({"N", "", 2, "@s8", "T:NAME"});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    b.open();
    QHeaderView *h = view.horizontalHeader();
    const QFontMetrics fm = view.fontMetrics();
    std::vector<QString> shown;
    auto expectFits = [&](const char *where) {
        for (int r = 0; r < b.rowCount(); ++r) {
            shown.push_back(b.cellText(r, 0));
            EXPECT_GE(h->sectionSize(0), fm.horizontalAdvance(shown.back())) << where << " " << shown.back().toStdString();
        }
    };
    // The second round reads the pages again after the jumps to the last and first page, when the
    // column has already been widened.
    for (int round = 0; round < 2; ++round) {
        expectFits("first");
        while (b.fetchForward())
            expectFits("forward");
        b.last();
        expectFits("last");
        b.first();
    }
    EXPECT_NE(std::find(shown.begin(), shown.end(), QString("WWW")), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), QString("MMMMMMMM")), shown.end());
    // Nine letters are cut to eight. In UTF-8 each of them takes two bytes, so this also shows
    // that the width counts characters and not bytes.
    EXPECT_NE(std::find(shown.begin(), shown.end(), QString::fromUtf8("ÑÑÑÑÑÑÑÑ")), shown.end());
}

TEST_P(BrowseWidgetTest, ctrlEndAndCtrlHomeJumpToTheEnds)
{
    ui::Browse b(db(), rec, &view);
    b.addSortOrder(*rec.def().key("TLLAVE0"));
    b.setPageSize(30);
    show(b);
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(rec.ID, "I299");
    // The current index is a position among the loaded rows, so after the jump it is the last
    // loaded row and not 299.
    EXPECT_EQ(view.currentIndex().row(), b.rowCount() - 1);
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(rec.ID, "I298");
    // Scrolling to the top reads the rows above; the selection stays on its row.
    int loaded = b.rowCount();
    // Rows inserted on top shift the index of the selected row, so the checks below go by its id.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->minimum());
    EXPECT_GT(b.rowCount(), loaded);
    EXPECT_EQ(rec.ID, "I298");
    EXPECT_EQ(std::get<std::string>(b.selectedValue("T:ID")), "I298");
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(rec.ID, "I000");
    EXPECT_TRUE(b.atStart());
    // Down walks on through every page to the last row.
    for (int i = 0; i < 299; ++i)
        QTest::keyClick(&view, Qt::Key_Down);
    // 299 steps from I000 lead to I299, across the borders between pages of 30.
    EXPECT_EQ(rec.ID, "I299");
    EXPECT_TRUE(b.atEnd());
}

TEST_P(BrowseWidgetTest, homeAndEndGoToTheFirstAndTheLastRow)
{
    ui::Browse b(db(), rec, &view);
    b.addSortOrder(*rec.def().key("TLLAVE0"));
    b.setPageSize(30);
    show(b);
    view.setFocus();
    // Keys of the numeric keypad arrive with the keypad modifier set, and they must act like the
    // plain ones.
    for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
        SCOPED_TRACE(int(mods));
        QTest::keyClick(&view, Qt::Key_End, mods);
        EXPECT_EQ(rec.ID, "I299");
        EXPECT_TRUE(b.atEnd());
        EXPECT_EQ(view.currentIndex().row(), b.rowCount() - 1);
        QTest::keyClick(&view, Qt::Key_Home, mods);
        EXPECT_EQ(rec.ID, "I000");
        EXPECT_TRUE(b.atStart());
        EXPECT_EQ(view.currentIndex().row(), 0);
    }
}

TEST_P(BrowseWidgetTest, stepAndEntryLocatorsPositionTheList)
{
    ui::Browse b(db(), rec, &view);
    // Both orders use the same key and differ just in the locator: the first takes keys typed in
    // the list, the second takes its text from the line edit.
    b.addSortOrder(*rec.def().key("TLLAVE1"), std::make_unique<ui::StepLocator>("T:NAME"));
    b.addSortOrder(*rec.def().key("TLLAVE1"), std::make_unique<ui::EntryLocator>("T:NAME", entry));
    b.setPageSize(20);
    show(b);
    view.setFocus();
    // One letter jumps to the first name at or after it; Diego103 is the lowest of the names with
    // D.
    QTest::keyClick(&view, Qt::Key_D);
    EXPECT_EQ(rec.NAME, "Diego103");
    EXPECT_EQ(view.currentIndex().row(), b.selectedRow());

    // Makes the second order current and with it the entry locator.
    b.setSort(2);
    entry->setFocus();
    QTest::keyClicks(entry, "Elena2");
    QTest::keyClick(entry, Qt::Key_Return);
    // Names compare as text, so Elena2 comes after Elena194 and the next name is Elena200.
    EXPECT_EQ(rec.NAME, "Elena200");
}

TEST_P(BrowseWidgetTest, selectButtonAndDoubleClickHandTheRowOver)
{
    ui::Browse b(db(), rec, &view);
    b.addSortOrder(*rec.def().key("TLLAVE0"));
    // Declared after b and as a child of the view, the button is destroyed first and takes itself
    // out of the view.
    QPushButton select("&Seleccionar", &view);
    std::vector<std::string> chosen;
    b.setSelectButton(&select, [&] { chosen.push_back(rec.ID.str()); });
    show(b);
    select.show();
    b.select(3);
    // With the buffer emptied, I003 can reach the callback only if the button puts the selected
    // row back into it first.
    rec.clear();
    QTest::mouseClick(&select, Qt::LeftButton);
    QRect cell = view.visualRect(view.model()->index(5, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    // The single click on row 5 selects it without choosing it, so there are two entries: one from
    // the button and one from the double click.
    EXPECT_EQ(chosen, (std::vector<std::string>{"I003", "I005"}));
}

TEST_P(BrowseWidgetTest, groupedHeadersDoubleTheHeaderAndKeepCellsBelowTheBand)
{
    ui::Browse b(db(), rec, &view);
    b.addSortOrder(*rec.def().key("TLLAVE0"));
    show(b);
    ui::BrowseHeader *h = b.header();
    ASSERT_TRUE(h->hasGroups());
    QRect grouped = h->sectionCellRect(1);
    QRect plain = h->sectionCellRect(0);
    // A column without a group uses the full height of the header, while a grouped one starts
    // below the band; both end at the same bottom line.
    EXPECT_EQ(plain.top(), 0);
    EXPECT_GT(grouped.top(), 0);
    EXPECT_EQ(grouped.bottom(), plain.bottom());
    b.setHeaderText(0, "Nombre[+]");
    EXPECT_EQ(view.model()->headerData(0, Qt::Horizontal).toString(), "Nombre[+]");
}

// A column the user gave a width (by dragging its border, or as the window
// was left) keeps it when wider values are read; the others still grow.
TEST_P(BrowseWidgetTest, aHeldColumnKeepsItsWidthAsRowsAreRead)
{
    ui::Browse b(db(), rec, &view);
    b.addSortOrder(*rec.def().key("TLLAVE0"));
    show(b);
    auto *header = qobject_cast<ui::BrowseHeader *>(view.horizontalHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_FALSE(header->held(0));

    // The user drags the border of "Nombre" to the left.
    const int border = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    // Close to the bottom of the header, in the part below the group band.
    const int y = header->height() - 4;
    const int before = header->sectionSize(0);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(border, y));
    QTest::mouseMove(header->viewport(), QPoint(border - 20, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(border - 20, y));
    // Had the drag not narrowed the column, the later check that its width is kept would prove
    // nothing, so the test stops here.
    ASSERT_LT(header->sectionSize(0), before) << "the drag resized the column";
    EXPECT_TRUE(header->held(0));
    const int narrowed = header->sectionSize(0);
    const int amounts = header->sectionSize(1);

    // I000A sorts right after I000, so the reload reads it with the first page, and its wide name
    // and amount put both columns to the test at once.
    add("I000A", "A", "WWWWWWWWWWWWWWWWWWWW", 12345678.5, 80000);   // as wide as a name goes
    b.reload();
    EXPECT_EQ(header->sectionSize(0), narrowed);
    EXPECT_GT(header->sectionSize(1), amounts) << "a column not held grows to the amount read";
}

TRAVO_INSTANTIATE_DB_TESTS(BrowseWidgetTest);

} // namespace
