/*
 * Drives the preview and progress windows with simulated keys and clicks and checks how they
 * respond. The preview test first runs a three-page report and then opens its page files in a
 * window. Child widgets are found by object name, and both tests wait until the window is exposed
 * before they send input.
 */
#include "platform/report/PreviewWindow.h"
#include "platform/report/ProgressWindow.h"
#include "platform/report/Report.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

report::Layout threePages()
{
    report::Layout l;
    l.bodyArea = {500, 500, 7500, 300};
    l.band("detail", 100).field(0, 0, 3000, 100, "N", "@n5");
    // The break after each detail gives every row its own page; the one after the last row adds no
    // empty fourth page.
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
    EXPECT_EQ(w.pageImage().width(), 816);   // 8.5in at 96 dpi
    QTest::keyClick(&w, Qt::Key_PageDown);
    QTest::keyClick(&w, Qt::Key_PageDown);
    // One press more than there are pages to go: the window stays on page 3.
    QTest::keyClick(&w, Qt::Key_PageDown);
    EXPECT_EQ(w.page(), 3);
    QTest::keyClick(&w, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(w.page(), 1);
    w.findChild<QSpinBox *>("?Page")->setValue(2);
    EXPECT_EQ(w.page(), 2);
    w.setZoom(200);
    EXPECT_EQ(w.pageImage().width(), 1632);

    auto *command = w.findChild<QPushButton *>("?Exportacion");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), "Exportacion");
    QTest::mouseClick(command, Qt::LeftButton);
    QTest::mouseClick(command, Qt::LeftButton);
    EXPECT_EQ(exported, 2);

    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST(ProgressWindow, cancelButtonStopsTheSteps)
{
    report::ProgressWindow w;
    EXPECT_EQ(w.windowTitle(), "Report Progress...");
    EXPECT_TRUE(w.step(0, 10));
    // Nothing here calls show(), so the window has to be up by the first step.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *cancel = w.findChild<QPushButton *>("?Progress:Cancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(w.cancelled());
    // Cancelling lasts: a later step returns false, which tells the caller to stop.
    EXPECT_FALSE(w.step(5, 10));
}

} // namespace
