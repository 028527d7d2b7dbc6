/*
 * Lets the user choose which quotations to evaluate, by a number range or by criteria, and then
 * launches the report. The checkbox switches between the two ways, and showChoice() keeps the
 * visible controls and the module's status selector in step with it. TakeAccepted() routes each
 * control's event to its handler; the range handlers check or look up numbers through the shared
 * CTZ record buffer. accept() turns the choice into the report's filter, runs RptCTZev and closes
 * the window.
 */
#include "travo/evaluation/WinRptCTZev.h"

#include "travo/criteria/winclaCTZ.h"
#include "travo/evaluation/EvaluationFilter.h"
#include "travo/frame/Module.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace travo {

namespace {

// The controls that showChoice() hides in criteria mode. A control added to the range in
// buildWindow() belongs here too, or it stays visible beside the criteria.
const char *const kRangeGroup[] = {"?STRING2", "?GLO:NRO_D:PROMPT", "?GLO:NRO_D", "?CALLLOOKUP:2",
                                   "?GLO:NRO_H:PROMPT", "?GLO:NRO_H", "?CALLLOOKUP:3"};

} // namespace

WinRptCTZev::WinRptCTZev(host::Session &s, Module &m) : Procedure(s, m) {}

bool WinRptCTZev::prepare()
{
    // Items and headers are both required; returning false here ends the procedure with only the
    // message shown.
    host::Session &s = session();
    if (!s.Access.CTZI.hasRows()) {
        seams().message("NO HAY Items de Cotizacion DISPONIBLES", "Revise", ui::Icon::Question);
        return false;
    }
    if (!s.Access.CTZ.hasRows()) {
        seams().message("NO HAY cotizaciones DISPONIBLES", "Revise", ui::Icon::Question);
        return false;
    }
    return true;
}

void WinRptCTZev::buildWindow()
{
    QDialog &w = window();
    Module &m = module();
    w.setWindowTitle(QString::fromUtf8("Evaluación de Cotizaciones"));
    auto *outer = new QVBoxLayout(&w);
    auto *checks = new QHBoxLayout;
    addCheck(checks, "Utiliza Criterios ?", "?LOC:CRITERIOS", LOC.CRITERIOS)->setToolTip("Utiliza Criterios ?");
    checks->addStretch();
    outer->addLayout(checks);

    outer->addWidget(add(new QLabel("Cotizaciones a Evaluar :", &w), "?STRING2"));
    auto *grid = new QGridLayout;
    auto *from = addEntry(grid, 0, 0, "Desde", "?GLO:NRO_D", ui::fieldOf(m.NRO_D), "@s16");
    auto *fromButton = addButton(nullptr, "...", "?CALLLOOKUP:2", QString::fromUtf8("Buscar la Cotización (F4)"));
    grid->addWidget(fromButton, 0, 2);
    auto *to = addEntry(grid, 1, 0, "Hasta", "?GLO:NRO_H", ui::fieldOf(m.NRO_H), "@s16");
    auto *toButton = addButton(nullptr, "...", "?CALLLOOKUP:3", QString::fromUtf8("Buscar la Cotización (F4)"));
    grid->addWidget(toButton, 1, 2);
    for (QLineEdit *e : {from, to})
        e->setMinimumWidth(e->fontMetrics().averageCharWidth() * 18);
    for (QPushButton *b : {fromButton, toButton})
        b->setMaximumWidth(b->fontMetrics().horizontalAdvance("...") * 3);
    // Ties each entry to its lookup button, the one whose tooltip announces F4.
    setLookupButton("?GLO:NRO_D", "?CALLLOOKUP:2");
    setLookupButton("?GLO:NRO_H", "?CALLLOOKUP:3");
    grid->setColumnStretch(3, 1);
    outer->addLayout(grid);
    outer->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    addButton(buttons, "Aceptar", "?BUTTON4");
    addButton(buttons, "Salir", "?CLOSE");
    outer->addLayout(buttons);
    w.setMinimumWidth(380);
}

void WinRptCTZev::ready()
{
    // Criteria left in the session by an earlier run are dropped before the window's first state
    // is set.
    session().GLO.QCL.clear();
    showChoice();
}

void WinRptCTZev::showChoice()
{
    for (const char *name : kRangeGroup) {
        if (LOC.CRITERIOS)
            hide(name);
        else
            unhide(name);
    }
    // The selector follows the checkbox: "All1" with criteria, "2" with the number range. accept()
    // passes it on, so every change of LOC.CRITERIOS must be followed by a call to this method.
    module().STATUS = "All1";
    if (!LOC.CRITERIOS)
        module().STATUS = "2";
}

void WinRptCTZev::criteriaChanged()
{
    showChoice();
    if (!LOC.CRITERIOS)
        return;
    const int response = winclaCTZ::runFor(*this);
    // Cancelling the criteria falls back to the range: the checkbox is cleared first, so that the
    // second showChoice() brings the range controls back and sets the selector to "2" again.
    if (response != ui::RequestCompleted) {
        session().GLO.QCL.clear();
        seams().message("Proceso no Continuado ", "Cancelado en Clasificacion", ui::Icon::Information);
        select("?LOC:CRITERIOS");
        LOC.CRITERIOS = 0;
        showChoice();
    }
    display();
}

bool WinRptCTZev::lookupQuotation()
{
    // A window opened for viewing gets no lookup, which callers see as nothing selected.
    if (openingRequest() == ui::Request::View)
        return false;
    return callProcedure("SlcCTZst", ui::Request::Select) == ui::RequestCompleted;
}

void WinRptCTZev::rangeEntered(text::CString<17> &bound, const char *entry)
{
    // An empty bound is accepted as it is, unless the entry is required; then it goes through the
    // search like any other number.
    if (bound.empty() && !isRequired(entry))
        return;
    host::Session &s = session();
    // The number is sought in the sign-on's company and warehouse.
    s.rec.CTZ.COMPANIA = s.GLO.CIAUSR;
    s.rec.CTZ.BODEGA = s.GLO.BODEGA;
    s.rec.CTZ.NRO_CTZ = bound;
    // An unknown number opens the selection list. If 100 is not found and the user picks 105, the
    // bound becomes 105; if the list is cancelled, the bound keeps 100 and the focus returns to
    // the entry.
    if (!s.Access.CTZ.tryFetch(*s.rec.CTZ.def().key("CTZLLAVE"))) {
        s.rec.CTZ.NRO_CTZ = bound;
        if (!lookupQuotation()) {
            select(entry);
            return;
        }
        bound = s.rec.CTZ.NRO_CTZ;
    }
    display();
}

void WinRptCTZev::rangeButton(text::CString<17> &bound, const char *entry, bool copyToHasta)
{
    // Brings what was typed into the fields before `bound` is read, so the lookup gets the current
    // number.
    update();
    host::Session &s = session();
    s.rec.CTZ.NRO_CTZ = bound;
    lookupQuotation();
    display();
    bound = s.rec.CTZ.NRO_CTZ;
    // Choosing the lower bound also sets the upper one: picking 105 for Desde gives the range 105
    // to 105, which the user can then widen through Hasta.
    if (copyToHasta)
        module().NRO_H = module().NRO_D;
    display();
    select(entry);
}

void WinRptCTZev::accept()
{
    update();
    Module &m = module();
    // This must precede the call below, because the report reads its filter, order and status
    // selector when it starts. Both bounds are passed even in criteria mode, with the flag telling
    // which choice applies.
    m.STATUS_SAVED = prepareEvaluationFilter(session(), m.STATUS, LOC.CRITERIOS != 0, m.NRO_D.str(), m.NRO_H.str());
    callProcedure("RptCTZev", ui::Request::None);
    close();
}

ui::Level WinRptCTZev::TakeAccepted(const ui::Event &e)
{
    Module &m = module();
    if (e.is("?LOC:CRITERIOS")) {
        criteriaChanged();
        return ui::Level::Notify;
    }
    if (e.is("?GLO:NRO_D")) {
        rangeEntered(m.NRO_D, "?GLO:NRO_D");
        return ui::Level::Notify;
    }
    if (e.is("?GLO:NRO_H")) {
        rangeEntered(m.NRO_H, "?GLO:NRO_H");
        return ui::Level::Notify;
    }
    if (e.is("?CALLLOOKUP:2")) {
        rangeButton(m.NRO_D, "?GLO:NRO_D", true);
        return ui::Level::Notify;
    }
    if (e.is("?CALLLOOKUP:3")) {
        rangeButton(m.NRO_H, "?GLO:NRO_H", false);
        return ui::Level::Notify;
    }
    if (e.is("?BUTTON4")) {
        accept();
        return ui::Level::Notify;
    }
    // Controls without a branch above, such as ?CLOSE, are left to the base class.
    return Procedure::TakeAccepted(e);
}

TRAVO_REGISTER_PROCEDURE(WinRptCTZev)

} // namespace travo
