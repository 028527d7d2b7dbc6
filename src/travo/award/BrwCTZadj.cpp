#include "travo/award/BrwCTZadj.h"

#include "platform/ui/StatusBar.h"

#include "platform/file/View.h"
#include "platform/text/Text.h"
#include "platform/ui/BrowseHeader.h"
#include "travo/award/AwardChange.h"
#include "travo/data/SqlExec.h"
#include "travo/data/StateCodes.h"
#include "travo/frame/ListControls.h"
#include "travo/frame/Module.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace travo {

namespace {

constexpr Qt::Alignment kDecimal = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

BrwCTZadj::BrwCTZadj(host::Session &s, Module &m) : Procedure(s, m) {}

BrwCTZadj::~BrwCTZadj()
{
    // The header sorters watch the lists' headers: they go first.
    sortQuotes_.Kill();
    sortItems_.Kill();
    sortCosts_.Kill();
}

void BrwCTZadj::buildWindow()
{
    QDialog &w = window();
    host::Records &rec = session().rec;
    w.setWindowTitle(QString::fromUtf8("Adjudicación de Cotizaciones"));
    auto *outer = new QVBoxLayout(&w);

    // Quotations: the tabs choose the order and carry its locator.
    auto *top = new QHBoxLayout;
    tabs_ = add(new QTabWidget(&w), "?CURRENTTAB");
    auto *byNumber = add(new QWidget, "?TAB1");
    auto *numberRow = new QHBoxLayout(byNumber);
    numberRow->addWidget(add(new QLabel("Nro. :", byNumber), "?CTZ:NRO_CTZ:PROMPT"));
    auto *number = add(new QLineEdit(byNumber), "?CTZ:NRO_CTZ");
    number->setMaxLength(16);
    number->setToolTip(QString::fromUtf8("Número de la Cotización"));
    number->setMaximumWidth(number->fontMetrics().averageCharWidth() * 18);
    numberRow->addWidget(number);
    numberRow->addStretch();
    auto *bySupplier = add(new QWidget, "?TAB3");
    auto *supplierRow = new QHBoxLayout(bySupplier);
    supplierRow->addWidget(add(new QLabel("Proveedor :", bySupplier), "?CTZ:IDTERCERO:PROMPT"));
    auto *supplier = add(new QLineEdit(bySupplier), "?CTZ:IDTERCERO");
    supplier->setMaxLength(20);
    supplier->setToolTip(QString::fromUtf8("Código del Proveedor"));
    supplier->setMaximumWidth(supplier->fontMetrics().averageCharWidth() * 22);
    supplierRow->addWidget(supplier);
    supplierRow->addStretch();
    tabs_->addTab(byNumber, "Por Nro Cotizacion");
    tabs_->addTab(bySupplier, "Por Proveedor");
    top->addWidget(tabs_, 1);
    auto *select = addButton(nullptr, "&Seleccionar", "?SELECT");
    select->setIcon(w.style()->standardIcon(QStyle::SP_DialogApplyButton));
    top->addWidget(select, 0, Qt::AlignBottom);
    outer->addLayout(top);

    quoteList_ = add(makeList(&w), "?LIST");
    outer->addWidget(quoteList_, 3);

    auto *quoteRow = new QHBoxLayout;
    quoteRow->addWidget(addButton(nullptr, "Adjudicacion Global", "?BUTTON5"));
    quoteRow->addWidget(addButton(nullptr, "Co&mparar", "?BUTTON6",
                                  QString::fromUtf8("Compara las ofertas de la requisición de la cotización")));
    auto *name = add(new QLabel(&w), "?PRO:RAZONSOCIAL");
    name->setFrameShape(QFrame::StyledPanel);
    bind(name, ui::fieldOf(rec.PRO.RAZONSOCIAL), "@s60");
    quoteRow->addWidget(name, 1);
    outer->addLayout(quoteRow);

    // Items and costs of the selected quotation.
    auto *lower = new QHBoxLayout;
    auto *sheet = add(new QTabWidget(&w), "?SHEET2");
    auto *itemsPage = add(new QWidget, "?TAB2");
    auto *itemsBox = new QVBoxLayout(itemsPage);
    itemList_ = add(makeList(itemsPage), "?LIST:2");
    itemsBox->addWidget(itemList_, 1);
    auto *itemRow = new QHBoxLayout;
    auto *description = add(new QLabel(itemsPage), "?CTZI:DESCRIPCION");
    description->setFrameShape(QFrame::StyledPanel);
    bind(description, ui::fieldOf(rec.CTZI.DESCRIPCION), "@s60");
    itemRow->addWidget(description, 1);
    itemRow->addWidget(addButton(nullptr, QString::fromUtf8("Adjudicación por Item"), "?BUTTON4"));
    itemsBox->addLayout(itemRow);
    sheet->addTab(itemsPage, "Items");
    lower->addWidget(sheet, 2);

    auto *costsBox = new QVBoxLayout;
    costsBox->addWidget(add(new QLabel("Costos", &w), "?STRING3"));
    costList_ = add(makeList(&w), "?LIST:3");
    costsBox->addWidget(costList_, 1);
    lower->addLayout(costsBox, 1);
    outer->addLayout(lower, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = addButton(buttons, "Salir", "?CLOSE");
    close->setIcon(w.style()->standardIcon(QStyle::SP_DialogCloseButton));
    outer->addLayout(buttons);
    status_ = new ui::StatusBar(w);
    outer->addWidget(status_);

    w.resize(1060, 660);
    setUpLists();
    // The costs take what their columns need; the items get the rest.
    costList_->setMinimumWidth(costList_->horizontalHeader()->length() + 2 * costList_->frameWidth() +
                               costList_->verticalScrollBar()->sizeHint().width());
    lower->setStretch(0, 1);
    lower->setStretch(1, 0);
}

// The row-by-row form of the filter, used when filterInQuery_ is off. Once the application is
// ending it answers OutOfRange before another items statement is run, whereas a quotation that
// merely fails the test is Filtered and the reading goes on.
ui::RecordAction BrwCTZadj::validateQuotation()
{
    if (module().ending())
        return ui::RecordAction::OutOfRange;
    AwardChange change(session(), seams());
    const bool listed = change.quotationListed();
    if (change.ended()) {
        endWork();
        return ui::RecordAction::OutOfRange;
    }
    return listed ? ui::RecordAction::Ok : ui::RecordAction::Filtered;
}

// The flag is set before closing, so that prepare, and whoever called this window, can tell an
// ended application from a plain cancel.
void BrwCTZadj::endWork()
{
    module().setEnding();
    close(ui::RequestCancelled);
}

// A list read the database rejected: the stop message, with the statement
// on the clipboard.
void BrwCTZadj::readFailed(const ui::Browse &list)
{
    // Three lists report here, so a further failure after the user has ended the application must
    // not show another stop message.
    if (module().ending())
        return;
    if (stopWithClipboard(seams(), list.lastSql(), list.error()))
        endWork();
}

// Each text is compared as the record buffers hold it (trailing blanks
// removed, cut to the field's width, trailing blanks removed again), so the
// rows passed are exactly those the items statement and the row check pass.
// A one-character code is held as "3" or "4" exactly when the stored text
// begins with either, which the bytewise text order tells as a plain range:
// cheaper than string functions, and PostgreSQL estimates it (an expression
// makes it guess few rows and plan a parallel scan). The column is kept off
// its index (file::View::withoutIndex): SQLite, without statistics, would
// read the range through the status index and sort the whole warehouse. The codes are digits:
// upper-casing them changes nothing.
std::string BrwCTZadj::quotationFilterSql(const host::Records &rec, db::Engine engine)
{
    auto column = [](const file::TableDef &t, const char *name) -> const file::ColumnDef & {
        return t.columns.at(t.column(name));
    };
    // Builds the SQL for a text as its buffer would hold it. For a width of 3, 'AB CD' is cut to
    // 'AB ' and the outer RTRIM leaves 'AB'; without that second trim it would not equal the
    // buffer's value.
    auto held = [](const file::TableDef &t, const file::ColumnDef &c) {
        return "RTRIM(SUBSTR(RTRIM(" + t.name + "." + c.name + ", ' '), 1, " + std::to_string(c.width) + "), ' ')";
    };
    // "3" or "4": the two codes are consecutive digits.
    auto threeOrFour = [&](const file::TableDef &t, const char *name) {
        // With a width of 1, '3', '3X' and '4 ' all fall in the range and are held as "3" or "4",
        // while '5' and an empty text fall outside. A wider column has to be compared as a whole,
        // since there '3X' is a different code.
        const file::ColumnDef &c = column(t, name);
        if (c.width == 1) {
            const std::string v = file::View::withoutIndex(engine, t.name + "." + c.name);
            return "(" + v + " >= '3' AND " + v + " < '5')";
        }
        return held(t, c) + " IN ('3', '4')";
    };
    // The SQL above spells the codes out and relies on their being neighbours, so a changed code
    // stops the build here instead of silently changing which quotations are listed.
    static_assert(status::Evaluada == "3" && status::Adjudicada == "4");
    static_assert(adjudicado::Evaluated == "3" && adjudicado::Awarded == "4");
    // EXISTS lists a quotation once however many of its items match. The trimming is applied to
    // the quotation's key, leaving CTZI.CNSCTZ a bare column that an index can serve.
    const file::TableDef &q = rec.CTZ.def(), &i = rec.CTZI.def();
    return threeOrFour(q, "STATUS") + " AND EXISTS (SELECT 1 FROM CTZI WHERE CTZI.CNSCTZ = " +
           held(q, column(q, "CNSCTZ")) + " AND " + threeOrFour(i, "ADJUDICADO") + ")";
}

void BrwCTZadj::setUpLists()
{
    host::Session &s = session();
    host::Records &rec = s.rec;
    db::Connection &db = s.db();

    quotes_ = std::make_unique<ui::Browse>(db, rec.CTZ, quoteList_);
    quotes_->addSortOrder(*rec.CTZ.def().key("CTZLLAVE4"),
                          std::make_unique<ui::EntryLocator>("CTZ:IDTERCERO", control<QLineEdit>("?CTZ:IDTERCERO")));
    quotes_->addSortOrder(*rec.CTZ.def().key("CTZLLAVE"),
                          std::make_unique<ui::EntryLocator>("CTZ:NRO_CTZ", control<QLineEdit>("?CTZ:NRO_CTZ")));
    quotes_->addRange("CTZ:COMPANIA", [&s] { return db::Value(s.GLO.CIAUSR.clipped()); });
    quotes_->addRange("CTZ:BODEGA", [&s] { return db::Value(s.GLO.BODEGA.clipped()); });
    quotes_->addField("PRO:RAZONSOCIAL", ui::Field::of(rec.PRO, "RAZONSOCIAL"));
    // The supplier of each row, as a keyed read by PROLLAVE leaves PRO.
    quotes_->addLookup(rec.PRO, *rec.PRO.def().key("PROLLAVE"), "CTZ:IDTERCERO", {"PRO:RAZONSOCIAL"});
    quotes_->addColumn({"Cotizacion", "", 64, "@s16", "CTZ:NRO_CTZ"});
    quotes_->addColumn({"Proveedor", "", 82, "@s20", "CTZ:IDTERCERO"});
    quotes_->addColumn({"Via", "", 12, "@s3", "CTZ:VIA"});
    quotes_->addColumn({"Comprador", "", 15, "@s2", "CTZ:COMPRADOR"});
    // Both dates with the four-digit year, as every date of the program
    // shows (a two-digit issue year beside a four-digit answer year read
    // as two formats).
    quotes_->addColumn({"Emisión", "Fecha de", 32, "@d6.", "CTZ:F_EMISION"});
    quotes_->addColumn({"F Respuesta", "Fecha de", 40, "@d6.", "CTZ:F_RESPUESTA"});
    quotes_->addColumn({"Status", "", 4, "@s1", "CTZ:STATUS"});
    quotes_->setSelectButton(control<QPushButton>("?SELECT"), [this] {
        setResponse(ui::RequestCompleted);
        close();
    });

    items_ = std::make_unique<ui::Browse>(db, rec.CTZI, itemList_);
    items_->addSortOrder(*rec.CTZI.def().key("CTZILLAVE"), std::make_unique<ui::StepLocator>("CTZI:ITEM_CTZ"));
    items_->followParent(*quotes_, {{"CTZI:CNSCTZ", "CTZ:CNSCTZ"}});
    items_->validateRecord = [&rec] {
        return AwardChange::itemListed(rec.CTZI) ? ui::RecordAction::Ok : ui::RecordAction::Filtered;
    };
    items_->addColumn({"Item C", "", 20, "@s4", "CTZI:ITEM_CTZ"});
    items_->addColumn({"Articulo", "", 67, "@s16", "CTZI:ARTICULO"});
    items_->addColumn({"Ofrecida", "Cantidad", 48, "@n12.2", "CTZI:Q_OFRECIDA"});
    items_->addColumn({"Cotizada", "Cantidad", 48, "@n12.2", "CTZI:Q_COTIZ"});
    items_->addColumn({"Precio", "Ofrecido", 52, "@n13.2", "CTZI:PCIO_UNT_OFR"});
    items_->addColumn({"Moneda", "Ofrecido", 14, "@s3", "CTZI:MONEDA_OFR"});
    items_->addColumn({"Und", "Ofrecido", 15, "@s3", "CTZI:UND_OFR"});
    items_->addColumn({"Dias Entr", "Ofrecido", 16, "@n4", "CTZI:DIAS_ENTR"});
    items_->addColumn({"Nro Bultos", "Pesos", 24, "@n6.0", "CTZI:N_BULTOS", kDecimal});
    items_->addColumn({"Kg Netos", "Pesos", 32, "@n8.0", "CTZI:KG_NETOS", kDecimal});
    items_->addColumn({"Kg Brutos", "Pesos", 32, "@n8.0", "CTZI:KG_BRUTOS", kDecimal});
    items_->addColumn({"Adjudicado", "", 4, "@s1", "CTZI:ADJUDICADO"});
    // What the row check and the description under the list read; the
    // selected item is read whole when acted on.
    items_->setNeededColumns({"CTZI:ADJUDICADO", "CTZI:DESCRIPCION"});

    costs_ = std::make_unique<ui::Browse>(db, rec.CTZC, costList_);
    costs_->addSortOrder(*rec.CTZC.def().key("CTZCLLAVE"), std::make_unique<ui::StepLocator>("CTZC:ITEM_CTZC"));
    costs_->followParent(*quotes_, {{"CTZC:CNSCTZ", "CTZ:CNSCTZ"}});
    costs_->addColumn({"Item", "", 16, "@s4", "CTZC:ITEM_CTZC"});
    costs_->addColumn({"Imputacion del Costo", "", 46, "@s16", "CTZC:IMPUTACION"});
    costs_->addColumn({"Valor Costo", "", 48, "@n-12.2", "CTZC:COSTO"});
    costs_->setNeededColumns({});

    connect(quotes_.get(), &ui::Browse::newSelection, this, [this] { display("?PRO:RAZONSOCIAL"); });
    connect(items_.get(), &ui::Browse::newSelection, this, [this] { display("?CTZI:DESCRIPCION"); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int) { tabChanged(); });
    for (ui::Browse *list : {quotes_.get(), items_.get(), costs_.get()})
        connect(list, &ui::Browse::readFailed, this, [this, list] { readFailed(*list); });
}

// Chooses one of the two filters, so setFilterInQuery has no effect on the lists once this has
// run.
bool BrwCTZadj::prepare()
{
    host::Session &s = session();
    s.rec.CTZ.COMPANIA = s.GLO.CIAUSR;
    s.rec.CTZ.BODEGA = s.GLO.BODEGA;
    if (openingRequest() != ui::Request::Select)
        hide("?SELECT");
    if (filterInQuery_) {
        quotes_->setFilterSql(quotationFilterSql(s.rec, s.db().engine()));
        // No row check runs: pages need only the listed columns; the
        // selected quotation is read whole.
        quotes_->setNeededColumns({});
    } else
        quotes_->validateRecord = [this] { return validateQuotation(); };
    // Called by hand because no tab change has been signalled since the connection was made;
    // without it no sort order would have been chosen before the lists open.
    tabChanged();
    // The two following lists open first, so they are ready when the quotations make their first
    // selection. A rejected read can end the application, in which case the remaining lists are
    // not opened.
    for (ui::Browse *list : {costs_.get(), items_.get(), quotes_.get()}) {
        list->open();
        if (module().ending())
            return false;
    }
    return true;
}

void BrwCTZadj::ready()
{
    host::Records &rec = session().rec;
    // The quotations' sorter is given CTZLLAVE0, which is neither of the two tab orders; the other
    // two sorters get the key their list is already sorted by.
    sortQuotes_.Init(*quotes_, rec.CTZ.def().key("CTZLLAVE0"));
    sortItems_.Init(*items_, rec.CTZI.def().key("CTZILLAVE"));
    sortCosts_.Init(*costs_, rec.CTZC.def().key("CTZCLLAVE"));
}

// The destructor makes the same calls, so Kill can run twice on one sorter, or on one that Init
// never started.
void BrwCTZadj::closeTables()
{
    sortQuotes_.Kill();
    sortItems_.Kill();
    sortCosts_.Kill();
}

// Tab 0 (number) gives sort order 2 and tab 1 (supplier) gives sort order 1.
void BrwCTZadj::tabChanged()
{
    bool bySupplier = tabs_->currentIndex() == 1;
    quotes_->setSort(bySupplier ? 1 : 2);
}

void BrwCTZadj::award(bool global)
{
    update();
    quotes_->updateBuffer();
    // Only ever a quotation (and an item) the lists show.
    if (!quotes_->hasSelection() || (!global && !items_->hasSelection()))
        return;
    const std::string cnsctz = session().rec.CTZ.CNSCTZ.clipped(), nro = session().rec.CTZ.NRO_CTZ.clipped();
    const auto before = storedAward(cnsctz);
    const int response = callProcedure("WinCTZadj", ui::Request::None);
    if (module().ending()) {
        close(ui::RequestCancelled);
        return;
    }
    if (response == ui::RequestCompleted) {
        const auto after = storedAward(cnsctz);
        status_->setLine(QString::fromStdString(awardLine(nro, before.second, after.second, before.first, after.first)));
    } else {
        status_->setLine(QString::fromStdString("Cotización " + nro + ": adjudicación cancelada, nada cambió"));
    }
    quotes_->reload();
    display();
}

void BrwCTZadj::compare()
{
    update();
    quotes_->updateBuffer();
    if (!quotes_->hasSelection())
        return;
    const std::string nro = session().rec.CTZ.NRO_CTZ.clipped();
    callProcedure("WinCTZcmp", ui::Request::None);
    if (module().ending()) {
        close(ui::RequestCancelled);
        return;
    }
    // The comparison told what it awarded; the lists show it.
    status_->setLine(QString::fromStdString("Comparación de la Cotización " + nro + " cerrada, listas leídas de nuevo"));
    quotes_->reload();
    display();
}

QString BrwCTZadj::statusText() const
{
    return status_ ? status_->shown() : QString();
}

std::pair<std::string, int> BrwCTZadj::storedAward(const std::string &cnsctz)
{
    std::pair<std::string, int> stored;
    std::unique_ptr<db::Cursor> c = session().db().query(
        "SELECT CTZ.STATUS, (SELECT COUNT(*) FROM CTZI WHERE CTZI.CNSCTZ = CTZ.CNSCTZ AND CTZI.ADJUDICADO = ?) "
        "FROM CTZ WHERE CTZ.CNSCTZ = ?",
        {db::Value(std::string(adjudicado::Awarded)), db::Value(cnsctz)});
    if (c && c->next() && !c->error()) {
        stored.first = text::clip(c->text(0));
        stored.second = int(c->integer(1));
    }
    return stored;
}

std::string BrwCTZadj::awardLine(const std::string &nro, int awardedBefore, int awardedAfter,
                                 const std::string &statusBefore, const std::string &statusAfter)
{
    const int d = awardedAfter - awardedBefore;
    const int n = d < 0 ? -d : d;
    std::string line = "Cotización " + nro + ": ";
    if (d == 0)
        line += "ningún item cambió";
    else
        line += std::to_string(n) + (n == 1 ? " item " : " items ") +
                (d > 0 ? (n == 1 ? "adjudicado" : "adjudicados") : (n == 1 ? "desadjudicado" : "desadjudicados"));
    auto shown = [](const std::string &c) { return c.empty() ? std::string("\"\"") : c; };
    line += ", estado " + shown(statusBefore) + " -> " + shown(statusAfter);
    return line;
}

ui::Level BrwCTZadj::TakeAccepted(const ui::Event &e)
{
    if (e.is("?BUTTON6")) {
        ui::Level level = Procedure::TakeAccepted(e);
        if (level != ui::Level::Benign)
            return level;
        compare();
        return ui::Level::Notify;
    }
    if (e.is("?BUTTON5") || e.is("?BUTTON4")) {
        bool global = e.is("?BUTTON5");
        module().MODOADJ = global ? "G" : "I";
        ui::Level level = Procedure::TakeAccepted(e);
        if (level != ui::Level::Benign)
            return level;
        award(global);
        return ui::Level::Notify;
    }
    return Procedure::TakeAccepted(e);
}

TRAVO_REGISTER_PROCEDURE(BrwCTZadj)

} // namespace travo
