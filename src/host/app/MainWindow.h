#pragma once
// The host's main window: the purchasing menu with every procedure the
// module exports, and the same list in the window for a double-click.
// Starting a procedure is the launcher's business.

#include "host/app/Exports.h"

#include <QMainWindow>

#include <functional>

class QTreeWidget;

namespace host {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using Launcher = std::function<void(const ExportedProcedure &)>;

    // signOnText: shown in the status bar (user, company, warehouse, database).
    MainWindow(Launcher launcher, const QString &signOnText, QWidget *parent = nullptr);

    QMenu *purchasingMenu() const { return purchasing_; }
    QTreeWidget *procedureList() const { return list_; }

private:
    Launcher launcher_;
    QMenu *purchasing_;
    QTreeWidget *list_;
};

} // namespace host
