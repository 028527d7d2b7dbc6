#pragma once
// The host's main window. The purchasing menu groups the procedures the
// module exports by the step of a buyer's work they belong to (Imprimir,
// Responder, Evaluar, Adjudicar, Generar, Revisar, Consultar); entries the
// user has no right to are shown disabled. The window itself is the
// buyer's work queue: how many quotations wait at each step (and orders to
// review), each with a button opening the procedure that moves them on,
// counted again whenever a procedure started here closes. Starting a
// procedure is the launcher's business.

#include "host/app/Exports.h"

#include <QMainWindow>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace host {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using Launcher = std::function<void(const ExportedProcedure &)>;
    struct Home {
        // May the user run the procedure? Null: every one.
        std::function<bool(const ExportedProcedure &)> allowed;
        // The work queue's counts (WorkQueue::count order); null shows none.
        std::function<std::vector<std::optional<long long>>()> counts;
        // F1 and Alt+F11: the home window's help page. Null: none.
        std::function<void()> help;
    };

    // signOnText: shown in the status bar (user, company, warehouse, database).
    MainWindow(Launcher launcher, const QString &signOnText, Home home = {}, QWidget *parent = nullptr);

    QMenu *purchasingMenu() const { return purchasing_; }
    // The procedure a menu group's button opens: its first export started
    // from the menu. Null when the group has none.
    static const ExportedProcedure *stepProcedure(const std::string &group);
    // Counts the work queue again and applies the rights to menu and buttons.
    void refresh();
    // The buttons' texts with an accelerator each: a letter of the title
    // (a word's first letter first) that no other button nor the menu bar
    // ("&Archivo", "&Compras", "Ay&uda") takes.
    static std::vector<QString> withAccelerators(const std::vector<QString> &titles);

private:
    void start(const ExportedProcedure &p);
    bool allowed(const ExportedProcedure &p) const;

    Launcher launcher_;
    Home home_;
    QMenu *purchasing_;
    std::vector<std::pair<QAction *, const ExportedProcedure *>> entries_;
    std::vector<QLabel *> counts_;
    std::vector<std::pair<QPushButton *, const ExportedProcedure *>> buttons_;
};

} // namespace host
