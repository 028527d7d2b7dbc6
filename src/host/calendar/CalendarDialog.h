#pragma once
// The host's date picker: a month calendar with "Aceptar" and "Cancelar".
// Double-click or Enter on a day accepts it.

#include <QDialog>

#include <cstdint>

class QCalendarWidget;

namespace host {

class CalendarDialog : public QDialog {
    Q_OBJECT
public:
    // dayNumber 0 starts on today, without a choice made.
    explicit CalendarDialog(int32_t dayNumber, QWidget *parent = nullptr);

    // Day number of the day shown as selected.
    int32_t selectedDay() const;
    void setSelectedDay(int32_t dayNumber);
    QCalendarWidget *calendar() const { return calendar_; }

private:
    QCalendarWidget *calendar_;
};

// O_CALENDAR: shows the picker on `dayNumber` (0 = none) and returns the
// day chosen. Leaving it without a choice returns `dayNumber` unchanged, so a
// caller that stores the answer keeps the date it had.
int32_t O_CALENDAR(int32_t dayNumber, QWidget *parent = nullptr);

} // namespace host
