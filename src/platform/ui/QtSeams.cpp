/*
 * Answers the window procedures' modal requests with real Qt dialogs, the system clipboard and the
 * desktop's file associations. Dialogs run modally over the widget that parent() picks at the
 * moment of the call, so stacking follows the window then open. Procedures and lookups are passed
 * straight through, and an empty function counts as nothing done or as cancelled.
 */
#include "platform/ui/QtSeams.h"

#include "platform/ui/DialogButtons.h"
#include "platform/ui/HelpViewer.h"
#include "platform/ui/WindowMemory.h"

#include "platform/date/Date.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowManager.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDate>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>
#include <QVBoxLayout>

namespace ui {

// A box belongs over the window that raised it: the top window open, else
// the host's window, else whatever is active.
QWidget *QtSeams::parent() const
{
    if (QWidget *w = WindowManager::activeWindow())
        return w;
    return parent_ ? parent_ : QApplication::activeWindow();
}

Button QtSeams::message(const std::string &text, const std::string &caption, Icon icon, Buttons buttons,
                        Button defaultButton)
{
    return showMessage(parent(), text, caption, icon, buttons, defaultButton);
}

void QtSeams::showHelp(const std::string &title, const std::string &markdown)
{
    HelpViewer viewer(QString::fromStdString(title), QString::fromStdString(markdown), parent());
    // Restored before exec() so the viewer opens in its place, and saved after it, while the
    // closed viewer still exists and holds its final geometry.
    if (places_)
        restoreWindowPlace(*places_, "HelpViewer", viewer);
    viewer.exec();
    if (places_)
        saveWindowPlace(*places_, "HelpViewer", viewer);
}

bool QtSeams::stop(const std::string &text)
{
    // The double bar leaves a blank line before the question. No is the default, so ending the
    // application takes a deliberate Yes.
    Button b = showMessage(parent(), text + "||¿Terminar la aplicación?", "Error", Icon::Hand, Yes | No, No);
    if (b != Yes)
        return false;
    QCoreApplication::exit(1);
    return true;
}

void QtSeams::setClipboard(const std::string &text)
{
    if (QClipboard *c = QGuiApplication::clipboard())
        c->setText(QString::fromStdString(text));
}

std::string QtSeams::clipboard()
{
    QClipboard *c = QGuiApplication::clipboard();
    return c ? c->text().toStdString() : std::string();
}

bool QtSeams::shellOpen(const std::string &path)
{
    QFileInfo info(QString::fromStdString(path));
    if (!info.exists())
        return false;
    // The path is made absolute because a file URL built from a relative one would not locate the
    // file.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

void QtSeams::callProcedure(const std::string &, const std::function<void()> &run)
{
    if (run)
        run();
}

LookupResult QtSeams::lookup(const std::string &, const std::function<LookupResult()> &run)
{
    return run ? run() : LookupResult::Cancelled;
}

int32_t QtSeams::calendar(int32_t dayNumber)
{
    QDialog dlg(parent());
    dlg.setWindowTitle(QStringLiteral("Calendario"));
    auto *layout = new QVBoxLayout(&dlg);
    auto *cal = new QCalendarWidget(&dlg);
    cal->setFirstDayOfWeek(Qt::Monday);
    // A day number with no date, such as 0, leaves the calendar on its own initial selection,
    // which is today.
    if (auto ymd = date::toYmd(dayNumber))
        cal->setSelectedDate(QDate(ymd->year, ymd->month, ymd->day));
    layout->addWidget(cal);
    QDialogButtonBox *buttons = acceptCancelButtons(dlg);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    // Double-clicking a day or pressing Enter on it accepts at once, without the button.
    QObject::connect(cal, &QCalendarWidget::activated, &dlg, &QDialog::accept);
    if (dlg.exec() != QDialog::Accepted)
        return dayNumber;
    QDate d = cal->selectedDate();
    int32_t day = date::fromYmd(d.year(), d.month(), d.day());
    // A conversion that yields 0 counts as no choice, so the caller gets back the number it passed
    // in.
    return day ? day : dayNumber;
}

} // namespace ui
