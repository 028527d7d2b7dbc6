/*
 * Lists the criteria queue and lets the user open one row at a time in FrmQCLCTZ. The two windows
 * share no arguments: the session's current criteria row says which row is meant, so the list
 * selection is written there as it moves and read back on each redraw. After an edit the queue is
 * sorted again and the list rebuilt from it. The queue is the only store; the table cells are
 * display copies.
 */
#include "travo/criteria/winclaCTZ.h"

#include "travo/criteria/CriteriaQueue.h"

#include "platform/text/Picture.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace travo {

winclaCTZ::winclaCTZ(host::Session &s, Module &m) : Procedure(s, m, "travo:winclaCTZ") {}

bool winclaCTZ::openTables()
{
    // The window keeps the quotation table open for its lifetime; with this
    // host a table needs no opening beyond the session's connection.
    return true;
}

void winclaCTZ::buildWindow()
{
    QDialog &w = window();
    w.setWindowTitle(QString::fromUtf8("Seleccion de Campos de Clasificacion para Impresion de Cotizaciones"));
    auto *outer = new QVBoxLayout(&w);
    auto *sheet = add(new QTabWidget(&w), "?Sheet1");
    auto *page = new QWidget(sheet);
    sheet->addTab(page, QString::fromUtf8("Indicar Forma de Clasificacion"));
    auto *pageLayout = new QVBoxLayout(page);
    list_ = add(new QTableWidget(page), "?LIST1");
    list_->setColumnCount(5);
    list_->setHorizontalHeaderLabels({"Prioridad", "Clasificacion", "Desde", "Hasta", ""});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setMinimumSize(820, 230);
    pageLayout->addWidget(list_);
    outer->addWidget(sheet);
    QObject::connect(list_, &QTableWidget::currentCellChanged, list_, [this](int row, int, int, int) {
        // Rebuilding the list also moves the current cell. Without the flag, redraw would
        // overwrite the session's current row before reading it to restore the selection. Row -1
        // means that no cell is current.
        if (!redrawing_ && row >= 0)
            setCurrentCriteriaRow(session(), std::size_t(row));
    });
    // Takes the same path as the button, and only while the button is enabled and visible, so a
    // control locked for the user cannot be reached by double click.
    QObject::connect(list_, &QTableWidget::cellDoubleClicked, list_, [this](int, int) {
        if (!isDisabled("?BUTTON2") && !isHidden("?BUTTON2"))
            post(ui::EventKind::Accepted, "?BUTTON2");
    });

    auto *buttons = new QHBoxLayout;
    addButton(buttons, "Indicar Clasificacion", "?BUTTON2");
    buttons->addStretch();
    addButton(buttons, "Aceptar", "?BUTTON3");
    addButton(buttons, "Cancelar", "?CANCEL");
    outer->addLayout(buttons);
}

bool winclaCTZ::prepare()
{
    CriteriaQueue &q = session().GLO.QCL;
    // When standard rows were filled in, the last row becomes current. The subtraction relies on
    // the queue then holding at least one row.
    if (fillStandardRows(q))
        setCurrentCriteriaRow(session(), q.size() - 1);
    // Needs list_, so buildWindow must have run before this.
    redraw();
    return true;
}

void winclaCTZ::redraw()
{
    const CriteriaQueue &q = session().GLO.QCL;
    redrawing_ = true;
    list_->setRowCount(int(q.size()));
    for (std::size_t i = 0; i < q.size(); ++i) {
        const host::QCLRow &r = q[i];
        const std::string cells[] = {text::format(double(r.CNS), "@n3"), text::format(r.CLASIFICA.str(), "@s60"),
                                     text::format(r.DESDE.str(), "@s20"), text::format(r.HASTA.str(), "@s20"),
                                     text::format(r.CAMPO.str(), "@s40")};
        for (int c = 0; c < 5; ++c) {
            auto *item = new QTableWidgetItem(QString::fromStdString(cells[c]).trimmed());
            if (c == 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // redraws do not pile up items.
            list_->setItem(int(i), c, item);
        }
    }
    list_->resizeColumnsToContents();
    const int minimum[] = {70, 200, 150, 150};
    // Widths fitted to the contents are raised to a floor: a priority column fitted at 45 becomes
    // 70. The fifth column has no floor because it stretches over the rest.
    for (int c = 0; c < 4; ++c)
        list_->setColumnWidth(c, std::max(list_->columnWidth(c), minimum[c]));
    if (!q.empty())
        list_->setCurrentCell(int(currentCriteriaRow(session())), 0);
    redrawing_ = false;
}

ui::Level winclaCTZ::TakeAccepted(const ui::Event &e)
{
    host::Session &s = session();
    if (e.is("?BUTTON2")) {
        update();
        // With nothing selected, the session's earlier current row stays in force.
        if (list_->currentRow() >= 0)
            setCurrentCriteriaRow(s, std::size_t(list_->currentRow()));
        callProcedure("FrmQCLCTZ", ui::Request::Change);
        display();
        // The result of the call is not looked at, so sorting and redrawing also follow a
        // cancelled edit.
        sortByKey(s.GLO.QCL);
        redraw();
        return ui::Level::Notify;
    }
    if (e.is("?BUTTON3")) {
        update();
        s.GLO.FILTRADO = "";
        s.GLO.ORDEN = "";
        // The message only informs. The window still closes as completed with no priority given,
        // so the caller must cope with a queue without used rows; FILTRADO and ORDEN are left
        // empty for it.
        if (!anyUsed(s.GLO.QCL))
            seams().message("No Indico Clasificacion", "", ui::Icon::Information, ui::Ok);
        s.GLO.FILTRADO = "";
        s.GLO.ORDEN = "";
        close(ui::RequestCompleted);
        return ui::Level::Notify;
    }
    return Procedure::TakeAccepted(e);
}

TRAVO_REGISTER_PROCEDURE(winclaCTZ)

} // namespace travo
