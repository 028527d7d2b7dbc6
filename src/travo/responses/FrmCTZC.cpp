/*
 * Edits one cost line of the quotation held in the CTZ buffer, as a set of overrides on
 * ResponseForm. prime numbers a new line and beforeInsert renews that number if the user left it
 * alone; valuesAccepted refuses a line with no content. The description in DSCIPT is kept in step
 * with the cost code by showDescription and by the callbacks in codeFields, all of which read it
 * from the IPF buffer.
 */
#include "travo/responses/FrmCTZC.h"

#include "travo/responses/ResponseEntry.h"
#include "travo/responses/ResponseRules.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace travo {

FrmCTZC::FrmCTZC(host::Session &s, Module &m)
    : ResponseForm(s, m, s.Access.CTZC, costSecuredFields().table)
{
}

void FrmCTZC::buildWindow()
{
    QDialog &w = window();
    host::Records &rec = session().rec;
    w.setWindowTitle("Respuesta a Costos de Cotizacion");
    auto *outer = new QVBoxLayout(&w);
    auto *form = new QFormLayout(addFirstPage(outer, "General"));
    addQuotationHeader(form);

    QLineEdit *item = addEntry(form, "Item ", "?CTZC:ITEM_CTZC", ui::fieldOf(rec.CTZC.ITEM_CTZC), "@s4",
                               "CONSECUTIVO DEL COSTO");
    item->setMaxLength(4);
    item->setStatusTip("Consecutivo de Item");
    item->setMaximumWidth(item->fontMetrics().averageCharWidth() * 8);

    auto *imputationRow = new QHBoxLayout;
    // The null layout leaves the entry and its prompt unplaced. They are put in by hand below, so
    // that the lookup button can share the row.
    QLineEdit *imputation = addEntry(static_cast<QFormLayout *>(nullptr), "Imputacion del Costo ",
                                     "?CTZC:IMPUTACION", ui::fieldOf(rec.CTZC.IMPUTACION), "@s30",
                                     "Imputacion del Costo");
    // The whole code: a code chosen in the lookup may be longer than the
    // 16 characters shown, and must read back as chosen.
    imputation->setMaxLength(30);
    imputation->setMinimumWidth(imputation->fontMetrics().averageCharWidth() * 18);
    imputation->setStatusTip(QString::fromUtf8("Código del Articulo"));
    imputationRow->addWidget(imputation);
    addButton(imputationRow, "...", "?CallLookup")->setMaximumWidth(32);
    form->addRow(control("?CTZC:IMPUTACION:PROMPT"), imputationRow);

    QLineEdit *cost = addEntry(form, "Costo ", "?CTZC:COSTO", ui::fieldOf(rec.CTZC.COSTO), "@n-12.2", "Valor Costo");
    cost->setStatusTip("Costo 1");
    cost->setMaximumWidth(cost->fontMetrics().averageCharWidth() * 16);
    addDisplay(form, "", "?LOC:DSCIPT", ui::fieldOf(DSCIPT), "@s60");
    addFormButtons(outer, true);
    w.resize(520, 300);
}

bool FrmCTZC::prepare()
{
    // Only an insert is refused, because it is the request that takes its key from the CTZ buffer
    // in prime.
    if (openingRequest() == ui::Request::Insert && session().rec.CTZ.CNSCTZ.empty()) {
        seams().message("No hay una Cotización para el costo: ábralo desde Respuestas a Cotizaciones.",
                        window().windowTitle().toStdString(), ui::Icon::Information, ui::Ok);
        return false;
    }
    return ResponseForm::prepare();
}

void FrmCTZC::prime(file::Record &)
{
    host::Session &s = session();
    // The number is obtained before the buffer is cleared, so anything the call leaves in CTZC is
    // wiped before the new line is filled in.
    const std::string number = ResponseEntry(s).primedCostNumber(s.rec.CTZ.CNSCTZ.str());
    s.rec.CTZC.clear();
    s.rec.CTZC.CNSCTZ = s.rec.CTZ.CNSCTZ.str();
    s.rec.CTZC.ITEM_CTZC = number;
    primed_ = number;
}

void FrmCTZC::beforeInsert()
{
    // Another user may have added a line since this one was primed: an
    // unchanged primed number is primed again.
    host::Session &s = session();
    // A number the user typed is kept. If 3 was primed and 7 entered, nothing happens; if 3 is
    // still there, a number is worked out again in case 3 has been taken.
    if (s.rec.CTZC.ITEM_CTZC.clipped() != primed_)
        return;
    // The whole record is saved around the call and put back, so what was typed survives even if
    // the call uses the CTZC buffer. Only the number is then replaced.
    const host::CTZCRecord typed = s.rec.CTZC;
    const std::string number = ResponseEntry(s).primedCostNumber(typed.CNSCTZ.str());
    s.rec.CTZC = typed;
    s.rec.CTZC.ITEM_CTZC = number;
    primed_ = number;
    display("?CTZC:ITEM_CTZC");
}

void FrmCTZC::showDescription()
{
    host::Session &s = session();
    host::IPFRecord &i = s.rec.IPF;
    i.clear();
    i.COMPANIA = s.GLO.CIAUSR.clipped();
    i.IMPUTACION = s.rec.CTZC.IMPUTACION.str();
    // When the code is unknown the buffer is cleared, so the description becomes empty instead of
    // showing leftovers. That also wipes the company, which is why it is set again below.
    if (!s.Access.IPF.tryFetch(*i.def().primaryKey()))
        i.clear();
    DSCIPT = i.DESCRIPCION.str();
    i.COMPANIA = s.GLO.CIAUSR.clipped();
    display("?LOC:DSCIPT");
}

void FrmCTZC::ready()
{
    // Looks up the description for the code already in the record, since the callbacks below cover
    // only codes entered or chosen later.
    showDescription();
    ResponseForm::ready();
}

std::vector<ResponseForm::CodeField> FrmCTZC::codeFields()
{
    host::Session &s = session();
    CodeField f;
    f.control = "?CTZC:IMPUTACION";
    f.button = "?CallLookup";
    f.lookup = "SLCIPFCT";
    f.value = &s.rec.CTZC.IMPUTACION;
    f.width = 30;
    // A code that is not found leaves the previous description on display. On success the text is
    // taken from the IPF buffer.
    f.find = [this](const std::string &code) {
        const bool found = ResponseEntry(session()).findImputation(code);
        if (found) {
            // The description follows the code shown.
            DSCIPT = session().rec.IPF.DESCRIPCION.str();
            display("?LOC:DSCIPT");
        }
        return found;
    };
    f.chosen = [this] {
        DSCIPT = session().rec.IPF.DESCRIPCION.str();
        display("?LOC:DSCIPT");
        return session().rec.IPF.IMPUTACION.clipped();
    };
    return {f};
}

bool FrmCTZC::valuesAccepted()
{
    const host::CTZCRecord &c = session().rec.CTZC;
    // Either part is enough: a blank code with a cost of -5 passes, and so does a code with a cost
    // of 0. Only a line with neither is refused.
    if (!c.IMPUTACION.clipped().empty() || c.COSTO != 0)
        return true;
    seams().message(ResponseRules::kCostLineEmpty, "Revise", ui::Icon::Exclamation, ui::Ok);
    // A hidden or disabled code field cannot take the focus, so the user is sent to the cost
    // instead.
    select(isHidden("?CTZC:IMPUTACION") || isDisabled("?CTZC:IMPUTACION") ? "?CTZC:COSTO" : "?CTZC:IMPUTACION");
    return false;
}

TRAVO_REGISTER_PROCEDURE(FrmCTZC)

} // namespace travo
