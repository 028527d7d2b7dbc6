/*
 * Builds the quotation status window on the QuotationQuery frame, with items and costs side by
 * side. The module's STATUS becomes the selection that StatusLists applies to quotations and
 * items.
 */
#include "travo/queries/SlcCTZst.h"

#include "travo/frame/ListControls.h"
#include "travo/frame/Module.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QTableView>
#include <QVBoxLayout>

namespace travo {

SlcCTZst::SlcCTZst(host::Session &s, Module &m) : QuotationQuery(s, m, "travo:SlcCTZst") {}

SlcCTZst::~SlcCTZst()
{
    // Needed here because lists_ goes before the base class's sorters_, which still refer to its
    // browses.
    killSorters();
}

void SlcCTZst::buildWindow()
{
    QDialog &w = window();
    w.setWindowTitle("Cotizaciones");
    auto *outer = new QVBoxLayout(&w);
    const Top top = buildTop(outer, {"Nro. :", "Proveedor :", "?TAB2", "@s30"});

    // Items and costs of the selected quotation.
    auto *lower = new QHBoxLayout;
    // The items need twice the costs' width.
    QVBoxLayout *itemsBox = addSheet(lower, 2, "?SHEET3", "?TAB4", "Items");
    // In this window ?LIST:2 is the items and ?LIST the costs; in SlcCTZasg, ?LIST is the items.
    auto *itemList = add(makeList(itemsBox->parentWidget()), "?LIST:2");
    itemsBox->addWidget(itemList, 1);
    addItemDescription(itemsBox);
    QVBoxLayout *costsBox = addSheet(lower, 1, "?SHEET2", "?TAB3", "Costos");
    auto *costList = add(makeList(costsBox->parentWidget()), "?LIST");
    costsBox->addWidget(costList, 1);
    outer->addLayout(lower, 2);

    buildButtons(outer);
    w.resize(1240, 660);

    StatusLists::Views views{top.quotations, itemList, costList, top.supplier, top.number};
    // The lists must exist before connectLists(), which calls quotations() and items() through
    // lists_.
    lists_ = std::make_unique<StatusLists>(session(), StatusSelection(module().STATUS.str()), views);
    connectLists();
}

TRAVO_REGISTER_PROCEDURE(SlcCTZst)

} // namespace travo
