/*
 * Drives the preview and progress windows as a user would, with keys, clicks and resizes, and
 * checks what they then show. The preview tests first print a small report from begin to end,
 * because the window is built from the finished page files and the page size in thousandths of an
 * inch. Controls are looked up by object name, such as "?Page". Each test waits until its window
 * is exposed before sending it input or measuring it.
 */
#include "platform/report/PreviewWindow.h"
#include "platform/report/ProgressWindow.h"
#include "platform/report/Report.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The break after each detail puts one record on a page, although the body has room for three, so
// the number of records sets the number of pages.
report::Layout threePages()
{
    report::Layout l;
    l.bodyArea = {500, 500, 7500, 300};
    l.band("detail", 100).field(0, 0, 3000, 100, "N", "@n5");
    l.band("detail").pageBreakAfter = true;
    return l;
}

TEST(PreviewWindow, pagesThroughZoomsAndRunsItsCommands)
{
    report::Report r(threePages());
    ASSERT_TRUE(r.begin());
    for (int i = 1; i <= 3; ++i)
        r.print("detail", report::Values().set("N", i));
    ASSERT_TRUE(r.end());
    ASSERT_EQ(r.pageCount(), 3);

    report::PreviewWindow w(r.pageFiles(), {8500, 11000});
    int exported = 0;
    w.addCommand("Exportacion", [&] { ++exported; });
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.page(), 1);
    w.setZoom(100);
    EXPECT_EQ(w.pageImage().width(), 816);   // 8.5in at 96 dpi
    QTest::keyClick(&w, Qt::Key_PageDown);
    QTest::keyClick(&w, Qt::Key_PageDown);
    // One press more than there are pages to turn: the window stays on the last page.
    QTest::keyClick(&w, Qt::Key_PageDown);
    EXPECT_EQ(w.page(), 3);
    QTest::keyClick(&w, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(w.page(), 1);
    // Setting the spin box's value turns the page, with no Enter needed.
    w.findChild<QSpinBox *>("?Page")->setValue(2);
    EXPECT_EQ(w.page(), 2);
    w.setZoom(200);
    EXPECT_EQ(w.pageImage().width(), 1632);

    auto *command = w.findChild<QPushButton *>("?Exportacion");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), "Exportacion");
    QTest::mouseClick(command, Qt::LeftButton);
    // The second click shows that a command can run again and leaves the preview open.
    QTest::mouseClick(command, Qt::LeftButton);
    EXPECT_EQ(exported, 2);

    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

// A landscape page opens as wide as the view, so that its right edge (the
// date and time of the page header) shows without scrolling sideways, and
// keeps to the view's width when the window is resized; a chosen zoom
// holds.
TEST(PreviewWindow, opensAtPageWidth)
{
    report::Layout l;
    l.paper = {11000, 8500};
    l.headerArea = {300, 300, 10400, 300};
    l.bodyArea = {300, 700, 10400, 7000};
    l.pageHeader.text(8400, 0, 2000, 200, "Hora :", report::Align::Right);
    l.band("detail", 100).field(0, 0, 3000, 100, "N", "@n5");
    report::Report r(l);
    ASSERT_TRUE(r.begin());
    r.print("detail", report::Values().set("N", 1));
    ASSERT_TRUE(r.end());

    report::PreviewWindow w(r.pageFiles(), {11000, 8500});
    w.resize(900, 650);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *view = w.findChild<QScrollArea *>("?PageView");
    ASSERT_NE(view, nullptr);
    // Resizing takes effect through queued events, so they are handled before measuring. The page
    // may be up to 40 pixels narrower than the view, but never wider.
    auto fitsTheView = [&] {
        QCoreApplication::processEvents();
        const int room = view->viewport()->width();
        EXPECT_LE(w.pageImage().width(), room);
        EXPECT_GE(w.pageImage().width(), room - 40);
        EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    };
    EXPECT_TRUE(w.fitsWidth());
    fitsTheView();
    w.resize(700, 600);
    fitsTheView();

    w.setZoom(100);
    EXPECT_FALSE(w.fitsWidth());
    EXPECT_EQ(w.pageImage().width(), 1056);   // 11in at 96 dpi
    QCoreApplication::processEvents();
    // The page's 1056 pixels do not fit in a window 700 wide, so there must be something to
    // scroll.
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
    // kPageWidth goes in place of a percentage and makes the zoom follow the view again.
    w.setZoom(report::PreviewWindow::kPageWidth);
    EXPECT_TRUE(w.fitsWidth());
    fitsTheView();
}

TEST(ProgressWindow, cancelButtonStopsTheSteps)
{
    report::ProgressWindow w;
    EXPECT_EQ(w.windowTitle(), "Report Progress...");
    // A step returns true while the work may go on. It also brings up the window, which the test
    // never shows itself.
    EXPECT_TRUE(w.step(0, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *cancel = w.findChild<QPushButton *>("?Progress:Cancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(w.cancelled());
    // The cancellation lasts: later steps return false, which tells the caller to stop.
    EXPECT_FALSE(w.step(5, 10));
}

} // namespace
