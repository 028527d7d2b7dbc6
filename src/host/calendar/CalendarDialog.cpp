/*
 * Lets the user pick a day in a modal Qt calendar and exchanges it with callers as an integer day
 * number. Two helpers convert between that number and QDate, and O_CALENDAR wraps building,
 * running and reading the dialog.
 */
#include "host/calendar/CalendarDialog.h"

#include "platform/date/Date.h"
#include "platform/ui/DialogButtons.h"

#include <QCalendarWidget>
#include <QDate>
#include <QDialogButtonBox>
#include <QLocale>
#include <QVBoxLayout>

namespace host {

namespace {

QDate toQDate(int32_t day)
{
    // A number that toYmd cannot convert gives an invalid QDate, which callers test with
    // isValid().
    if (auto ymd = date::toYmd(day))
        return QDate(ymd->year, ymd->month, ymd->day);
    return {};
}

int32_t fromQDate(const QDate &d)
{
    return d.isValid() ? date::fromYmd(d.year(), d.month(), d.day()) : 0;
}

} // namespace

CalendarDialog::CalendarDialog(int32_t dayNumber, QWidget *parent)
    : QDialog(parent), calendar_(new QCalendarWidget(this))
{
    setObjectName("O_CALENDAR");
    setWindowTitle(QStringLiteral("Calendario"));
    calendar_->setObjectName("?Calendar");
    calendar_->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setGridVisible(true);
    // The range is set before the selection, because QCalendarWidget keeps the selected date
    // within its minimum and maximum.
    calendar_->setMinimumDate(toQDate(date::kFirstDay));
    calendar_->setMaximumDate(toQDate(date::kLastDay));
    const QDate start = toQDate(dayNumber);
    calendar_->setSelectedDate(start.isValid() ? start : QDate::currentDate());

    QDialogButtonBox *buttons = ui::acceptCancelButtons(*this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(calendar_);
    layout->addWidget(buttons);
}

int32_t CalendarDialog::selectedDay() const { return fromQDate(calendar_->selectedDate()); }

void CalendarDialog::setSelectedDay(int32_t dayNumber)
{
    const QDate d = toQDate(dayNumber);
    // A number without a valid date leaves the present selection as it is.
    if (d.isValid())
        calendar_->setSelectedDate(d);
}

int32_t O_CALENDAR(int32_t dayNumber, QWidget *parent)
{
    CalendarDialog dialog(dayNumber, parent);
    // The dialog's selection counts only after an accept.
    if (dialog.exec() != QDialog::Accepted)
        return dayNumber;
    return dialog.selectedDay();
}

} // namespace host
