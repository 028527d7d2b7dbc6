/*
 * Runs a browse window of quotations, with the items and cost lines of the selected one in two
 * further lists. buildWindow makes the controls and setUpLists attaches the browses to them;
 * prepare then sets the sort order and opens the lists, and ready starts the rules that enable or
 * disable buttons. Button presses arrive in TakeAccepted, which passes them to the answer, import
 * or cost actions. These work on the record buffers shared through the session, so each refreshes
 * the CTZ buffer from the selected row before it calls another procedure, and reloads lists
 * afterwards because stored data may have changed.
 */
#include "travo/responses/BrwCTZrpt.h"

#include "platform/text/Text.h"
#include "platform/ui/StatusBar.h"

#include "travo/data/StateCodes.h"
#include "travo/frame/ListControls.h"
#include "travo/frame/Module.h"
#include "travo/responses/CostActions.h"
#include "travo/responses/ResponseRules.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QTableView>
#include <QVBoxLayout>

namespace travo {

namespace {

constexpr Qt::Alignment kNumber = Qt::AlignRight | Qt::AlignVCenter;
// Buttons that need an answered quotation. "?Button5" is left out because it opens the header
// form, where a quotation gets its response date; if it followed the same rule, an unanswered
// quotation could not be answered from here.
const char *const kFollowing[] = {"?Button4", "?Insert", "?Change", "?Delete", "?Importar"};

} // namespace

BrwCTZrpt::BrwCTZrpt(host::Session &s, Module &m) : Procedure(s, m) {}

// The destructor body runs before any member is destroyed, so the sorters are stopped while the
// browses they were initialised with still exist. It also runs when ready() was never reached, so
// Kill has to accept a sorter without Init.
BrwCTZrpt::~BrwCTZrpt()
{
    sortQuotes_.Kill();
    sortItems_.Kill();
    sortCosts_.Kill();
}

void BrwCTZrpt::buildWindow()
{
    QDialog &w = window();
    host::Records &rec = session().rec;
    w.setWindowTitle("Respuestas a Cotizaciones");
    auto *outer = new QVBoxLayout(&w);

    auto *top = new QHBoxLayout;
    tabs_ = add(new QTabWidget(&w), "?CurrentTab");
    // Builds one tab page with a prompt and a search entry. The prompt is registered under the
    // entry's name plus ":PROMPT", the name by which field security also finds prompts. The length
    // limits the typing and sets the width with two characters to spare: 16 gives room for 18
    // average characters.
    auto locatorTab = [&](const char *tabName, const char *prompt, const char *entryName, int chars,
                          const char *statusText) {
        auto *page = add(new QWidget, tabName);
        auto *row = new QHBoxLayout(page);
        row->addWidget(add(new QLabel(prompt, page), std::string(entryName) + ":PROMPT"));
        auto *entry = add(new QLineEdit(page), entryName);
        entry->setMaxLength(chars);
        entry->setStatusTip(QString::fromUtf8(statusText));
        entry->setToolTip(QString::fromUtf8(statusText));
        entry->setMaximumWidth(entry->fontMetrics().averageCharWidth() * (chars + 2));
        row->addWidget(entry);
        row->addStretch();
        return page;
    };
    // The order of the two tabs is relied on elsewhere: tabChanged and the located handler take
    // index 1 for the supplier tab and anything else for the number tab.
    tabs_->addTab(locatorTab("?Tab:1", "Nro. :", "?CTZ:NRO_CTZ", 16, "Número de la Cotización"),
                  "Por Nro de Cotizacion");
    tabs_->addTab(locatorTab("?Tab:2", "Proveedor :", "?CTZ:IDTERCERO", 20, "Código del Proveedor"),
                  "Por Proveedor");
    top->addWidget(tabs_, 1);
    auto *select = addButton(nullptr, "&Seleccionar", "?Select");
    select->setIcon(w.style()->standardIcon(QStyle::SP_DialogApplyButton));
    top->addWidget(select, 0, Qt::AlignBottom);
    outer->addLayout(top);

    quoteList_ = add(makeList(&w), "?List");
    outer->addWidget(quoteList_, 3);

    auto *quoteRow = new QHBoxLayout;
    quoteRow->addWidget(addButton(nullptr, "Respuesta", "?Button5", "Responder la Cotización"));
    quoteRow->addWidget(addButton(nullptr, "Im&portar respuesta", "?Importar",
                                  QString::fromUtf8("Leer la hoja de respuesta (.xlsx) que llenó el proveedor")));
    auto *name = add(new QLabel(&w), "?PRO:RAZONSOCIAL");
    name->setFrameShape(QFrame::StyledPanel);
    // The label is bound to the PRO buffer and not to a list row, so it has to be displayed again
    // when the selection moves; the newSelection handler does this.
    bind(name, ui::fieldOf(rec.PRO.RAZONSOCIAL), "@s60");
    quoteRow->addWidget(name, 1);
    outer->addLayout(quoteRow);

    auto *sheet = add(new QTabWidget(&w), "?Sheet2");
    auto *itemsPage = add(new QWidget, "?Tab:3");
    auto *itemsBox = new QVBoxLayout(itemsPage);
    itemList_ = add(makeList(itemsPage), "?List:2");
    itemsBox->addWidget(itemList_, 1);
    auto *itemRow = new QHBoxLayout;
    itemRow->addStretch();
    itemRow->addWidget(addButton(nullptr, "Respuesta", "?Button4", "Responder el Item"));
    itemsBox->addLayout(itemRow);
    sheet->addTab(itemsPage, "Items");

    auto *costsPage = add(new QWidget, "?Tab:4");
    auto *costsBox = new QVBoxLayout(costsPage);
    costList_ = add(makeList(costsPage), "?List:3");
    costsBox->addWidget(costList_, 1);
    auto *costRow = new QHBoxLayout;
    costRow->addStretch();
    addButton(costRow, "&Insertar", "?Insert");
    addButton(costRow, "&Cambiar", "?Change");
    addButton(costRow, "&Borrar", "?Delete");
    costsBox->addLayout(costRow);
    sheet->addTab(costsPage, "Costos");
    outer->addWidget(sheet, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = addButton(buttons, "Salir", "?Close");
    close->setIcon(w.style()->standardIcon(QStyle::SP_DialogCloseButton));
    outer->addLayout(buttons);
    status_ = new ui::StatusBar(w);
    outer->addWidget(status_);

    w.resize(1080, 680);
    // Comes last because the browses take the list views made above, and the locators and the
    // select button are looked up by control name.
    setUpLists();
}

void BrwCTZrpt::setUpLists()
{
    host::Session &s = session();
    host::Records &rec = s.rec;
    db::Connection &db = s.db();

    quotes_ = std::make_unique<ui::Browse>(db, rec.CTZ, quoteList_);
    // The order of these two calls matters: tabChanged asks for sort order 1 for the quotation
    // number and 2 for the supplier.
    quotes_->addSortOrder(*rec.CTZ.def().key("CTZLLAVE"),
                          std::make_unique<ui::EntryLocator>("CTZ:NRO_CTZ", control<QLineEdit>("?CTZ:NRO_CTZ")));
    quotes_->addSortOrder(*rec.CTZ.def().key("CTZLLAVE4"),
                          std::make_unique<ui::EntryLocator>("CTZ:IDTERCERO", control<QLineEdit>("?CTZ:IDTERCERO")));
    // The range values are read from the session when the functions are called, not when the list
    // is set up. They hold a reference to the session, which must outlive the browse.
    quotes_->addRange("CTZ:COMPANIA", [&s] { return db::Value(s.GLO.CIAUSR.clipped()); });
    quotes_->addRange("CTZ:BODEGA", [&s] { return db::Value(s.GLO.BODEGA.clipped()); });
    quotes_->setFilterSql(ResponseRules::quotationFilterSql());
    quotes_->addField("PRO:RAZONSOCIAL", ui::Field::of(rec.PRO, "RAZONSOCIAL"));
    quotes_->addLookup(rec.PRO, *rec.PRO.def().key("PROLLAVE"), "CTZ:IDTERCERO", {"PRO:RAZONSOCIAL"});
    quotes_->addColumn({"Cotizacion", "", 61, "@s16", "CTZ:NRO_CTZ"});
    quotes_->addColumn({"Proveedor", "", 51, "@s20", "CTZ:IDTERCERO"});
    quotes_->addColumn({"Comprador", "", 36, "@s20", "CTZ:COMPRADOR"});
    quotes_->addColumn({"Emisión", "Fechas", 32, "@d6.", "CTZ:F_EMISION"});
    quotes_->addColumn({"Respuesta", "Fechas", 40, "@d6.", "CTZ:F_RESPUESTA"});
    quotes_->addColumn({"Via", "", 16, "@s3", "CTZ:VIA"});
    quotes_->addColumn({"Status", "", 12, "@s1", "CTZ:STATUS"});
    quotes_->addColumn({"F Pago", "", 64, "@s16", "CTZ:FORMAPAGO"});
    // Closing with RequestCompleted tells the caller that a quotation was chosen; the chosen row
    // is what the caller finds selected.
    quotes_->setSelectButton(control<QPushButton>("?Select"), [this] {
        setResponse(ui::RequestCompleted);
        close();
    });

    items_ = std::make_unique<ui::Browse>(db, rec.CTZI, itemList_);
    items_->addSortOrder(*rec.CTZI.def().key("CTZILLAVE"), std::make_unique<ui::StepLocator>("CTZI:ITEM_CTZ"));
    // The link uses CNSCTZ, not the NRO_CTZ shown in the list. The cost list below is tied to the
    // quotations by the same field.
    items_->followParent(*quotes_, {{"CTZI:CNSCTZ", "CTZ:CNSCTZ"}});
    // Rows refused by itemListed stay in the table and are only kept out of the list. An answer
    // that changes the outcome of that rule can therefore make its item disappear at the next
    // reload.
    items_->validateRecord = [&rec] {
        return ResponseRules::itemListed(rec.CTZI) ? ui::RecordAction::Ok : ui::RecordAction::Filtered;
    };
    items_->addColumn({"Item C", "", 16, "@s4", "CTZI:ITEM_CTZ"});
    items_->addColumn({"Articulo", "", 64, "@s16", "CTZI:ARTICULO"});
    items_->addColumn({"Descripcion", "", 92, "@s60", "CTZI:DESCRIPCION"});
    items_->addColumn({"Cotizada", "Cantidades", 48, "@n12.2", "CTZI:Q_COTIZ", kNumber});
    items_->addColumn({"Ofrecida", "Cantidades", 48, "@n12.2", "CTZI:Q_OFRECIDA", kNumber});
    items_->addColumn({"Und Ofr", "", 17, "@s3", "CTZI:UND_OFR"});
    items_->addColumn({"Precio", "", 52, "@n13.2", "CTZI:PCIO_UNT_OFR", kNumber});
    items_->addColumn({"Moneda Ofr", "", 24, "@s3", "CTZI:MONEDA_OFR"});
    items_->addColumn({"Dias Entr", "", 16, "@n4", "CTZI:DIAS_ENTR", kNumber});
    items_->addColumn({"Adjudicado", "", 4, "@s1", "CTZI:ADJUDICADO"});

    costs_ = std::make_unique<ui::Browse>(db, rec.CTZC, costList_);
    costs_->addSortOrder(*rec.CTZC.def().key("CTZCLLAVE"), std::make_unique<ui::StepLocator>("CTZC:ITEM_CTZC"));
    costs_->followParent(*quotes_, {{"CTZC:CNSCTZ", "CTZ:CNSCTZ"}});
    costs_->addColumn({"Item C", "", 16, "@s4", "CTZC:ITEM_CTZC"});
    costs_->addColumn({"Imputacion del Costo", "", 43, "@s16", "CTZC:IMPUTACION"});
    costs_->addColumn({"Valor Costo", "", 48, "@n-12.2", "CTZC:COSTO", kNumber});
    // Created after costs_ because it keeps a reference to that browse; replacing costs_ later
    // would leave the reference dangling.
    actions_ = new CostActions(*this, *costs_, costList_);

    // Both the supplier name and the button states depend on the current quotation, so they are
    // refreshed together at each new selection.
    connect(quotes_.get(), &ui::Browse::newSelection, this, [this] {
        display("?PRO:RAZONSOCIAL");
        updateButtons();
    });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int) { tabChanged(); });
    connect(quotes_.get(), &ui::Browse::located, this, [this](const QString &typed, bool found) {
        const QString missing =
            tabs_->currentIndex() == 1
                ? QString::fromUtf8("El proveedor %1 no tiene cotizaciones por responder")
                : QString::fromUtf8("La cotización %1 no está en la lista de cotizaciones por responder");
        status_->setLine(locatorLine(found, typed, missing, QString()));
    });
}

QString BrwCTZrpt::statusText() const
{
    // Until buildWindow has made the status bar there is nothing to ask, and the text is empty.
    return status_ ? status_->shown() : QString();
}

// Reads the award code (first) and the quotation status (second) from the database instead of the
// buffers, so that answerItem can compare what was stored before and after. Both stay empty when
// the item does not exist or the query fails, which the caller cannot tell apart from blank codes.
std::pair<std::string, std::string> BrwCTZrpt::storedCodes(const std::string &cnsctz, const std::string &item)
{
    std::pair<std::string, std::string> codes;
    std::unique_ptr<db::Cursor> c = session().db().query(
        "SELECT CTZI.ADJUDICADO, CTZ.STATUS FROM CTZI, CTZ WHERE CTZI.CNSCTZ = ? AND CTZI.ITEM_CTZ = ? AND "
        "CTZ.CNSCTZ = CTZI.CNSCTZ",
        {db::Value(cnsctz), db::Value(item)});
    if (c && c->next() && !c->error()) {
        codes.first = text::clip(c->text(0));
        codes.second = text::clip(c->text(1));
    }
    return codes;
}

bool BrwCTZrpt::prepare()
{
    host::Session &s = session();
    s.rec.CTZ.COMPANIA = s.GLO.CIAUSR;
    s.rec.CTZ.BODEGA = s.GLO.BODEGA;
    if (openingRequest() != ui::Request::Select)
        hide("?Select");
    // Sets the sort order from the current tab before the quotations open, so their first load
    // already has the right order.
    tabChanged();
    costs_->open();
    items_->open();
    quotes_->open();
    return true;
}

void BrwCTZrpt::windowOpened()
{
    actions_->hideButtons();
}

void BrwCTZrpt::ready()
{
    // Must finish before following_ is set and updateButtons runs for the first time. A button
    // disabled there for lack of a response date would otherwise be recorded as disabled by
    // security, and would never be enabled again.
    for (const char *b : kFollowing)
        if (isDisabled(b))
            securityDisabled_.insert(b);
    following_ = true;
    // Opened for view, the cost form is not run.
    actions_->bindActions(openingRequest() != ui::Request::View);
    host::Records &rec = session().rec;
    sortQuotes_.Init(*quotes_, rec.CTZ.def().key("CTZLLAVE0"));
    sortItems_.Init(*items_, rec.CTZI.def().key("CTZILLAVE"));
    sortCosts_.Init(*costs_, rec.CTZC.def().key("CTZCLLAVE"));
    updateButtons();
}

void BrwCTZrpt::closeTables()
{
    // The destructor calls Kill on the same sorters again, so a second Kill must do no harm.
    sortQuotes_.Kill();
    sortItems_.Kill();
    sortCosts_.Kill();
}

void BrwCTZrpt::tabChanged()
{
    // Tabs count from 0 and sort orders from 1: index 1 gives order 2, and index 0 gives order 1.
    quotes_->setSort(tabs_->currentIndex() == 1 ? 2 : 1);
}

void BrwCTZrpt::updateButtons()
{
    // Before ready() the buttons stand as control security left them.
    if (!quotes_ || !following_)
        return;
    const bool current = quotes_->hasSelection();
    // A quotation counts as answered when a row is selected, its key is in the buffer and its
    // response date is not zero. With a date of 0 the item, import and cost buttons are all
    // disabled.
    const bool answered = current && !session().rec.CTZ.CNSCTZ.empty() && session().rec.CTZ.F_RESPUESTA != 0;
    for (const char *b : kFollowing) {
        // A button disabled by security is skipped altogether, so an answered quotation cannot
        // enable it.
        if (securityDisabled_.count(b))
            continue;
        if (answered)
            enable(b);
        else
            disable(b);
    }
}

// Reloads the quotations before the two lists that follow them. The display and the buttons come
// last because they depend on the buffers and selection left by the reloads.
void BrwCTZrpt::reloadAll()
{
    quotes_->reload();
    items_->reload();
    costs_->reload();
    display();
    updateButtons();
}

void BrwCTZrpt::answerHeader()
{
    update();
    if (!quotes_->hasSelection())
        return;
    quotes_->updateBuffer();
    // The key is copied because the form works on the same CTZ buffer, and the rules must run for
    // the quotation that was opened.
    const std::string cnsctz = session().rec.CTZ.CNSCTZ.clipped();
    const int response = callProcedure("FrmCTZrpt", ui::Request::Change);
    display();
    // A form opened for view only stored nothing: no rule runs after it.
    const bool changed = requestFor(ui::Request::Change) == ui::Request::Change;
    // The header rules need a stored answer with a response date; a cancelled form or a date of 0
    // skips them.
    if (changed && response == ui::RequestCompleted && session().rec.CTZ.F_RESPUESTA != 0)
        ResponseRules(session(), seams()).afterHeader(cnsctz);
    // The line is composed before reloadAll, since a reload may bring another quotation into the
    // CTZ buffer.
    status_->setLine(QString::fromStdString("Cotización " + session().rec.CTZ.NRO_CTZ.clipped() +
                                            (changed && response == ui::RequestCompleted ? " respondida"
                                                                                          : " sin cambios")));
    reloadAll();
}

void BrwCTZrpt::answerItem()
{
    update();
    if (!quotes_->hasSelection() || !items_->hasSelection())
        return;
    // Both buffers are needed: the response date is checked in CTZ, and the item's key is taken
    // from CTZI.
    quotes_->updateBuffer();
    items_->updateBuffer();
    host::Session &s = session();
    // Only an answered quotation takes item answers; the form is not opened
    // for one without a response date.
    if (s.rec.CTZ.F_RESPUESTA == 0) {
        seams().message("Debe Responder la Cotizacion", "Revise", ui::Icon::Information, ui::Ok);
        return;
    }
    const std::string cnsctz = s.rec.CTZI.CNSCTZ.clipped(), item = s.rec.CTZI.ITEM_CTZ.clipped();
    const std::string number = s.rec.CTZ.NRO_CTZ.clipped();
    // Taken before the form opens, so that the later comparison covers changes made by the form as
    // well as by the rules after it.
    const auto before = storedCodes(cnsctz, item);
    const int response = callProcedure("FrmCTZIrpt", ui::Request::Change);
    display();
    const bool changed = requestFor(ui::Request::Change) == ui::Request::Change;
    if (changed && response == ui::RequestCompleted) {
        ResponseRules(s, seams()).afterItem(cnsctz, item);
        // What the answer changed, as the batch's answer says it.
        const auto after = storedCodes(cnsctz, item);
        auto shown = [](const std::string &c) { return c.empty() ? std::string("\"\"") : c; };
        std::string line = "Item " + item + " de la cotización " + number + " respondido";
        // Only codes that differ are reported. If the award code goes from empty to A and the
        // status stays as it was, the line gains ', item "" -> A' and nothing about the status.
        if (after.first != before.first)
            line += ", item " + shown(before.first) + " -> " + shown(after.first);
        if (after.second != before.second)
            line += ", estado " + shown(before.second) + " -> " + shown(after.second);
        status_->setLine(QString::fromStdString(line));
    } else {
        status_->setLine(QString::fromUtf8("Item %1 sin cambios").arg(QString::fromStdString(item)));
    }
    // The costs are left alone here, unlike in reloadAll: the two codes reported above appear in
    // the quotation and item lists.
    quotes_->reload();
    items_->reload();
    display();
    updateButtons();
}

void BrwCTZrpt::importSheet()
{
    update();
    if (!quotes_->hasSelection())
        return;
    quotes_->updateBuffer();
    host::Session &s = session();
    // The same condition as for a single item: without a response date the file dialog is not even
    // opened.
    if (s.rec.CTZ.F_RESPUESTA == 0) {
        seams().message("Debe Responder la Cotizacion", "Revise", ui::Icon::Information, ui::Ok);
        return;
    }
    const std::string number = s.rec.CTZ.NRO_CTZ.clipped();
    ui::FileChoice choice{"Hoja de respuesta de la cotización " + number, "Libros de Excel (*.xlsx)", lastSheetFolder_};
    // The path in choice goes in as the starting folder and comes back as the chosen file.
    // Cancelling the dialog leaves it empty and returns false; the test below also treats a
    // missing path as a cancellation.
    const bool chosen = seams().chooseFile(choice, [this](ui::FileChoice &c) {
        const QString f = QFileDialog::getOpenFileName(&window(), QString::fromStdString(c.caption),
                                                       QString::fromStdString(c.path), QString::fromStdString(c.filter));
        c.path = f.toStdString();
        return !f.isEmpty();
    });
    if (!chosen || choice.path.empty())
        return;
    lastSheetFolder_ = QFileInfo(QString::fromStdString(choice.path)).absolutePath().toStdString();
    // The file name travels to WinCTZimp through the module because callProcedure is given only a
    // name and a request. It is cleared straight after the call so that a later run does not find
    // the old sheet.
    module().responseSheet = choice.path;
    const int response = callProcedure("WinCTZimp", ui::Request::Change);
    module().responseSheet.clear();
    // A completed response is not enough: if requestFor turns the change into another request, the
    // window was not opened to store anything, and the line reports no changes.
    const bool stored = requestFor(ui::Request::Change) == ui::Request::Change && response == ui::RequestCompleted;
    status_->setLine(QString::fromStdString(
        stored ? "Respuesta de la cotización " + number + " importada de " +
                     QFileInfo(QString::fromStdString(choice.path)).fileName().toStdString()
               : "Cotización " + number + " sin cambios"));
    reloadAll();
}

ui::Level BrwCTZrpt::TakeAccepted(const ui::Event &e)
{
    if (e.is("?Importar")) {
        importSheet();
        return ui::Level::Notify;
    }
    if (e.is("?Button5")) {
        answerHeader();
        return ui::Level::Notify;
    }
    if (e.is("?Button4")) {
        answerItem();
        return ui::Level::Notify;
    }
    // The names are picked by the request's numeric value, with an empty entry for 0, so Insert,
    // Change and Delete have to be 1, 2 and 3. Changing those values would connect buttons to the
    // wrong action.
    for (uint8_t r : {ui::Request::Insert, ui::Request::Change, ui::Request::Delete}) {
        static const char *const names[] = {"", "?Insert", "?Change", "?Delete"};
        if (e.is(names[r])) {
            update();
            // The cost form takes its quotation from the CTZ buffer, so the selected row is loaded
            // before the action runs.
            quotes_->updateBuffer();
            actions_->run(r);
            return ui::Level::Notify;
        }
    }
    return Procedure::TakeAccepted(e);
}

TRAVO_REGISTER_PROCEDURE(BrwCTZrpt)

} // namespace travo
