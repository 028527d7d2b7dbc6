#pragma once
// StatusBar: the status bar at the foot of a window. While a control of
// the window that has a status-bar text (statusTip) holds the focus, that
// text shows; otherwise the window's own line, the last result it told
// ("Orden de compra 00000101 borrada", "Lista: todas las cotizaciones").

#include <QStatusBar>

namespace ui {

class StatusBar : public QStatusBar {
public:
    // Named "?StatusBar", for the window `window`, which places it.
    explicit StatusBar(QWidget &window);

    // The window's own line: shown at once, and whenever the focus is on a
    // control without a text of its own.
    void setLine(const QString &line);
    const QString &line() const { return line_; }
    // What the bar shows now.
    QString shown() const { return currentMessage(); }

private:
    void focusMoved(QWidget *now);

    QWidget &window_;
    QString line_;
};

} // namespace ui
