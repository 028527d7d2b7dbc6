/*
 * Drives the calendar dialog with real clicks and key presses and checks the day number that comes
 * back. O_CALENDAR blocks until its dialog closes, so a modal test first queues its input with
 * whenShown and then makes the call. The queued action has to end by closing the dialog, or the
 * call would not return. Days travel as integer day numbers, and 0 stands for no date.
 */
#include "host/calendar/CalendarDialog.h"

#include "platform/date/Date.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `act` on the calendar once its modal loop is running.
void whenShown(std::function<void(host::CalendarDialog &)> act)
{
    // A zero timer fires once an event loop runs, which here is the dialog's own modal loop. The
    // lambda copies `act` because whenShown has returned by then.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<host::CalendarDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

void click(QWidget &dialog, const char *name)
{
    auto *b = dialog.findChild<QPushButton *>(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

TEST(Calendar, startsOnTheGivenDayOrToday)
{
    const int32_t day = date::fromYmd(2026, 12, 18);
    host::CalendarDialog given(day);
    EXPECT_EQ(given.selectedDay(), day);
    host::CalendarDialog none(0);
    EXPECT_EQ(none.selectedDay(), date::today());
}

TEST(Calendar, acceptedDayIsReturnedAsDayNumber)
{
    const int32_t chosen = date::fromYmd(2027, 2, 28);
    whenShown([chosen](host::CalendarDialog &d) {
        d.setSelectedDay(chosen);
        click(d, "?OK");
    });
    EXPECT_EQ(host::O_CALENDAR(date::fromYmd(2026, 1, 5)), chosen);
}

TEST(Calendar, enterOnADayAcceptsIt)
{
    const int32_t start = date::fromYmd(2026, 3, 10);
    whenShown([](host::CalendarDialog &d) {
        // QTest sends a key straight to the widget it is given, so the focus proxy, where there is
        // one, has to be addressed directly.
        QTest::keyClick(d.calendar()->focusProxy() ? d.calendar()->focusProxy() : d.calendar(), Qt::Key_Right);
        QTest::keyClick(d.calendar()->focusProxy() ? d.calendar()->focusProxy() : d.calendar(), Qt::Key_Return);
    });
    EXPECT_EQ(host::O_CALENDAR(start), start + 1);
}

TEST(Calendar, cancelKeepsTheDateItWasGiven)
{
    const int32_t start = date::fromYmd(2026, 6, 1);
    whenShown([](host::CalendarDialog &d) {
        // The selection moves first, so getting `start` back proves that cancelling dropped it.
        d.setSelectedDay(date::fromYmd(2030, 1, 1));
        click(d, "?Cancel");
    });
    EXPECT_EQ(host::O_CALENDAR(start), start);
    // A dialog opened with 0 shows today, yet cancelling must still return 0.
    whenShown([](host::CalendarDialog &d) { click(d, "?Cancel"); });
    EXPECT_EQ(host::O_CALENDAR(0), 0);
}

} // namespace
