/*
 * Builds and drives a window of five linked lists: orders on top, items and cost lines that follow
 * the selected order, and references and receipts that follow the selected item. buildWindow()
 * creates the controls and registers them by name, then the setUp methods find some of them again
 * by that name and fill browses_. A parent list has to be set up before the lists that follow it.
 * ready() attaches the sorters and opens the lists, after which selection and reload signals
 * refresh the labels and the "Borrar" button. Deleting passes the selected order's key to
 * OrderDeletion, whose result decides the status line, the reload and whether the window closes.
 */
#include "travo/orders/SlcOCPrev.h"

#include "platform/ui/StatusBar.h"

#include "platform/text/Picture.h"
#include "platform/text/Text.h"
#include "platform/ui/Browse.h"
#include "travo/frame/Module.h"

#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace travo {

namespace {

// Stops with an exception naming table and key when the definition lacks it, so a misspelt key
// shows while the window is being built instead of travelling on as a null pointer. The result
// refers to the definition's own key and is not a copy.
const file::KeyDef &keyOf(const file::TableDef &t, std::string_view name)
{
    const file::KeyDef *k = t.key(name);
    if (!k)
        throw std::logic_error(t.name + " has no key " + std::string(name));
    return *k;
}

ui::BrowseColumn column(std::string header, std::string picture, int width, std::string field,
                        std::string group = {})
{
    ui::BrowseColumn c;
    c.header = std::move(header);
    c.picture = std::move(picture);
    c.width = width;
    c.field = std::move(field);
    c.group = std::move(group);
    // rfind with position 0 tests the start of the picture only: "@n14.2" and "@n-12.2" become
    // right-aligned, while "@s16" and "@d6." keep the column's default alignment.
    if (c.picture.rfind("@n", 0) == 0)
        c.align = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// The view belongs to its parent widget, so callers keep plain pointers and never delete it.
QTableView *makeList(QWidget *parent)
{
    auto *v = new QTableView(parent);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->verticalHeader()->hide();
    v->setAlternatingRowColors(true);
    return v;
}

// A value that holds something other than text gives an empty string, not an error, so callers can
// test the result with empty().
std::string asText(const db::Value &v)
{
    const std::string *s = std::get_if<std::string>(&v);
    return s ? std::string(text::clipView(*s)) : std::string();
}

// A text value through its display picture, without the padding.
std::string shownAs(const db::Value &v, std::string_view picture)
{
    return text::clip(text::format(asText(v), picture));
}

// W is deduced from the field, so one helper serves text fields of every width.
template <std::size_t W>
db::Value textValue(const text::BasicField<W> &f)
{
    return db::Value(f.str());
}

// Widens the columns whose format width is too narrow for their header
// (or header group) or for the rows now shown; never narrows one.
void fitColumns(ui::Browse &b)
{
    QTableView *view = b.list();
    if (!view)
        return;
    QHeaderView *header = view->horizontalHeader();
    const QFontMetrics fm = header->fontMetrics(), cellFm = view->fontMetrics();
    const auto &cols = b.columns();
    const int n = int(cols.size());
    for (int c = 0; c < n; ++c) {
        int want = fm.horizontalAdvance(b.headerText(c)) + 12;
        for (int r = 0; r < b.rowCount(); ++r)
            want = std::max(want, cellFm.horizontalAdvance(b.cellText(r, c).trimmed()) + 12);
        if (header->sectionSize(c) < want)
            header->resizeSection(c, want);
    }
    // Second pass, over runs of neighbouring columns with the same group. It needs the widths
    // settled by the first pass, because it compares their sum with the width of the group's
    // heading.
    for (int c = 0; c < n;) {
        int last = c;
        // An ungrouped column ends the scan at once and forms a run of one, which the next test
        // skips.
        while (last + 1 < n && !cols[c].group.empty() && cols[last + 1].group == cols[c].group)
            ++last;
        if (!cols[c].group.empty()) {
            int span = 0;
            for (int i = c; i <= last; ++i)
                span += header->sectionSize(i);
            const int want = fm.horizontalAdvance(QString::fromStdString(cols[c].group)) + 12;
            // The last column of the run takes the whole shortfall. Two sections of 56 span 112;
            // if the heading wants 130, the last one grows to 56 + 130 - 112 = 74.
            if (span < want)
                header->resizeSection(last, header->sectionSize(last) + want - span);
        }
        c = last + 1;
    }
}

} // namespace

SlcOCPrev::SlcOCPrev(host::Session &s, Module &m) : Procedure(s, m) {}

// The sorters are killed in the destructor body, while the browses they were attached to still
// exist, since members are destroyed only after the body. This also runs for a window that never
// reached ready(), so Kill() is then called on sorters that had no Init().
SlcOCPrev::~SlcOCPrev()
{
    for (HeaderSortClass &h : sorters_)
        h.Kill();
}

void SlcOCPrev::buildWindow()
{
    QDialog &w = window();
    w.setWindowTitle("Revision de Ordenes de Compra Generadas");
    auto *outer = new QVBoxLayout(&w);

    // Orders: one tab per order, each with the entry of its locator.
    orderTabs_ = add(new QTabWidget(&w), "?CurrentTab");
    struct TabDef {
        const char *title, *entry, *prompt, *tip;
        int chars;
    };
    // The order of this table is tied to setUpOrders(): tab index 0 uses the first sort order
    // added there, index 1 the second, and so on. A tab moved here needs its sort order moved too.
    // The entry names are what setUpOrders() uses to find each locator's field.
    const TabDef tabs[] = {
        {"Por Orden de Compra", "?OCP:NRO_OC", "Nro. :", "Número de la Orden de Compra", 16},
        {"Por Proveedor", "?OCP:IDTERCERO", "Proveedor :", "Código del Proveedor", 20},
        {"Por Comprador", "?OCP:COMPRADOR", "Comprador :", "Comprador Autorizado", 20},
        {"Por Forma de Pago", "?OCP:FORMAPAGO", "Forma de Pago :", "Forma de Pago", 16},
    };
    int n = 0;
    for (const TabDef &t : tabs) {
        // The page is created without a parent; addTab() below gives it to the tab widget. The
        // counter is raised before use, so the names run from "?Tab:1".
        auto *page = add(new QWidget, "?Tab:" + std::to_string(++n));
        auto *row = new QHBoxLayout(page);
        row->setContentsMargins(6, 4, 6, 4);
        auto *prompt = add(new QLabel(QString::fromUtf8(t.prompt), page), std::string(t.entry) + ":PROMPT");
        auto *entry = add(new QLineEdit(page), t.entry);
        entry->setMaxLength(t.chars);
        entry->setToolTip(QString::fromUtf8(t.tip));
        entry->setStatusTip(QString::fromUtf8(t.tip));
        // Room for the longest entry plus two characters and a margin: with an average character
        // of 7 pixels, 16 characters give 7 * 18 + 12 = 138.
        entry->setMaximumWidth(entry->fontMetrics().averageCharWidth() * (t.chars + 2) + 12);
        prompt->setBuddy(entry);
        row->addWidget(prompt);
        row->addWidget(entry);
        row->addStretch();
        // n was already raised for this page, so 1 means the first tab, the only one that carries
        // the delete button.
        if (n == 1)
            row->addWidget(add(new QPushButton("Borrar", page), "?Button4"));
        orderTabs_->addTab(page, QString::fromUtf8(t.title));
    }
    outer->addWidget(orderTabs_);

    QTableView *orders = add(makeList(&w), "?Browse:1");
    outer->addWidget(orders, 3);
    supplierName_ = add(new QLabel(&w), "?PRO:RAZONSOCIAL");
    // Sixty characters, the same length as the "@s60" picture through which orderMoved() shows the
    // name.
    supplierName_->setMinimumWidth(supplierName_->fontMetrics().averageCharWidth() * 60);
    outer->addWidget(supplierName_);

    // The selected order's details.
    auto *details = add(new QTabWidget(&w), "?Sheet2");
    auto *itemsPage = new QWidget;
    auto *itemsBox = new QVBoxLayout(itemsPage);
    QTableView *items = add(makeList(itemsPage), "?List");
    itemsBox->addWidget(items);
    itemDescription_ = add(new QLabel(itemsPage), "?OCPI:DESCRIPCION");
    itemsBox->addWidget(itemDescription_);
    details->addTab(itemsPage, "Items");
    // Constructing the layout with the page as parent installs it there, which is why the callers
    // can use layout() on the returned page straight away.
    auto page = [details](const char *title) {
        auto *p = new QWidget;
        new QVBoxLayout(p);
        details->addTab(p, title);
        return p;
    };
    QWidget *costsPage = page("Costos");
    QTableView *costs = add(makeList(costsPage), "?List:2");
    costsPage->layout()->addWidget(costs);
    QWidget *refsPage = page("Referencias");
    QTableView *refs = add(makeList(refsPage), "?List:3");
    refsPage->layout()->addWidget(refs);
    QWidget *receiptsPage = page("Recibo");
    QTableView *receipts = add(makeList(receiptsPage), "?List:4");
    receiptsPage->layout()->addWidget(receipts);
    outer->addWidget(details, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    addButton(buttons, "&Seleccionar", "?Select:2");
    addButton(buttons, "Salir", "?Close");
    addButton(buttons, "Ayuda", "?Help");
    outer->addLayout(buttons);
    status_ = new ui::StatusBar(w);
    outer->addWidget(status_);

    // Every control exists by now, which the locators of setUpOrders() rely on. Orders comes
    // before Items and Costs, and Items before References and Receipts, because followParent()
    // dereferences the parent's browse.
    setUpOrders(orders);
    setUpItems(items);
    setUpCosts(costs);
    setUpReferences(refs);
    setUpReceipts(receipts);

    // The select button has a purpose only when the window was opened to pick an order. The
    // response is set before close(), so the window closes with a completed request.
    if (openingRequest() != ui::Request::Select)
        hide("?Select:2");
    else
        list(Orders).setSelectButton(control<QPushButton>("?Select:2"), [this] {
            setResponse(ui::RequestCompleted);
            close();
        });

    // Connected after the tabs were added and the orders browse was stored, so the change signal
    // from adding the first tab cannot reach a list that does not exist yet. Sort orders count
    // from 1: tab index 2 selects sort order 3.
    connect(orderTabs_, &QTabWidget::currentChanged, this, [this](int index) {
        // Tabs past the four orders fall back to the first.
        list(Orders).setSort(index >= 0 && index < 4 ? index + 1 : 1);
    });
    w.resize(1000, 640);
}

void SlcOCPrev::setUpOrders(QTableView *view)
{
    host::Session &s = session();
    host::Records &rec = s.rec;
    auto b = std::make_unique<ui::Browse>(s.db(), rec.OCP, view);
    // The supplier's name is not a column of the list but a field carried with each row, which
    // orderMoved() reads through selectedValue(). The second function writes a value back into the
    // PRO record; the fields added in the other lists have only the reading one.
    b->addField("PRO:RAZONSOCIAL", [&rec] { return textValue(rec.PRO.RAZONSOCIAL); },
                [&rec](const db::Value &v) { rec.PRO.RAZONSOCIAL = asText(v); });
    b->addColumn(column("", "@s16", 23, "OCP:NRO_OC", "Orden de Compra"));
    b->addColumn(column("Proveedor", "@s20", 59, "OCP:IDTERCERO"));
    b->addColumn(column("Emisión", "@d6.", 31, "OCP:F_EMISION", "Fecha"));
    b->addColumn(column("Comprador", "@s20", 61, "OCP:COMPRADOR"));
    b->addColumn(column("Pago", "@s16", 49, "OCP:FORMAPAGO"));
    b->addColumn(column("Tramite", "@s1", 10, "OCP:TRAMITE"));
    b->addColumn(column("Tipo Req", "@s1", 10, "OCP:TIPO_REQ"));
    b->addColumn(column("Ordenada", "@n14.2", 56, "OCP:QT_OC", "Cantidades"));
    b->addColumn(column("Recibida", "@n14.2", 56, "OCP:QT_RECIBIDA", "Cantidades"));

    const file::TableDef &t = rec.OCP.def();
    // These four calls must stay in the order of the tabs in buildWindow(), since a tab's index
    // alone picks the sort order.
    b->addSortOrder(keyOf(t, "OCPLLAVE"), std::make_unique<ui::EntryLocator>(
                                              "OCP:NRO_OC", control<QLineEdit>("?OCP:NRO_OC")));
    b->addSortOrder(keyOf(t, "OCPLLAVE4"), std::make_unique<ui::EntryLocator>(
                                               "OCP:IDTERCERO", control<QLineEdit>("?OCP:IDTERCERO")));
    b->addSortOrder(keyOf(t, "OCPLLAVE1"), std::make_unique<ui::EntryLocator>(
                                               "OCP:COMPRADOR", control<QLineEdit>("?OCP:COMPRADOR")));
    b->addSortOrder(keyOf(t, "OCPLLAVE2"), std::make_unique<ui::EntryLocator>(
                                               "OCP:FORMAPAGO", control<QLineEdit>("?OCP:FORMAPAGO")));
    // The range values are functions, so company and warehouse are read from the globals when the
    // browse asks, not fixed while the window is built.
    host::Globals &glo = s.GLO;
    b->addRange("COMPANIA", [&glo] { return db::Value(glo.CIAUSR.clipped()); });
    b->addRange("BODEGA", [&glo] { return db::Value(glo.BODEGA.clipped()); });
    // Received orders are left out by the query itself, so paging never
    // reads past them; the row check keeps the rule in one place.
    b->setFilterSql("QT_RECIBIDA <= 0");
    // Has to agree with the SQL filter above: a change to reviewable() that the filter does not
    // share would make the query drop rows the rule accepts, or fetch rows only to discard them.
    b->validateRecord = [&rec] { return reviewable(rec.OCP) ? ui::RecordAction::Ok : ui::RecordAction::Filtered; };
    // The supplier of each row, as a keyed read by PROLLAVE leaves PRO; one
    // statement for the rows of a page.
    b->addLookup(rec.PRO, keyOf(rec.PRO.def(), "PROLLAVE"), "OCP:IDTERCERO", {"PRO:RAZONSOCIAL"});
    // What reviewable() uses besides the list; the selected order is read whole.
    b->setNeededColumns({"OCP:QT_RECIBIDA"});
    // Both signals lead to the same refresh, so a reload that leaves no selection also clears the
    // supplier's name and disables "Borrar".
    connect(b.get(), &ui::Browse::newSelection, this, &SlcOCPrev::orderMoved);
    connect(b.get(), &ui::Browse::reloaded, this, &SlcOCPrev::orderMoved);
    // list(Orders) dereferences this slot, so nothing may call it before this assignment.
    browses_[Orders] = std::move(b);
}

void SlcOCPrev::setUpItems(QTableView *view)
{
    host::Session &s = session();
    auto b = std::make_unique<ui::Browse>(s.db(), s.rec.OCPI, view);
    b->addColumn(column("Item Oc", "@s4", 16, "OCPI:ITEM_OC"));
    b->addColumn(column("Articulo", "@s16", 64, "OCPI:ARTICULO"));
    b->addColumn(column("Ordenada", "@n12.2", 48, "OCPI:Q_OC", "Cantidades"));
    b->addColumn(column("Recibida", "@n12.2", 48, "OCPI:Q_RECIBIDA", "Cantidades"));
    b->addColumn(column("Und Cial", "@s4", 16, "OCPI:UNDCIAL"));
    b->addColumn(column("Unitario", "@n13.2", 52, "OCPI:PCIO_UNT"));
    b->addColumn(column("Moneda", "@s3", 12, "OCPI:MONEDA"));
    b->addColumn(column("Nro C", "@s40", 160, "OCPI:CNSCTZ"));
    b->addSortOrder(keyOf(s.rec.OCPI.def(), "OCPILLAVE"), std::make_unique<ui::StepLocator>("OCPI:ITEM_OC"));
    // Ties the list to the order selected above through CNSOCP, so it holds the items of that one
    // order.
    b->followParent(list(Orders), {{"CNSOCP", "CNSOCP"}});
    // The description under the list (itemMoved).
    b->setNeededColumns({"OCPI:DESCRIPCION"});
    connect(b.get(), &ui::Browse::newSelection, this, &SlcOCPrev::itemMoved);
    connect(b.get(), &ui::Browse::reloaded, this, &SlcOCPrev::itemMoved);
    browses_[Items] = std::move(b);
}

// Cost lines follow the order and not the item, so moving through the items leaves this list as it
// is. No label depends on its selection, hence no signal is connected here.
void SlcOCPrev::setUpCosts(QTableView *view)
{
    host::Session &s = session();
    auto b = std::make_unique<ui::Browse>(s.db(), s.rec.OCPC, view);
    b->addColumn(column("Item C", "@s4", 19, "OCPC:ITEM_OCPC"));
    b->addColumn(column("Imputacion del Costo", "@s16", 64, "OCPC:IMPUTACION"));
    b->addColumn(column("Valor Costo", "@n-12.2", 51, "OCPC:COSTO"));
    b->addSortOrder(keyOf(s.rec.OCPC.def(), "OCPCLLAVE"), std::make_unique<ui::StepLocator>("OCPC:ITEM_OCPC"));
    b->followParent(list(Orders), {{"CNSOCP", "CNSOCP"}});
    b->setNeededColumns({});
    browses_[Costs] = std::move(b);
}

void SlcOCPrev::setUpReferences(QTableView *view)
{
    host::Session &s = session();
    host::Records &rec = s.rec;
    auto b = std::make_unique<ui::Browse>(s.db(), rec.CTZI, view);
    // Most columns of this list come from other tables. These functions read the CTZ, RQU and RQUI
    // records, which the lookups at the end of the method fill for each row.
    b->addField("CTZ:NRO_CTZ", [&rec] { return textValue(rec.CTZ.NRO_CTZ); });
    b->addField("RQU:NRO_RQU", [&rec] { return textValue(rec.RQU.NRO_RQU); });
    b->addField("RQUI:ITEM_RQU", [&rec] { return textValue(rec.RQUI.ITEM_RQU); });
    b->addField("RQUI:UPG", [&rec] { return textValue(rec.RQUI.UPG); });
    b->addColumn(column("Cotizacion", "@s16", 68, "CTZ:NRO_CTZ"));
    b->addColumn(column("Item C", "@s4", 29, "CTZI:ITEM_CTZ"));
    b->addColumn(column("Ofrecida", "@n12.2", 48, "CTZI:Q_OFRECIDA"));
    b->addColumn(column("Requisicion", "@s16", 64, "RQU:NRO_RQU"));
    b->addColumn(column("Item", "@s4", 16, "RQUI:ITEM_RQU"));
    b->addColumn(column("Upg", "@s2", 8, "RQUI:UPG"));
    b->addSortOrder(keyOf(rec.CTZI.def(), "CTZILLAVE"), std::make_unique<ui::StepLocator>("CTZI:ITEM_CTZ"));
    // Both parts are needed: CNSCTZ alone would bring in every item of the quotation instead of
    // the one behind the selected order item.
    b->followParent(list(Items), {{"CNSCTZ", "CNSCTZ"}, {"ITEM_CTZ", "ITEM_CTZ"}});
    b->setNeededColumns({});
    // Each row's quotation (its CNSCTZ is the selected order item's, by the
    // relation), requisition and requisition item, as keyed reads would
    // leave them; one statement per table for the rows of a page.
    b->addLookup(rec.CTZ, keyOf(rec.CTZ.def(), "CTZLLAVE0"), "CTZI:CNSCTZ", {"CTZ:NRO_CTZ"});
    b->addLookup(rec.RQU, keyOf(rec.RQU.def(), "RQULLAVE0"), "CTZI:CNSRQU", {"RQU:NRO_RQU"});
    // The only lookup here with a key of two parts, requisition and item; their order has to be
    // that of the key's components.
    b->addLookup(rec.RQUI, keyOf(rec.RQUI.def(), "RQUILLAVE"), std::vector<std::string>{"CTZI:CNSRQU", "CTZI:ITEM_RQU"},
                 {"RQUI:UPG"});
    browses_[References] = std::move(b);
}

void SlcOCPrev::setUpReceipts(QTableView *view)
{
    host::Session &s = session();
    host::Records &rec = s.rec;
    auto b = std::make_unique<ui::Browse>(s.db(), rec.RMRI, view);
    b->addField("RMR:NRO_OC", [&rec] { return textValue(rec.RMR.NRO_OC); });
    // The wrapper marks the number as a day, so the value is typed as a date and not as a plain
    // number.
    b->addField("RMR:F_RMR", [&rec] { return db::Value(db::DayNumber{rec.RMR.F_RMR}); });
    b->addColumn(column("Nro", "@s16", 64, "RMR:NRO_OC"));
    b->addColumn(column("Fecha", "@d6.", 40, "RMR:F_RMR"));
    b->addColumn(column("Recibida", "@n12.2", 48, "RMRI:Q_RECIBIDA"));
    // The list is ordered by CNSRMR, which is not among its columns, so the visible receipt number
    // need not appear in ascending order.
    b->addSortOrder(keyOf(rec.RMRI.def(), "RMRILLAVE1"), std::make_unique<ui::StepLocator>("RMRI:CNSRMR"));
    // Receipts are matched on order and item together, as the same ITEM_OC value can occur in
    // different orders.
    b->followParent(list(Items), {{"CNSOCP", "CNSOCP"}, {"ITEM_OC", "ITEM_OC"}});
    b->setNeededColumns({});
    // Each row shows its own receipt's header, as a keyed read by RMRLLAVE0
    // leaves RMR; one statement for the rows of a page.
    b->addLookup(rec.RMR, keyOf(rec.RMR.def(), "RMRLLAVE0"), "RMRI:CNSRMR", {"RMR:NRO_OC", "RMR:F_RMR"});
    browses_[Receipts] = std::move(b);
}

// Puts into the OCP record the same company and warehouse that limit the orders list.
void SlcOCPrev::windowOpened()
{
    host::Session &s = session();
    s.rec.OCP.COMPANIA = s.GLO.CIAUSR;
    s.rec.OCP.BODEGA = s.GLO.BODEGA;
}

void SlcOCPrev::ready()
{
    // Taken once, before updateDeleteButton() first touches the button. Later a disabled button
    // could just as well mean that no order is selected, and enabling it then would override the
    // control security.
    deleteSecured_ = isDisabled("?Button4") || isHidden("?Button4");
    const host::Records &rec = session().rec;
    // Both arrays run parallel to ListIndex: position 3, for instance, pairs CTZILLAVE with the
    // CTZI table and the References browse. A new or moved list has to change in all of these
    // places.
    static const char *keys[] = {"OCPLLAVE0", "OCPILLAVE", "OCPCLLAVE", "CTZILLAVE", "RMRILLAVE"};
    const file::TableDef *tables[] = {&rec.OCP.def(), &rec.OCPI.def(), &rec.OCPC.def(), &rec.CTZI.def(),
                                      &rec.RMRI.def()};
    for (int i = 0; i < 5; ++i)
        sorters_[i].Init(*browses_[i], tables[i]->key(keys[i]));
    // Set before the lists open, because the signals sent while they load call
    // updateDeleteButton(), which does nothing until this is true.
    ready_ = true;
    // Children first, so that each follows its parent's first selection.
    for (ListIndex i : {References, Receipts, Items, Costs, Orders})
        list(i).open();
    // Fitted once each list first shows rows; after that the user's widths hold.
    for (int i = 0; i < 5; ++i) {
        ui::Browse *b = browses_[i].get();
        // The flag is shared because connect() keeps its own copy of the function while the direct
        // call below uses another. With a plain bool each copy would fit the columns once, and the
        // second time could undo a width set by the user.
        auto fitted = std::make_shared<bool>(false);
        auto fit = [b, fitted] {
            if (*fitted || b->rowCount() == 0)
                return;
            *fitted = true;
            fitColumns(*b);
        };
        connect(b, &ui::Browse::reloaded, this, fit);
        // open() may have loaded rows before the connection was made, so one attempt is made at
        // once. An empty list leaves the flag unset and is fitted on a later reload.
        fit();
    }
    updateDeleteButton();
}

void SlcOCPrev::orderMoved()
{
    if (supplierName_)
        supplierName_->setText(QString::fromStdString(
            list(Orders).hasSelection() ? shownAs(list(Orders).selectedValue("PRO:RAZONSOCIAL"), "@s60")
                                        : std::string()));
    updateDeleteButton();
}

void SlcOCPrev::itemMoved()
{
    if (itemDescription_)
        itemDescription_->setText(QString::fromStdString(
            list(Items).hasSelection() ? shownAs(list(Items).selectedValue("OCPI:DESCRIPCION"), "@s60")
                                       : std::string()));
}

// Enables "Borrar" only for a selected order with a number; a row whose NRO_OC is blank counts as
// no order. Does nothing when security has taken the button away, so that state is never
// overridden.
void SlcOCPrev::updateDeleteButton()
{
    if (!ready_ || deleteSecured_)
        return;
    const bool current = list(Orders).hasSelection() && !asText(list(Orders).selectedValue("OCP:NRO_OC")).empty();
    if (current)
        enable("?Button4");
    else
        disable("?Button4");
}

// The button is brought up to date before the base class handles the event, so its state matches
// the selection at that moment.
ui::Level SlcOCPrev::TakeEvent(const ui::Event &e)
{
    updateDeleteButton();
    return Procedure::TakeEvent(e);
}

void SlcOCPrev::deleteOrder()
{
    ui::Browse &orders = list(Orders);
    if (!orders.hasSelection())
        return;
    // Brings the selected row into the OCP record, from which the next two lines read. Without it
    // they could pick up another order's key.
    orders.updateBuffer();
    // Key and number are copied out before the run, so they still name the selected order whatever
    // the deletion does to the record.
    const std::string key = session().rec.OCP.CNSOCP.clipped();
    const std::string number = session().rec.OCP.NRO_OC.clipped();
    OrderDeletion deletion(session(), seams());
    lastDeletion_ = deletion.run(key);
    if (lastDeletion_->nroOc.empty())   // declined before the order was read
        lastDeletion_->nroOc = number;
    // The module is marked as ending before the window closes, and the return skips the status
    // line, the reload and the focus change.
    if (lastDeletion_->ended) {
        // Ended at the stop message: nothing more is read or shown.
        module().setEnding();
        close(ui::RequestCancelled);
        return;
    }
    status_->setLine(QString::fromStdString(deletionLine(*lastDeletion_)));
    // Declining changed nothing, so the list keeps its place. Every other outcome reloads,
    // failures and missing orders included, since the rows shown may no longer match the data.
    if (lastDeletion_->outcome != OrderDeletionResult::Outcome::Declined)
        orders.reload();
    // The focus leaves "Borrar": a second Enter does not delete the next order.
    if (QWidget *view = orders.list())
        view->setFocus(Qt::OtherFocusReason);
}

// Gives an empty text until buildWindow() has created the status bar.
QString SlcOCPrev::statusText() const
{
    return status_ ? status_->shown() : QString();
}

// Singular is used for exactly 1, so 0 takes the plural. With 1 item, 2 cost lines and 1 item
// returned, order 77 gives "Orden de compra 77 borrada: 1 item, 2 líneas de costo; 1 item de
// cotización vuelve a adjudicado".
std::string SlcOCPrev::deletionLine(const OrderDeletionResult &r)
{
    const std::string order = "Orden de compra " + r.nroOc;
    auto count = [](int n, const char *one, const char *many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
    switch (r.outcome) {
    case OrderDeletionResult::Outcome::Deleted:
        return order + " borrada: " + count(r.items, "item", "items") + ", " +
               count(r.costLines, "línea de costo", "líneas de costo") + "; " +
               count(r.itemsBackToAwarded, "item de cotización vuelve", "items de cotización vuelven") +
               " a adjudicado";
    case OrderDeletionResult::Outcome::Declined:
        return order + " no borrada";
    case OrderDeletionResult::Outcome::Received:
        return order + " no borrada: tiene mercancía recibida";
    case OrderDeletionResult::Outcome::Failed:
        return order + " no borrada" + (r.error.empty() ? std::string() : ": " + r.error);
    case OrderDeletionResult::Outcome::NotFound:
        return "La orden de compra ya no existe";
    }
    // Reached only by a value outside the cases above. The switch has no default, so compilers
    // that check enumerations can report an outcome added later.
    return {};
}

// Handles delete and help here and passes the rest to the base class. "?Select:2" does not appear
// because its action was given to the orders browse in buildWindow().
ui::Level SlcOCPrev::TakeAccepted(const ui::Event &e)
{
    if (e.is("?Button4")) {
        deleteOrder();
        return ui::Level::Notify;
    }
    if (e.is("?Help")) {
        showHelp();
        return ui::Level::Notify;
    }
    return Procedure::TakeAccepted(e);
}

TRAVO_REGISTER_PROCEDURE(SlcOCPrev)

} // namespace travo
