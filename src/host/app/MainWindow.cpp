/*
 * Builds the window once from the export list and keeps three parallel records of what it made:
 * menu actions and buttons, both paired with their procedure, and count labels in step order.
 * refresh() walks these records to apply the rights and to show new counts, so it must run after
 * the constructor has filled them. A click or menu choice goes through start(), which checks the
 * right, calls the launcher and then refreshes. Records and click handlers hold pointers into the
 * list from exportedProcedures(), so that list must stay in place while the window lives.
 */
#include "host/app/MainWindow.h"

#include "host/app/WorkQueue.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace host {

namespace {

QString qs(const std::string &s) { return QString::fromStdString(s); }

// Menu groups as a buyer walks them; groups the host does not know follow.
std::vector<std::string> menuGroups()
{
    // The queue's groups come first and fix the order. Other groups are appended where the export
    // list first mentions them, and the search keeps a group from getting two submenus. An export
    // with an empty group adds "" here, which the menu shows as "Otros".
    std::vector<std::string> groups = WorkQueue::groups();
    for (const ExportedProcedure &p : exportedProcedures())
        if (std::find(groups.begin(), groups.end(), p.group) == groups.end())
            groups.push_back(p.group);
    return groups;
}

} // namespace

// The result points into the export list itself, so it may be kept as long as that list is. With
// several candidates the module's own order decides.
const ExportedProcedure *MainWindow::stepProcedure(const std::string &group)
{
    for (const ExportedProcedure &p : exportedProcedures())
        if (p.group == group && !p.calledByOthers)
            return &p;
    return nullptr;
}

MainWindow::MainWindow(Launcher launcher, const QString &signOnText, Home home, QWidget *parent)
    : QMainWindow(parent), launcher_(std::move(launcher)), home_(std::move(home))
{
    setObjectName("TravoMain");
    setWindowTitle(QStringLiteral("Compras - Cotizaciones"));

    QMenu *file = menuBar()->addMenu(QStringLiteral("&Archivo"));
    QAction *update = file->addAction(QStringLiteral("&Actualizar"), this, &MainWindow::refresh);
    update->setObjectName("?Actualizar");
    update->setShortcut(QKeySequence::Refresh);
    QAction *quit = file->addAction(QStringLiteral("&Salir"), this, &QWidget::close);
    quit->setObjectName("?Salir");
    quit->setShortcut(QKeySequence::Quit);

    // One submenu per step: the procedures started from the menu, then
    // those normally opened from another procedure.
    purchasing_ = menuBar()->addMenu(QStringLiteral("&Compras"));
    purchasing_->setObjectName("?Compras");
    for (const std::string &group : menuGroups()) {
        QMenu *sub = nullptr;
        // Two passes over the exports put the procedures started from the menu ahead of those
        // opened by others, each pass in module order.
        for (bool byOthers : {false, true}) {
            bool first = true;
            for (const ExportedProcedure &p : exportedProcedures()) {
                if (p.group != group || p.calledByOthers != byOthers || !p.inMenu)
                    continue;
                // The submenu is made on the first entry that belongs in it, so a group whose
                // exports are all kept out of the menu leaves no empty submenu.
                if (!sub) {
                    sub = purchasing_->addMenu("&" + qs(group.empty() ? std::string("Otros") : group));
                    sub->setObjectName(qs("?Grupo:" + group));
                }
                // The separator comes before the first entry of the second pass, and only if the
                // first pass added something; otherwise the submenu would begin with a line.
                if (byOthers && first && !sub->isEmpty())
                    sub->addSeparator();
                first = false;
                QAction *a = sub->addAction(qs(p.title));
                a->setObjectName(qs("?" + p.procedure));
                a->setStatusTip(qs(p.exportName));
                connect(a, &QAction::triggered, this, [this, &p] { start(p); });
                entries_.emplace_back(a, &p);
            }
        }
    }

    // The work queue.
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *heading = new QLabel(QStringLiteral("<b>Cotizaciones de compra: trabajo pendiente</b>"), central);
    layout->addWidget(heading);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(3, 1);
    int row = 0;
    QPushButton *firstButton = nullptr;
    // A step without a procedure passes null: its button still fills the grid cell, but gets no
    // click handler, and refresh() keeps it disabled. The pair is stored even then, because the
    // accelerators are later assigned by index over buttons_.
    auto addButton = [&](const ExportedProcedure *p, const std::string &key) {
        auto *b = new QPushButton(p ? qs(p->title) : QStringLiteral("(no disponible)"), central);
        b->setObjectName(qs("?Abrir:" + key));
        b->setAutoDefault(true);
        if (p)
            connect(b, &QPushButton::clicked, this, [this, p] { start(*p); });
        buttons_.emplace_back(b, p);
        if (!firstButton)
            firstButton = b;
        return b;
    };
    for (const WorkStep &step : WorkQueue::steps()) {
        auto *label = new QLabel(QString::fromUtf8(step.label), central);
        auto *count = new QLabel(central);
        count->setObjectName(qs(std::string("?Pendientes:") + step.group));
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room for seven digits is reserved, so the columns do not shift when refresh() changes
        // "-" into a number.
        count->setMinimumWidth(count->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
        // Labels are matched to counts by position alone: this order, that of WorkQueue::steps(),
        // must be the one home_.counts delivers.
        counts_.push_back(count);
        grid->addWidget(label, row, 0);
        grid->addWidget(count, row, 1);
        grid->addWidget(addButton(stepProcedure(step.group), step.group), row, 2);
        ++row;
    }
    auto *line = new QFrame(central);
    line->setFrameShape(QFrame::HLine);
    grid->addWidget(line, row++, 0, 1, 4);
    // The row is not advanced after this label, so the first query button lands beside it and the
    // others go below.
    grid->addWidget(new QLabel(QStringLiteral("Consultas"), central), row, 0);
    for (const ExportedProcedure &p : exportedProcedures())
        if (p.group == "Consultar" && !p.calledByOthers)
            grid->addWidget(addButton(&p, p.procedure), row++, 2);
    layout->addLayout(grid);
    layout->addStretch(1);
    setCentralWidget(central);
    // Accelerators can be given only when all buttons exist, since the letters are shared out over
    // the whole set. Earlier buttons choose first.
    std::vector<QString> titles;
    for (auto &[button, p] : buttons_)
        titles.push_back(button->text());
    const std::vector<QString> keyed = withAccelerators(titles);
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i].first->setText(keyed[i]);
    auto *help = new QAction(QStringLiteral("&Ayuda de esta ventana"), this);
    help->setObjectName("?Ayuda");
    help->setShortcuts({QKeySequence(Qt::Key_F1), QKeySequence(Qt::ALT | Qt::Key_F11)});
    // The callback is tested when the action fires, so without one F1 does nothing.
    connect(help, &QAction::triggered, this, [this] {
        if (home_.help)
            home_.help();
    });
    QMenu *helpMenu = menuBar()->addMenu(QStringLiteral("Ay&uda"));
    helpMenu->setObjectName("?Menu:Ayuda");
    helpMenu->addAction(help);
    if (firstButton)
        firstButton->setFocus();

    auto *signOn = new QLabel(signOnText, this);
    signOn->setObjectName("?SignOn");
    statusBar()->addPermanentWidget(signOn);
    resize(760, 460);
    // Comes last because it needs the finished actions, buttons and labels; until then the counts
    // are blank and no right has been applied.
    refresh();
}

// Letters are handed out in title order, and a title with no free letter comes back unchanged. For
// example, "Adjudicar cotización" as first title finds A and c taken in the pass over word starts;
// the second pass then takes d, giving "A&djudicar cotización" and leaving D unavailable to later
// titles.
std::vector<QString> MainWindow::withAccelerators(const std::vector<QString> &titles)
{
    QString taken = QStringLiteral("ACU");   // &Archivo, &Compras, Ay&uda
    std::vector<QString> out;
    for (const QString &title : titles) {
        int at = -1;
        // A word's first letter, then any letter.
        for (int pass = 0; pass < 2 && at < 0; ++pass)
            for (int i = 0; i < title.size() && at < 0; ++i) {
                const QChar c = title[i];
                const bool wordStart = i == 0 || title[i - 1] == QLatin1Char(' ');
                // Only unaccented letters qualify, so an "ó" is never chosen. Comparing in upper
                // case makes "d" and "D" the same key.
                if (c.isLetter() && c.unicode() < 128 && (pass == 1 || wordStart) && !taken.contains(c.toUpper()))
                    at = i;
            }
        QString keyed = title;
        if (at >= 0) {
            taken += title[at].toUpper();
            keyed.insert(at, QLatin1Char('&'));
        }
        out.push_back(keyed);
    }
    return out;
}

bool MainWindow::allowed(const ExportedProcedure &p) const
{
    return !home_.allowed || home_.allowed(p);
}

void MainWindow::start(const ExportedProcedure &p)
{
    // Asked again here because the enabled state of menu and buttons dates from the last
    // refresh().
    if (!allowed(p))
        return;
    launcher_(p);
    // The procedure's window is modal: it has closed by now.
    refresh();
}

void MainWindow::refresh()
{
    const QString refused = QStringLiteral("No tiene derechos para este procedimiento");
    for (auto &[action, p] : entries_) {
        const bool may = allowed(*p);
        action->setEnabled(may);
        action->setToolTip(may ? qs(p->exportName) : refused);
    }
    for (auto &[button, p] : buttons_) {
        // The null test comes first: a step without a procedure must not reach allowed(), which
        // takes a reference.
        const bool may = p && allowed(*p);
        button->setEnabled(may);
        button->setToolTip(may ? QString() : refused);
    }
    std::vector<std::optional<long long>> n;
    if (home_.counts)
        n = home_.counts();
    // A dash means that no count is known: no callback, a list shorter than the labels, or an
    // empty value. A count of zero is shown as "0".
    for (std::size_t i = 0; i < counts_.size(); ++i)
        counts_[i]->setText(i < n.size() && n[i] ? QString::number(*n[i]) : QStringLiteral("-"));
}

} // namespace host
