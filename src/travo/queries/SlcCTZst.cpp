#include "travo/queries/SlcCTZst.h"

#include "travo/frame/ListControls.h"
#include "travo/frame/Module.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace travo {

SlcCTZst::SlcCTZst(host::Session &s, Module &m) : Procedure(s, m, "travo:SlcCTZst") {}

SlcCTZst::~SlcCTZst()
{
    // The header sorters watch the lists' headers: they go first.
    sortQuotes_.Kill();
    sortItems_.Kill();
    sortCosts_.Kill();
}

void SlcCTZst::buildWindow()
{
    QDialog &w = window();
    host::Records &rec = session().rec;
    w.setWindowTitle("Cotizaciones");
    auto *outer = new QVBoxLayout(&w);

    // The tabs choose the quotations' order and carry its locator.
    auto *top = new QHBoxLayout;
    tabs_ = add(new QTabWidget(&w), "?CURRENTTAB");
    auto *byNumber = add(new QWidget, "?TAB1");
    auto *numberRow = new QHBoxLayout(byNumber);
    numberRow->addWidget(add(new QLabel("Nro. :", byNumber), "?CTZ:NRO_CTZ:PROMPT"));
    auto *number = add(locatorEntry(byNumber, 16, QString::fromUtf8("Número de la Cotización")), "?CTZ:NRO_CTZ");
    numberRow->addWidget(number);
    numberRow->addStretch();
    auto *bySupplier = add(new QWidget, "?TAB2");
    auto *supplierRow = new QHBoxLayout(bySupplier);
    supplierRow->addWidget(add(new QLabel("Proveedor :", bySupplier), "?CTZ:IDTERCERO:PROMPT"));
    auto *supplier = add(locatorEntry(bySupplier, 20, QString::fromUtf8("Código del Proveedor")), "?CTZ:IDTERCERO");
    supplierRow->addWidget(supplier);
    supplierRow->addStretch();
    tabs_->addTab(byNumber, QString::fromUtf8("Por Nro Cotización"));
    tabs_->addTab(bySupplier, "Por Proveedor");
    top->addWidget(tabs_, 1);
    auto *select = addButton(nullptr, "&Seleccionar", "?SELECT:2");
    select->setIcon(w.style()->standardIcon(QStyle::SP_DialogApplyButton));
    top->addWidget(select, 0, Qt::AlignBottom);
    outer->addLayout(top);

    auto *quoteList = add(makeList(&w), "?BROWSE:1");
    outer->addWidget(quoteList, 3);
    auto *name = add(new QLabel(&w), "?PRO:RAZONSOCIAL");
    name->setFrameShape(QFrame::StyledPanel);
    bind(name, ui::fieldOf(rec.PRO.RAZONSOCIAL), "@s30");
    outer->addWidget(name);

    // Items and costs of the selected quotation.
    auto *lower = new QHBoxLayout;
    auto *itemSheet = add(new QTabWidget(&w), "?SHEET3");
    auto *itemsPage = add(new QWidget, "?TAB4");
    auto *itemsBox = new QVBoxLayout(itemsPage);
    auto *itemList = add(makeList(itemsPage), "?LIST:2");
    itemsBox->addWidget(itemList, 1);
    auto *description = add(new QLabel(itemsPage), "?CTZI:DESCRIPCION");
    description->setFrameShape(QFrame::StyledPanel);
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

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *help = addButton(buttons, "Ayuda", "?HELP");
    help->setIcon(w.style()->standardIcon(QStyle::SP_DialogHelpButton));
    auto *exit = addButton(buttons, "Salir", "?CLOSE");
    exit->setIcon(w.style()->standardIcon(QStyle::SP_DialogCloseButton));
    outer->addLayout(buttons);
    w.resize(1160, 660);

    StatusLists::Views views{quoteList, itemList, costList, supplier, number};
    lists_ = std::make_unique<StatusLists>(session(), StatusSelection(module().STATUS.str()), views);
    quotations().setSelectButton(select, [this] {
        setResponse(ui::RequestCompleted);
        close();
    });
    connect(&quotations(), &ui::Browse::newSelection, this, [this] { display("?PRO:RAZONSOCIAL"); });
    connect(&items(), &ui::Browse::newSelection, this, [this] { display("?CTZI:DESCRIPCION"); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int) { tabChanged(); });
}

bool SlcCTZst::prepare()
{
    if (openingRequest() != ui::Request::Select)
        hide("?SELECT:2");
    lists_->open(tabs_->currentIndex() == 1 ? 1 : 2);
    return true;
}

void SlcCTZst::ready()
{
    host::Records &rec = session().rec;
    sortQuotes_.Init(quotations(), rec.CTZ.def().key("CTZLLAVE0"));
    sortItems_.Init(items(), rec.CTZI.def().key("CTZILLAVE"));
    sortCosts_.Init(costs(), rec.CTZC.def().key("CTZCLLAVE"));
}

void SlcCTZst::closeTables()
{
    sortQuotes_.Kill();
    sortItems_.Kill();
    sortCosts_.Kill();
}

void SlcCTZst::tabChanged()
{
    quotations().setSort(tabs_->currentIndex() == 1 ? 1 : 2);
}

ui::Level SlcCTZst::TakeAccepted(const ui::Event &e)
{
    if (e.is("?HELP")) {
        showHelp();
        return ui::Level::Notify;
    }
    return Procedure::TakeAccepted(e);
}

TRAVO_REGISTER_PROCEDURE(SlcCTZst)

} // namespace travo
