#include "travo/queries/SlcCTZasg.h"

#include "travo/frame/ListControls.h"
#include "travo/frame/Module.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace travo {

SlcCTZasg::SlcCTZasg(host::Session &s, Module &m) : QuotationQuery(s, m, "travo:SlcCTZasg") {}

SlcCTZasg::~SlcCTZasg()
{
    killSorters();
}

void SlcCTZasg::buildWindow()
{
    QDialog &w = window();
    host::Records &rec = session().rec;
    w.setWindowTitle(QString::fromUtf8("Consultar Asignación de Cotizaciones"));
    auto *outer = new QVBoxLayout(&w);
    const Top top = buildTop(outer, {"Nro &Cotizacion :", "&Proveedor :", "?TAB3", "@s60"});

    // The selected quotation's items and, under them, the order lines of
    // the selected item; its cost lines beside.
    auto *lower = new QHBoxLayout;
    auto *itemSheet = add(new QTabWidget(&w), "?SHEET2");
    auto *itemPage = add(new QWidget, "?TAB2");
    auto *itemBox = new QVBoxLayout(itemPage);
    auto *itemList = add(makeList(itemPage), "?LIST");
    itemBox->addWidget(itemList, 2);
    auto *description = add(displayLabel(itemPage), "?CTZI:DESCRIPCION");
    bind(description, ui::fieldOf(rec.CTZI.DESCRIPCION), "@s60");
    itemBox->addWidget(description);
    auto *lineList = add(makeList(itemPage), "?LIST:2");
    itemBox->addWidget(lineList, 2);
    itemSheet->addTab(itemPage, "Item");
    lower->addWidget(itemSheet, 5);

    auto *costSheet = add(new QTabWidget(&w), "?SHEET3");
    auto *costPage = add(new QWidget, "?TAB4");
    auto *costBox = new QVBoxLayout(costPage);
    auto *costList = add(makeList(costPage), "?LIST:3");
    costBox->addWidget(costList, 1);
    costSheet->addTab(costPage, "Costos");
    lower->addWidget(costSheet, 2);
    outer->addLayout(lower, 4);

    buildButtons(outer);
    w.resize(1240, 720);

    AssignmentLists::Views views{top.quotations, itemList, lineList, costList, top.supplier, top.number};
    lists_ = std::make_unique<AssignmentLists>(session(), views);
    connectLists();
}

void SlcCTZasg::ready()
{
    QuotationQuery::ready();
    sortHeaders(orderLines(), session().rec.OCPI.def().key("OCPILLAVE"));
}

TRAVO_REGISTER_PROCEDURE(SlcCTZasg)

} // namespace travo
