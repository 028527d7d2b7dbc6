/*
 * Follows the application's focus changes and shows either the focused control's status tip or the
 * line last set.
 */
#include "platform/ui/StatusBar.h"

#include <QApplication>

namespace ui {

StatusBar::StatusBar(QWidget &window) : QStatusBar(&window), window_(window)
{
    setObjectName("?StatusBar");
    setSizeGripEnabled(false);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
}

void StatusBar::setLine(const QString &line)
{
    line_ = line;
    showMessage(line_);
}

void StatusBar::focusMoved(QWidget *now)
{
    // Focus lost or gone to another window leaves the shown text as it is.
    if (!now || now->window() != &window_)
        return;
    const QString tip = now->statusTip();
    showMessage(tip.isEmpty() ? line_ : tip);
}

} // namespace ui
