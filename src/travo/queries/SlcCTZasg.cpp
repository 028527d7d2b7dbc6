/*
 * Builds the window that follows a quotation to its purchase-order lines, between the top part and
 * the buttons the base class supplies. The table widgets are made first, then AssignmentLists is
 * bound to them, and connectLists comes last because it reaches the lists through lists_.
 */
#include "travo/queries/SlcCTZasg.h"

#include "travo/frame/ListControls.h"
#include "travo/frame/Module.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QTableView>
#include <QVBoxLayout>

namespace travo {

SlcCTZasg::SlcCTZasg(host::Session &s, Module &m) : QuotationQuery(s, m) {}

SlcCTZasg::~SlcCTZasg()
{
    // lists_ is destroyed before the base class and its sorters_, so the sorters have to go here,
    // while the lists still exist.
    killSorters();
}

void SlcCTZasg::buildWindow()
{
    QDialog &w = window();
    w.setWindowTitle(QString::fromUtf8("Consultar Asignación de Cotizaciones"));
    auto *outer = new QVBoxLayout(&w);
    const Top top = buildTop(outer, {"Nro &Cotizacion :", "&Proveedor :", "?TAB3", "@s60"});

    // The selected quotation's items and, under them, the order lines of
    // the selected item; its cost lines beside.
    auto *lower = new QHBoxLayout;
    QVBoxLayout *itemBox = addSheet(lower, 5, "?SHEET2", "?TAB2", "Item");
    auto *itemList = add(makeList(itemBox->parentWidget()), "?LIST");
    itemBox->addWidget(itemList, 2);
    addItemDescription(itemBox);
    auto *lineList = add(makeList(itemBox->parentWidget()), "?LIST:2");
    itemBox->addWidget(lineList, 2);
    QVBoxLayout *costBox = addSheet(lower, 2, "?SHEET3", "?TAB4", "Costos");
    auto *costList = add(makeList(costBox->parentWidget()), "?LIST:3");
    costBox->addWidget(costList, 1);
    outer->addLayout(lower, 4);

    buildButtons(outer);
    w.resize(1240, 720);

    // Supplier goes before number, like tab orders 1 and 2. Both are QLineEdit pointers, so a swap
    // would still compile.
    AssignmentLists::Views views{{top.quotations, itemList, costList, top.supplier, top.number}, lineList};
    lists_ = std::make_unique<AssignmentLists>(session(), views);
    connectLists();
}

void SlcCTZasg::ready()
{
    QuotationQuery::ready();
    // The base class has no accessor for the order lines, so their sorting is set up here.
    sortHeaders(orderLines(), session().rec.OCPI.def().key("OCPILLAVE"));
}

TRAVO_REGISTER_PROCEDURE(SlcCTZasg)

} // namespace travo
