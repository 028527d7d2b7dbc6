#include "travo/queries/SlcCTZasg.h"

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

namespace {

QLabel *displayLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

} // namespace

SlcCTZasg::SlcCTZasg(host::Session &s, Module &m) : Procedure(s, m, "travo:SlcCTZasg") {}

SlcCTZasg::~SlcCTZasg()
{
    // The header sorters watch the lists' headers: they go first.
    killSorters();
}

void SlcCTZasg::killSorters()
{
    sortQuotes_.Kill();
    sortItems_.Kill();
    sortLines_.Kill();
    sortCosts_.Kill();
}

void SlcCTZasg::buildWindow()
{
    QDialog &w = window();
    host::Records &rec = session().rec;
    w.setWindowTitle(QString::fromUtf8("Consultar Asignación de Cotizaciones"));
    auto *outer = new QVBoxLayout(&w);

    // The tabs choose the quotations' order and carry its locator.
    auto *top = new QHBoxLayout;
    tabs_ = add(new QTabWidget(&w), "?CURRENTTAB");
    auto *byNumber = add(new QWidget, "?TAB1");
    auto *numberRow = new QHBoxLayout(byNumber);
    auto *numberPrompt = add(new QLabel("Nro &Cotizacion :", byNumber), "?CTZ:NRO_CTZ:PROMPT");
    numberRow->addWidget(numberPrompt);
    auto *number = add(locatorEntry(byNumber, 16, QString::fromUtf8("Número de la Cotización")), "?CTZ:NRO_CTZ");
    numberPrompt->setBuddy(number);
    numberRow->addWidget(number);
    numberRow->addStretch();
    auto *bySupplier = add(new QWidget, "?TAB3");
    auto *supplierRow = new QHBoxLayout(bySupplier);
    auto *supplierPrompt = add(new QLabel("&Proveedor :", bySupplier), "?CTZ:IDTERCERO:PROMPT");
    supplierRow->addWidget(supplierPrompt);
    auto *supplier = add(locatorEntry(bySupplier, 20, QString::fromUtf8("Código del Proveedor")), "?CTZ:IDTERCERO");
    supplierPrompt->setBuddy(supplier);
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
    auto *name = add(displayLabel(&w), "?PRO:RAZONSOCIAL");
    bind(name, ui::fieldOf(rec.PRO.RAZONSOCIAL), "@s60");
    outer->addWidget(name);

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

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *help = addButton(buttons, "Ayuda", "?HELP");
    help->setIcon(w.style()->standardIcon(QStyle::SP_DialogHelpButton));
    auto *exit = addButton(buttons, "Salir", "?CLOSE");
    exit->setIcon(w.style()->standardIcon(QStyle::SP_DialogCloseButton));
    outer->addLayout(buttons);
    w.resize(1240, 720);

    AssignmentLists::Views views{quoteList, itemList, lineList, costList, supplier, number};
    lists_ = std::make_unique<AssignmentLists>(session(), views);
    quotations().setSelectButton(select, [this] {
        setResponse(ui::RequestCompleted);
        close();
    });
    connect(&quotations(), &ui::Browse::newSelection, this, [this] { display("?PRO:RAZONSOCIAL"); });
    connect(&items(), &ui::Browse::newSelection, this, [this] { display("?CTZI:DESCRIPCION"); });
    connect(tabs_, &QTabWidget::currentChanged, this,
            [this](int tab) { quotations().setSort(tab == 1 ? 1 : 2); });
}

bool SlcCTZasg::prepare()
{
    if (openingRequest() != ui::Request::Select)
        hide("?SELECT:2");
    lists_->open(tabs_->currentIndex() == 1 ? 1 : 2);
    return true;
}

void SlcCTZasg::ready()
{
    host::Records &rec = session().rec;
    sortQuotes_.Init(quotations(), rec.CTZ.def().key("CTZLLAVE0"));
    sortItems_.Init(items(), rec.CTZI.def().key("CTZILLAVE"));
    sortLines_.Init(orderLines(), rec.OCPI.def().key("OCPILLAVE"));
    sortCosts_.Init(costs(), rec.CTZC.def().key("CTZCLLAVE"));
}

void SlcCTZasg::closeTables()
{
    killSorters();
}

ui::Level SlcCTZasg::TakeAccepted(const ui::Event &e)
{
    if (e.is("?HELP")) {
        showHelp();
        return ui::Level::Notify;
    }
    return Procedure::TakeAccepted(e);
}

TRAVO_REGISTER_PROCEDURE(SlcCTZasg)

} // namespace travo
