#pragma once
// The program's help viewer: a help document (Markdown) in a dialog of its
// own, read-only, links followed inside it and web links opened outside.
// Esc and "Cerrar" close it.

#include <QDialog>

class QTextBrowser;

namespace ui {

class HelpViewer : public QDialog {
    Q_OBJECT
public:
    HelpViewer(const QString &title, const QString &markdown, QWidget *parent = nullptr);

    QTextBrowser *browser() const { return browser_; }

private:
    QTextBrowser *browser_;
};

} // namespace ui
