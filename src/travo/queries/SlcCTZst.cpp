#include "travo/queries/SlcCTZst.h"

#include "travo/frame/ListControls.h"
#include "travo/frame/Module.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace travo {

SlcCTZst::SlcCTZst(host::Session &s, Module &m) : QuotationQuery(s, m, "travo:SlcCTZst") {}

SlcCTZst::~SlcCTZst()
{
    killSorters();
}

void SlcCTZst::buildWindow()
{
    QDialog &w = window();
    host::Records &rec = session().rec;
    w.setWindowTitle("Cotizaciones");
    auto *outer = new QVBoxLayout(&w);
    const Top top = buildTop(outer, {"Nro. :", "Proveedor :", "?TAB2", "@s30"});

    // Items and costs of the selected quotation.
    auto *lower = new QHBoxLayout;
    auto *itemSheet = add(new QTabWidget(&w), "?SHEET3");
    auto *itemsPage = add(new QWidget, "?TAB4");
    auto *itemsBox = new QVBoxLayout(itemsPage);
    auto *itemList = add(makeList(itemsPage), "?LIST:2");
    itemsBox->addWidget(itemList, 1);
    auto *description = add(displayLabel(itemsPage), "?CTZI:DESCRIPCION");
    bind(description, ui::fieldOf(rec.CTZI.DESCRIPCION), "@s60");
    itemsBox->addWidget(description);
    itemSheet->addTab(itemsPage, "Items");
    lower->addWidget(itemSheet, 3);

    auto *costSheet = add(new QTabWidget(&w), "?SHEET2");
    auto *costsPage = add(new QWidget, "?TAB3");
    auto *costsBox = new QVBoxLayout(costsPage);
    auto *costList = add(makeList(costsPage), "?LIST");
    costsBox->addWidget(costList, 1);
    costSheet->addTab(costsPage, "Costos");
    lower->addWidget(costSheet, 2);
    outer->addLayout(lower, 2);

    buildButtons(outer);
    w.resize(1160, 660);

    StatusLists::Views views{top.quotations, itemList, costList, top.supplier, top.number};
    lists_ = std::make_unique<StatusLists>(session(), StatusSelection(module().STATUS.str()), views);
    connectLists();
}

TRAVO_REGISTER_PROCEDURE(SlcCTZst)

} // namespace travo
