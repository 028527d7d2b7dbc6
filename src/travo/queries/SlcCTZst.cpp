/*
 * Builds the quotation window around one status selection, fixed while the window is built. That
 * selection decides what StatusLists admits and what the status bar says is listed. The widgets
 * and the selection must exist before StatusLists, and StatusLists before connectLists.
 */
#include "travo/queries/SlcCTZst.h"

#include "travo/frame/ListControls.h"
#include "travo/frame/Module.h"
#include "platform/text/Text.h"
#include "travo/data/StateCodes.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QTableView>
#include <QVBoxLayout>

namespace travo {

SlcCTZst::SlcCTZst(host::Session &s, Module &m) : QuotationQuery(s, m) {}

SlcCTZst::~SlcCTZst()
{
    // The base class's sorters outlive lists_ unless they are dropped here.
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
    // The host opens its menu's procedures with no request.
    selection_ = StatusSelection(openingRequest() == 0 ? std::string("All") : module().STATUS.str());
    // The selection is passed by value: the lists filter with their own copy, while selection_
    // stays here for the status line. Setting it later would not change the lists.
    lists_ = std::make_unique<StatusLists>(session(), selection_, views);
    connectLists();
}

QString SlcCTZst::selectionText(const StatusSelection &s)
{
    if (s.all())
        return QString::fromUtf8("Lista: todas las cotizaciones");
    // The selector keeps the caller's spelling, so "all1" is raised to upper case before the
    // comparison. Without this case it would be looked up as a single state code.
    if (text::upper(s.selector()) == "ALL1")
        return QString::fromUtf8("Lista: las cotizaciones respondidas, evaluadas, adjudicadas o con orden");
    return QString::fromUtf8("Lista: las cotizaciones en estado \"%1\"")
        .arg(QString::fromStdString(std::string(quotationStatusText(s.selector()))));
}

TRAVO_REGISTER_PROCEDURE(SlcCTZst)

} // namespace travo
