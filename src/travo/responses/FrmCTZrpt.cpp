/*
 * Edits the header of a supplier's answer and, on a second tab, lists the cost lines of the same
 * quotation. The header controls are bound to the session's CTZ buffer, and the cost browse takes
 * its range from that buffer's key. buildWindow creates the browse and its actions through
 * setUpCosts, so it must run before prepare opens the browse and before windowOpened and ready use
 * the actions. Button presses go through TakeAccepted, which brings the typed values into the
 * buffer before starting a calendar or a cost action. valuesAccepted insists on a response date,
 * and afterStore applies the header rule.
 */
#include "travo/responses/FrmCTZrpt.h"

#include "platform/date/Date.h"
#include "travo/responses/CostActions.h"
#include "travo/responses/ResponseEntry.h"
#include "travo/responses/ResponseRules.h"

#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace travo {

FrmCTZrpt::FrmCTZrpt(host::Session &s, Module &m) : ResponseForm(s, m, s.Access.CTZ, headerSecuredFields().table)
{
}

FrmCTZrpt::~FrmCTZrpt() = default;

void FrmCTZrpt::buildWindow()
{
    QDialog &w = window();
    host::Records &rec = session().rec;
    host::CTZRecord &q = rec.CTZ;
    w.setWindowTitle("Respuestas a Cotizaciones");
    auto *outer = new QVBoxLayout(&w);
    auto *tabs = add(new QTabWidget(&w), "?CurrentTab");

    // --- Cotizacion
    auto *page = add(new QWidget, "?Tab:1");
    tabs->addTab(page, "Cotizacion");
    auto *box = new QVBoxLayout(page);
    auto *head = new QFormLayout;
    addDisplay(head, QString::fromUtf8("Cotización : "), "?CTZ:NRO_CTZ", ui::fieldOf(q.NRO_CTZ), "@s16");
    addDisplay(head, "Proveedor :  ", "?CTZ:IDTERCERO", ui::fieldOf(q.IDTERCERO), "@s20");
    addDisplay(head, "", "?PRO:RAZONSOCIAL", ui::fieldOf(rec.PRO.RAZONSOCIAL), "@s60");
    addDisplay(head, QString::fromUtf8("Fecha de Emisión :  "), "?CTZ:F_EMISION",
               ui::fieldOf(q.F_EMISION, file::Type::Date), "@d6.");
    box->addLayout(head);

    auto *dates = add(new QGroupBox("Fechas de", page), "?Group:Fechas");
    auto *dateGrid = new QGridLayout(dates);
    // Builds a date entry with its calendar button in column 2 and ties the two together with
    // setLookupButton. The field is taken by reference because the entry is bound to the buffer
    // itself. The button names must agree with those tested in TakeAccepted, which decides there
    // which date the calendar sets.
    auto dateRow = [&](int row, const char *prompt, const char *name, int32_t &field, const char *button,
                       const char *statusText) {
        QLineEdit *e = addEntry(dateGrid, row, 0, prompt, name, ui::fieldOf(field, file::Type::Date), "@d6.");
        e->setStatusTip(statusText);
        e->setMaximumWidth(e->fontMetrics().averageCharWidth() * 14);
        auto *b = addButton(nullptr, "...", button, "Calendario (F4)");
        b->setMaximumWidth(32);
        dateGrid->addWidget(b, row, 2);
        setLookupButton(name, button);
    };
    dateRow(0, "Respuesta :", "?CTZ:F_RESPUESTA", q.F_RESPUESTA, "?Button9", "Fecha de Respuesta");
    dateRow(1, "Validez :", "?CTZ:F_VALIDEZ", q.F_VALIDEZ, "?Button10", "Fecha de Validez de la Oferta");
    dateRow(2, "Cierre :", "?CTZ:F_CIERRE", q.F_CIERRE, "?Button11", "Fecha de Cierre");
    dateGrid->setColumnStretch(3, 1);
    box->addWidget(dates);

    auto *terms = new QGridLayout;
    // Shared by codeRow and numberRow, so that the number entries carry on below the codes. Each
    // of them steps it once, at its last use, which keeps all the widgets of a row on the same
    // line.
    int row = 0;
    // Each code with its lookup button and, beside them, what the code names.
    auto codeRow = [&](const char *prompt, const char *name, ui::Field field, const char *picture, int chars,
                       const char *button, const char *statusText, const char *description) {
        QLineEdit *e = addEntry(terms, row, 0, QString::fromUtf8(prompt), name, field, picture);
        // The typing limit equals the width given for the same control in codeFields: 3 for the
        // via, 20 for the buyer and 16 for the payment form. Change the two together.
        e->setMaxLength(chars);
        e->setStatusTip(QString::fromUtf8(statusText));
        e->setMaximumWidth(e->fontMetrics().averageCharWidth() * (chars + 4));
        auto *b = addButton(nullptr, "...", button, "Buscar (F4)");
        b->setMaximumWidth(32);
        terms->addWidget(b, row, 2, Qt::AlignLeft);
        terms->addWidget(add(new QLabel(page), description), row++, 3);
    };
    codeRow("Via :", "?CTZ:VIA", ui::fieldOf(q.VIA), "@s3", 3, "?CallLookup:2", "Medio de Transporte",
            "?VIA:DESCRIPCION");
    codeRow("Comprador :", "?CTZ:COMPRADOR", ui::fieldOf(q.COMPRADOR), "@s20", 20, "?CallLookup:3",
            "Codigo del Comprador Autorizado", "?FUN:NOMBRE");
    codeRow("Forma de Pago :", "?CTZ:FORMAPAGO", ui::fieldOf(q.FORMAPAGO), "@s16", 16, "?CallLookup", "Forma de Pago",
            "?FPF:DESCRIPCION");
    auto numberRow = [&](const char *prompt, const char *name, ui::Field field, const char *picture,
                         const char *statusText) {
        QLineEdit *e = addEntry(terms, row++, 0, QString::fromUtf8(prompt), name, field, picture);
        e->setStatusTip(QString::fromUtf8(statusText));
        e->setMaximumWidth(e->fontMetrics().averageCharWidth() * 10);
    };
    numberRow("Dias Descuento :", "?CTZ:DIAS_DSCTO", ui::fieldOf(q.DIAS_DSCTO), "@n5", "Dias para descuento");
    numberRow("% Descuento :", "?CTZ:PORC_DSCTO", ui::fieldOf(q.PORC_DSCTO), "@n5.1", "Porcentaje de Descuento");
    numberRow("Tasa de Mora :", "?CTZ:TASA_MORA", ui::fieldOf(q.TASA_MORA), "@n5.1", "Tasa de Interes Por Mora");
    terms->setColumnStretch(3, 1);
    box->addLayout(terms);

    auto *notesPrompt = add(new QLabel("Observaciones :", page), "?CTZ:OBSERVACIONES:PROMPT");
    box->addWidget(notesPrompt);
    auto *notes = add(new QPlainTextEdit(page), "?CTZ:OBSERVACIONES");
    notes->setStatusTip("NOTAS ACLARATORIAS");
    // Without this the Tab key would insert a tab character in the notes instead of moving to the
    // next control.
    notes->setTabChangesFocus(true);
    notes->setMaximumHeight(notes->fontMetrics().height() * 4);
    bind(notes, ui::fieldOf(q.OBSERVACIONES), "");
    box->addWidget(notes);

    // --- Costos
    auto *costsPage = add(new QWidget, "?Tab:2");
    tabs->addTab(costsPage, "Costos");
    auto *costsBox = new QVBoxLayout(costsPage);
    auto *list = add(new QTableView(costsPage), "?List");
    list->setAlternatingRowColors(true);
    list->setShowGrid(false);
    costsBox->addWidget(list, 1);
    auto *listButtons = new QHBoxLayout;
    listButtons->addStretch();
    addButton(listButtons, "&Insertar", "?Insert");
    addButton(listButtons, "&Cambiar", "?Change");
    addButton(listButtons, "&Borrar", "?Delete");
    costsBox->addLayout(listButtons);
    outer->addWidget(tabs, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    addButton(buttons, "Aceptar", "?OK");
    addButton(buttons, "Cancelar", "?Cancel");
    outer->addLayout(buttons);
    addStatusBar(outer);
    w.resize(640, 600);
    // Comes last, when the list and the cost buttons that the browse and its actions work with
    // have been created.
    setUpCosts(list);
}

// Ties the list to the CTZC records of the current quotation, ordered by line number. Only the
// imputation's description comes from another record, so it is worked out line by line and offered
// to the browse as a field of its own.
void FrmCTZrpt::setUpCosts(QTableView *list)
{
    host::Session &s = session();
    host::Records &rec = s.rec;
    costs_ = std::make_unique<ui::Browse>(s.db(), rec.CTZC, list);
    costs_->addSortOrder(*rec.CTZC.def().key("CTZCLLAVE"), std::make_unique<ui::StepLocator>("CTZC:ITEM_CTZC"));
    // The key is read from the CTZ buffer when the browse asks for it, not fixed here. rec refers
    // to the session's records, so the lambda stays valid after this function returns.
    costs_->addRange("CTZC:CNSCTZ", [&rec] { return db::Value(rec.CTZ.CNSCTZ.clipped()); });
    // Each line shows its own imputation's description.
    costs_->setQueueRecord = [this] {
        // Runs for a listed line, whose imputation is in the CTZC buffer. The IPF record is
        // borrowed for the search and then put back, so filling the list does not disturb an
        // imputation another step has left there. A code that is not found shows an empty
        // description.
        host::Session &ss = session();
        const host::IPFRecord keep = ss.rec.IPF;
        ipfDescription_ =
            ResponseEntry(ss).findImputation(ss.rec.CTZC.IMPUTACION.str()) ? ss.rec.IPF.DESCRIPCION.str() : "";
        ss.rec.IPF = keep;
    };
    // Supplies the text kept by setQueueRecord under the name that the Descripcion column asks
    // for; reading the IPF record here would give the restored record instead of the line's own.
    costs_->addField("IPF:DESCRIPCION", [this] { return db::Value(ipfDescription_.clipped()); });
    costs_->addColumn({"Item C", "", 23, "@s4", "CTZC:ITEM_CTZC"});
    costs_->addColumn({"Imputacion del Costo", "", 64, "@s16", "CTZC:IMPUTACION"});
    costs_->addColumn({"Descripcion", "", 240, "@s60", "IPF:DESCRIPCION"});
    costs_->addColumn({"Valor Costo", "", 48, "@n-12.2", "CTZC:COSTO", Qt::AlignRight | Qt::AlignVCenter});
    actions_ = new CostActions(*this, *costs_, list);
}

bool FrmCTZrpt::prepare()
{
    // The browse is opened only when the base has accepted the request, so a refused form never
    // reads the cost lines.
    if (!ResponseForm::prepare())
        return false;
    costs_->open();
    return true;
}

void FrmCTZrpt::windowOpened()
{
    actions_->hideButtons();
    ResponseForm::windowOpened();
}

// Completes the buffers before the first display, then turns away the requests this form does not
// serve. A refused insert or delete closes as cancelled and returns without reaching the base's
// ready.
void FrmCTZrpt::ready()
{
    host::Session &s = session();
    // In a view the cost actions are bound as not allowed.
    actions_->bindActions(!viewOnly());
    ResponseEntry(s).readSupplier();
    // A zero date means that none has been given, so today is proposed; a date already stored is
    // kept. It must be set before display() for the user to see it.
    if (s.rec.CTZ.F_RESPUESTA == 0 && !withoutRow())
        s.rec.CTZ.F_RESPUESTA = date::today();
    display();
    s.GLO.VARIABLEALFA = "P";
    const std::string caption = securityName();
    if (openingRequest() == ui::Request::Insert) {
        seams().message("No se permite adicionar registros en este procedimiento.", caption, ui::Icon::Exclamation,
                        ui::Ok);
        close(ui::RequestCancelled);
        return;
    }
    if (openingRequest() == ui::Request::Delete) {
        seams().message("No se permite borrar registros en este procedimiento.", caption, ui::Icon::Exclamation,
                        ui::Ok);
        close(ui::RequestCancelled);
        return;
    }
    ResponseForm::ready();
}

ui::Level FrmCTZrpt::Kill()
{
    // Sets the same global value as ready, so that it is "P" on leaving whatever was put there
    // while the form was open.
    session().GLO.VARIABLEALFA = "P";
    return ResponseForm::Kill();
}

// Describes the three coded entries, each with its search, its selection procedure and the record
// its description is read from. The chosen code and the description come from the same record,
// which is the one the search or the selection has just filled.
std::vector<ResponseForm::CodeField> FrmCTZrpt::codeFields()
{
    host::Session &s = session();
    CodeField via;
    via.control = "?CTZ:VIA";
    via.button = "?CallLookup:2";
    via.lookup = "BRWVIA";
    via.value = &s.rec.CTZ.VIA;
    via.width = 3;
    via.find = [this](const std::string &code) { return ResponseEntry(session()).findVia(code); };
    via.chosen = [this] { return session().rec.VIA.VIA.clipped(); };
    via.description = "?VIA:DESCRIPCION";
    via.described = [this] { return session().rec.VIA.DESCRIPCION.clipped(); };
    CodeField buyer;
    buyer.control = "?CTZ:COMPRADOR";
    buyer.button = "?CallLookup:3";
    buyer.lookup = "SLCFUNCATG";
    buyer.value = &s.rec.CTZ.COMPRADOR;
    buyer.width = 20;
    buyer.find = [this](const std::string &code) { return ResponseEntry(session()).findBuyer(code); };
    buyer.chosen = [this] { return session().rec.FUN.IDFUNCIONARIO.clipped(); };
    // The selection procedure takes no argument here; the global is set just before it opens,
    // because another step may have changed it since the last time.
    buyer.beforeLookup = [this] { session().GLO.STRING = "Comprador"; };
    buyer.description = "?FUN:NOMBRE";
    buyer.described = [this] { return session().rec.FUN.NOMBRE.clipped(); };
    CodeField payment;
    payment.control = "?CTZ:FORMAPAGO";
    payment.button = "?CallLookup";
    payment.lookup = "SLCFPF";
    payment.argument = "P";
    payment.value = &s.rec.CTZ.FORMAPAGO;
    payment.width = 16;
    payment.find = [this](const std::string &code) { return ResponseEntry(session()).findPaymentForm(code); };
    payment.chosen = [this] { return session().rec.FPF.FORMAPAGO.clipped(); };
    payment.description = "?FPF:DESCRIPCION";
    payment.described = [this] { return session().rec.FPF.DESCRIPCION.clipped(); };
    return {via, buyer, payment};
}

// Sets the given date field from the calendar. update() runs first so that the calendar starts
// from the date just typed and display() does not replace other unsaved entries with old values.
// If update() refuses, the calendar is not offered.
void FrmCTZrpt::calendar(int32_t &day)
{
    if (!update())
        return;
    day = seams().calendar(day);
    display();
}

ui::Level FrmCTZrpt::TakeAccepted(const ui::Event &e)
{
    host::CTZRecord &q = session().rec.CTZ;
    if (e.is("?Button9") || e.is("?Button10") || e.is("?Button11")) {
        // All three branches are fields of the buffer, so the expression yields the field itself
        // and calendar can write to it. A branch that yielded a temporary value would not compile.
        calendar(e.is("?Button9") ? q.F_RESPUESTA : e.is("?Button10") ? q.F_VALIDEZ : q.F_CIERRE);
        return ui::Level::Notify;
    }
    for (uint8_t r : {ui::Request::Insert, ui::Request::Change, ui::Request::Delete}) {
        // Indexed by the request value, so Insert, Change and Delete have to be 1, 2 and 3; the
        // empty entry fills place 0. With Change, for example, names[2] is "?Change".
        static const char *const names[] = {"", "?Insert", "?Change", "?Delete"};
        if (e.is(names[r])) {
            // The header entries must be accepted first, as the cost action works on the quotation
            // in the buffer. A press is reported as handled even when update() stops it.
            if (update())
                actions_->run(r);
            return ui::Level::Notify;
        }
    }
    return ResponseForm::TakeAccepted(e);
}

bool FrmCTZrpt::afterStore()
{
    // The status rule of an answered header.
    return ResponseRules(session(), seams()).afterHeader(session().rec.CTZ.CNSCTZ.str());
}

// The date proposed by ready can still be erased, so it is checked again before storing. On
// refusal the user is told why and taken back to the entry.
bool FrmCTZrpt::valuesAccepted()
{
    if (session().rec.CTZ.F_RESPUESTA != 0)
        return true;
    seams().message(ResponseRules::kResponseDateNeeded, "Revise", ui::Icon::Exclamation, ui::Ok);
    select("?CTZ:F_RESPUESTA");
    return false;
}

TRAVO_REGISTER_PROCEDURE(FrmCTZrpt)

} // namespace travo
