#include "host/app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace host {

namespace {
QString title(const ExportedProcedure &p) { return QString::fromStdString(p.title); }
} // namespace

MainWindow::MainWindow(Launcher launcher, const QString &signOnText, QWidget *parent)
    : QMainWindow(parent), launcher_(std::move(launcher))
{
    setObjectName("TravoMain");
    setWindowTitle(QStringLiteral("Compras - Cotizaciones"));

    QMenu *file = menuBar()->addMenu(QStringLiteral("&Archivo"));
    QAction *quit = file->addAction(QStringLiteral("&Salir"), this, &QWidget::close);
    quit->setObjectName("?Salir");
    quit->setShortcut(QKeySequence::Quit);

    purchasing_ = menuBar()->addMenu(QStringLiteral("&Compras"));
    purchasing_->setObjectName("?Compras");
    // The procedures a buyer starts first; those normally opened from another
    // procedure go into a submenu after them.
    QMenu *called = nullptr;
    for (bool byOthers : {false, true}) {
        for (const ExportedProcedure &p : exportedProcedures()) {
            if (p.calledByOthers != byOthers)
                continue;
            if (byOthers && !called) {
                purchasing_->addSeparator();
                called = purchasing_->addMenu(QStringLiteral("&Llamados desde otros procedimientos"));
                called->setObjectName("?Llamados");
            }
            QAction *a = (byOthers ? called : purchasing_)->addAction(title(p));
            a->setObjectName(QString::fromStdString("?" + p.procedure));
            a->setStatusTip(QString::fromStdString(p.exportName));
            a->setToolTip(QString::fromStdString(p.exportName));
            connect(a, &QAction::triggered, this, [this, &p] { launcher_(p); });
        }
    }

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *heading = new QLabel(QStringLiteral("<b>Cotizaciones de compra</b> &mdash; doble clic para abrir (en cursiva: los que suelen abrirse desde otro procedimiento)"), central);
    list_ = new QTreeWidget(central);
    list_->setObjectName("?Procedures");
    list_->setRootIsDecorated(false);
    list_->setAlternatingRowColors(true);
    list_->setHeaderLabels({QStringLiteral("Procedimiento"), QStringLiteral("Título"), QStringLiteral("Exportado como")});
    for (const ExportedProcedure &p : exportedProcedures()) {
        auto *item = new QTreeWidgetItem(list_, {QString::fromStdString(p.procedure), title(p),
                                                 QString::fromStdString(p.exportName)});
        if (p.calledByOthers) {
            QFont italic = item->font(0);
            italic.setItalic(true);
            for (int c = 0; c < 3; ++c)
                item->setFont(c, italic);
        }
        item->setData(0, Qt::UserRole, QString::fromStdString(p.exportName));
    }
    list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    connect(list_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        if (const ExportedProcedure *p = findExport(item->data(0, Qt::UserRole).toString().toStdString()))
            launcher_(*p);
    });
    layout->addWidget(heading);
    layout->addWidget(list_, 1);
    setCentralWidget(central);

    auto *signOn = new QLabel(signOnText, this);
    signOn->setObjectName("?SignOn");
    statusBar()->addPermanentWidget(signOn);
    resize(860, 520);
}

} // namespace host
