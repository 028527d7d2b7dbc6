/*
 * Provides the common window parts and behaviour of the quotation queries: locator tabs, list
 * sheets, buttons, status line and header sorting. buildTop() must run before connectLists() and
 * prepare(), which use its tabs and select button. The tab in front decides the sort order, both
 * when the lists open and whenever the tab changes. Selections in the lists refresh the bound
 * labels, and the sorters created in ready() last until closeTables().
 */
#include "travo/queries/QuotationQuery.h"

#include "platform/ui/Browse.h"
#include "platform/ui/StatusBar.h"
#include "travo/frame/ListControls.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace travo {

QuotationQuery::QuotationQuery(host::Session &s, Module &m)
    : Procedure(s, m)
{
}

QuotationQuery::~QuotationQuery() = default;

QLabel *QuotationQuery::displayLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

// Makes a tab widget with a single page, whose title heads the content. The returned layout
// belongs to the page widget, so its parentWidget() is that page; addItemDescription() relies on
// this to place its label.
QVBoxLayout *QuotationQuery::addSheet(QBoxLayout *into, int stretch, const char *sheet, const char *page,
                                      const char *title)
{
    auto *tabs = add(new QTabWidget(&window()), sheet);
    auto *widget = add(new QWidget, page);
    auto *box = new QVBoxLayout(widget);
    tabs->addTab(widget, title);
    into->addWidget(tabs, stretch);
    return box;
}

void QuotationQuery::addItemDescription(QVBoxLayout *box)
{
    auto *description = add(displayLabel(box->parentWidget()), "?CTZI:DESCRIPCION");
    bind(description, ui::fieldOf(session().rec.CTZI.DESCRIPCION), "@s60");
    box->addWidget(description);
}

// Returns the list view and the two locator entries for the caller to use, while the tabs and the
// select button stay in members for the later steps.
QuotationQuery::Top QuotationQuery::buildTop(QVBoxLayout *outer, const TopTexts &texts)
{
    QDialog &w = window();
    Top top;
    auto *row = new QHBoxLayout;
    tabs_ = add(new QTabWidget(&w), "?CURRENTTAB");
    auto *byNumber = add(new QWidget, "?TAB1");
    auto *numberRow = new QHBoxLayout(byNumber);
    auto *numberPrompt = add(new QLabel(texts.numberPrompt, byNumber), "?CTZ:NRO_CTZ:PROMPT");
    numberRow->addWidget(numberPrompt);
    top.number = add(locatorEntry(byNumber, 16, QString::fromUtf8("Número de la Cotización")), "?CTZ:NRO_CTZ");
    numberPrompt->setBuddy(top.number);
    numberRow->addWidget(top.number);
    numberRow->addStretch();
    auto *bySupplier = add(new QWidget, texts.supplierTab);
    auto *supplierRow = new QHBoxLayout(bySupplier);
    auto *supplierPrompt = add(new QLabel(texts.supplierPrompt, bySupplier), "?CTZ:IDTERCERO:PROMPT");
    supplierRow->addWidget(supplierPrompt);
    top.supplier = add(locatorEntry(bySupplier, 20, QString::fromUtf8("Código del Proveedor")), "?CTZ:IDTERCERO");
    supplierPrompt->setBuddy(top.supplier);
    supplierRow->addWidget(top.supplier);
    supplierRow->addStretch();
    // The order of the tabs carries meaning: prepare() and connectLists() turn index 1 into sort
    // order 1, by supplier, and any other index into order 2, by number.
    tabs_->addTab(byNumber, QString::fromUtf8("Por Nro Cotización"));
    tabs_->addTab(bySupplier, "Por Proveedor");
    row->addWidget(tabs_, 1);
    select_ = addButton(nullptr, "&Seleccionar", "?SELECT:2");
    select_->setIcon(w.style()->standardIcon(QStyle::SP_DialogApplyButton));
    row->addWidget(select_, 0, Qt::AlignBottom);
    outer->addLayout(row);

    top.quotations = add(makeList(&w), "?BROWSE:1");
    outer->addWidget(top.quotations, 3);
    auto *name = add(displayLabel(&w), "?PRO:RAZONSOCIAL");
    bind(name, ui::fieldOf(session().rec.PRO.RAZONSOCIAL), texts.namePicture);
    outer->addWidget(name);
    return top;
}

void QuotationQuery::buildButtons(QVBoxLayout *outer)
{
    QDialog &w = window();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // Salir before Ayuda, as every window orders them.
    auto *exit = addButton(buttons, "Salir", "?CLOSE");
    exit->setIcon(w.style()->standardIcon(QStyle::SP_DialogCloseButton));
    auto *help = addButton(buttons, "Ayuda", "?HELP");
    help->setIcon(w.style()->standardIcon(QStyle::SP_DialogHelpButton));
    outer->addLayout(buttons);
    status_ = new ui::StatusBar(w);
    outer->addWidget(status_);
}

// Empty until buildButtons() has made the status line.
QString QuotationQuery::statusText() const
{
    return status_ ? status_->shown() : QString();
}

void QuotationQuery::connectLists()
{
    // The response is set before close(), so the caller can tell a choice from a window that was
    // just left.
    quotations().setSelectButton(select_, [this] {
        setResponse(ui::RequestCompleted);
        close();
    });
    // The labels are bound to record buffers and do not change by themselves when another row
    // fills the buffer, so each new selection displays them again.
    connect(&quotations(), &ui::Browse::newSelection, this, [this] { display("?PRO:RAZONSOCIAL"); });
    connect(&items(), &ui::Browse::newSelection, this, [this] { display("?CTZI:DESCRIPCION"); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) { quotations().setSort(tab == 1 ? 1 : 2); });
    // A locator value the list does not hold is said, not passed over.
    connect(&quotations(), &ui::Browse::located, this, [this](const QString &typed, bool found) {
        if (!status_)
            return;
        // The tab in front tells whether a supplier or a number was typed. The text still holds
        // its %1 here; the typed value goes to locatorLine() along with it.
        const QString missing = tabs_->currentIndex() == 1
                                    ? QString::fromUtf8("El proveedor %1 no tiene cotizaciones en la lista")
                                    : QString::fromUtf8("La cotización %1 no está en la lista");
        status_->setLine(locatorLine(found, typed, missing, listLine()));
    });
}

bool QuotationQuery::prepare()
{
    // Selecting has a purpose only when the window was opened to choose a quotation.
    if (openingRequest() != ui::Request::Select)
        hide("?SELECT:2");
    // Opens in the order of the tab in front, so that list and visible locator agree from the
    // start.
    openLists(tabs_->currentIndex() == 1 ? 1 : 2);
    return true;
}

void QuotationQuery::ready()
{
    if (status_)
        status_->setLine(listLine());
    host::Records &rec = session().rec;
    sortHeaders(quotations(), rec.CTZ.def().key("CTZLLAVE0"));
    sortHeaders(items(), rec.CTZI.def().key("CTZILLAVE"));
    sortHeaders(costs(), rec.CTZC.def().key("CTZCLLAVE"));
}

// Gives the list a sorter of its own, owned by sorters_. Held by pointer, a sorter keeps its
// address when the vector grows after Init().
void QuotationQuery::sortHeaders(ui::Browse &list, const file::KeyDef *key)
{
    sorters_.push_back(std::make_unique<HeaderSortClass>());
    sorters_.back()->Init(list, key);
}

// Every sorter gets its Kill() before clear() destroys it. A second call finds the vector empty
// and does nothing.
void QuotationQuery::killSorters()
{
    for (auto &s : sorters_)
        s->Kill();
    sorters_.clear();
}

void QuotationQuery::closeTables()
{
    killSorters();
}

// Answers the help button and leaves other events to Procedure; an override in a derived class has
// to pass events on to keep both working.
ui::Level QuotationQuery::TakeAccepted(const ui::Event &e)
{
    if (e.is("?HELP")) {
        showHelp();
        return ui::Level::Notify;
    }
    return Procedure::TakeAccepted(e);
}

} // namespace travo
