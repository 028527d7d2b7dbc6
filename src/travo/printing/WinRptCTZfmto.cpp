/*
 * Collects the options of a quotation print and hands them to a RequestLauncher. Opening reads the
 * company's default format code and stops when there are no quotation rows; ready() then derives
 * the format checkbox from that default. TakeAccepted routes the events of the window's controls
 * to handlers that share LOC, the module's TIPIMPR, the session's GLO values and the record
 * buffers. accept() turns this state into print mode, filter and format, and keeps the outcome in
 * last_.
 */
#include "travo/printing/WinRptCTZfmto.h"

#include "platform/text/Text.h"
#include "travo/criteria/winclaCTZ.h"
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

// formatCheck() hides and shows these together, so that prompt, entry and lookup button never get
// out of step.
const char *const kFormatGroup[] = {"?LOC:FORMATO:PROMPT", "?LOC:FORMATO", "?CALLLOOKUP"};

} // namespace

WinRptCTZfmto::WinRptCTZfmto(host::Session &s, Module &m) : Procedure(s, m) {}

bool WinRptCTZfmto::prepare()
{
    host::Session &s = session();
    s.rec.VCO.clear();
    s.rec.VCO.COMPANIA = s.GLO.CIAUSR;
    // Without a row for the company the default format stays blank, and ready() then starts with
    // the format option off.
    if (!s.Access.VCO.fetch("VCOLLAVE"))
        s.rec.VCO.clear();
    defaultFormat_ = s.rec.VCO.FORMATO_CTZ;
    if (!s.Access.CTZ.hasRows()) {
        seams().message("NO HAY COTIZACIONES DISPONIBLES", "Revise", ui::Icon::Question);
        return false;
    }
    return true;
}

void WinRptCTZfmto::buildWindow()
{
    QDialog &w = window();
    Module &m = module();
    host::Session &s = session();
    w.setWindowTitle(QString::fromUtf8("Impresión de Cotizaciones"));
    auto *outer = new QVBoxLayout(&w);
    auto check = [&](const char *text, const char *name, uint8_t &value, const char *tip) {
        auto *row = new QHBoxLayout;
        QCheckBox *c = addCheck(row, QString::fromUtf8(text), name, value, QString::fromUtf8(tip));
        row->addStretch();
        outer->addLayout(row);
        return c;
    };
    check("Reimpresion de Cotizaciones ?", "?GLO:TIPIMPR", m.TIPIMPR, "Tipo de Impresion");
    check("Imprime con Formato ?", "?LOC:RPRFORMATO", LOC.RPRFORMATO, "Imprime con Formato ?");
    auto *grid = new QGridLayout;
    QLineEdit *format = addEntry(grid, 0, 0, "Formato de Cotizaciones :", "?LOC:FORMATO", ui::fieldOf(LOC.FORMATO),
                                 "@s8", "Fromato de Cotizaciones");
    format->setMinimumWidth(format->fontMetrics().averageCharWidth() * 12);
    QPushButton *lookupButton = addButton(nullptr, "...", "?CALLLOOKUP", "Buscar el formato (F4)");
    lookupButton->setMaximumWidth(lookupButton->fontMetrics().horizontalAdvance("...") * 3);
    grid->addWidget(lookupButton, 0, 2);
    setLookupButton("?LOC:FORMATO", "?CALLLOOKUP");
    grid->setColumnStretch(3, 1);
    outer->addLayout(grid);
    check("Utiliza Criterios ?", "?LOC:CRITERIOS", LOC.CRITERIOS, "Utiliza Criterios");
    check("Salto por Cotización ?", "?GLO:SALTORPMTO", s.GLO.SALTORPMTO, "Salto por Cotización ?");
    auto *note = new QLabel(QString::fromUtf8("Si no es Reimpresion, solo se Imprimen las\n"
                                              "Cotizaciones cuyo estado = blanco."),
                            &w);
    outer->addWidget(add(note, "?STRING1"));
    outer->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    addButton(buttons, "Aceptar", "?BUTTON4")->setDefault(true);
    addButton(buttons, "Salir", "?CLOSE");
    outer->addLayout(buttons);
    w.setMinimumWidth(380);
}

void WinRptCTZfmto::ready()
{
    // The session is shared with other windows, so criteria keys still in QCL are dropped here;
    // LOC.CRITERIOS starts at 0 to match.
    session().GLO.QCL.clear();
    LOC.FORMATO = defaultFormat_;
    // A default such as COTSTD starts with the option on; a blank default starts with it off and
    // the format controls hidden.
    LOC.RPRFORMATO = defaultFormat_.empty() ? 0 : 1;
    formatCheck();
    printMode();
    display();
}

// Makes the format controls follow RPRFORMATO. The test looks at defaultFormat_, not at the code
// typed: without a default in the general parameters the option goes back to 0 after the message.
void WinRptCTZfmto::formatCheck()
{
    if (LOC.RPRFORMATO == 1 && defaultFormat_.empty()) {
        seams().message("Parametros Generales no diligenciados - Revise", "Revise", ui::Icon::Question);
        LOC.RPRFORMATO = 0;
    }
    // Hidden first and shown again only if the option is still 1, so the reset above also leaves
    // them hidden.
    for (const char *name : kFormatGroup)
        hide(name);
    if (LOC.RPRFORMATO == 1)
        for (const char *name : kFormatGroup)
            unhide(name);
    display("?LOC:RPRFORMATO");
}

void WinRptCTZfmto::printMode()
{
    RequestLauncher(session(), module()).setPrintMode(module().TIPIMPR == 1);
}

bool WinRptCTZfmto::lookupTemplate()
{
    // A window opened for viewing offers no choice of template; callers treat this like an
    // abandoned lookup and keep the code they had.
    if (openingRequest() == ui::Request::View)
        return false;
    session().GLO.TIPOPLT = "Documento";
    // Select for a user with some right on the window, view only otherwise.
    return lookup("BRWPLT", requestFor(ui::Request::Select)) == ui::LookupResult::Completed;
}

// Checks a typed code against PLT. A known code is kept; an unknown one opens the lookup, whose
// choice replaces it. If the lookup is abandoned, the focus returns to the entry and the typed
// code stays.
void WinRptCTZfmto::formatEntered()
{
    host::Session &s = session();
    s.GLO.TIPOPLT = "Documento";
    if (LOC.FORMATO.empty() && !isRequired("?LOC:FORMATO"))
        return;
    s.rec.PLT.clear();
    s.rec.PLT.PLANTILLA = LOC.FORMATO;
    if (!s.Access.PLT.fetch("PLTLLAVE")) {
        // Put back after the failed fetch, so the lookup finds the typed code in the buffer
        // whatever the fetch left there.
        s.rec.PLT.PLANTILLA = LOC.FORMATO;
        if (!lookupTemplate()) {
            select("?LOC:FORMATO");
            return;
        }
        LOC.FORMATO = s.rec.PLT.PLANTILLA;
    }
    display();
}

void WinRptCTZfmto::formatButton()
{
    host::Session &s = session();
    s.GLO.TIPOPLT = "Documento";
    // Runs before LOC.FORMATO is copied, so that text still only in the entry reaches the lookup.
    update();
    s.rec.PLT.clear();
    s.rec.PLT.PLANTILLA = LOC.FORMATO;
    if (lookupTemplate())
        LOC.FORMATO = s.rec.PLT.PLANTILLA;
    display();
}

void WinRptCTZfmto::criteriaChanged()
{
    host::Session &s = session();
    if (!LOC.CRITERIOS) {
        // Criteria turned off are not used by the next print.
        s.GLO.QCL.clear();
        return;
    }
    const int response = winclaCTZ::runFor(*this);
    if (response != ui::RequestCompleted) {
        // An abandoned selection leaves no partial criteria behind: QCL is emptied, and in
        // first-print mode (TIPIMPR 0) the checkbox goes off too.
        s.GLO.QCL.clear();
        seams().message("Proceso no Continuado ", "Cancelado en Clasificacion", ui::Icon::Information);
        if (module().TIPIMPR == 0)
            LOC.CRITERIOS = 0;
    }
    display();
}

void WinRptCTZfmto::accept()
{
    if (!update())
        return;
    if (LOC.RPRFORMATO == 1) {
        formatCheck();
        // formatCheck() may just have set RPRFORMATO back to 0, hence the second test. With the
        // option still on, a blank code sends the user to the entry and nothing is launched.
        if (LOC.RPRFORMATO == 1 && LOC.FORMATO.empty()) {
            select("?LOC:FORMATO");
            return;
        }
    }
    RequestLauncher launcher(session(), module());
    launcher.setPrintMode(module().TIPIMPR == 1);
    launcher.buildFilter(LOC.CRITERIOS != 0);
    // An empty format goes with the module's own report, which the lambda runs. rptCTZ answers
    // RequestCompleted only when its request was printed, and that becomes the lambda's true.
    const std::string format = LOC.RPRFORMATO == 1 ? LOC.FORMATO.clipped() : std::string();
    last_ = launcher.accept(format, [this] {
        return callProcedure("rptCTZ", ui::Request::None) == ui::RequestCompleted;
    });
    display();
}

ui::Level WinRptCTZfmto::TakeAccepted(const ui::Event &e)
{
    if (e.is("?LOC:RPRFORMATO")) {
        formatCheck();
        return ui::Level::Notify;
    }
    if (e.is("?GLO:TIPIMPR")) {
        printMode();
        return ui::Level::Notify;
    }
    if (e.is("?LOC:FORMATO")) {
        formatEntered();
        return ui::Level::Notify;
    }
    if (e.is("?CALLLOOKUP")) {
        formatButton();
        return ui::Level::Notify;
    }
    if (e.is("?LOC:CRITERIOS")) {
        criteriaChanged();
        return ui::Level::Notify;
    }
    if (e.is("?BUTTON4")) {
        accept();
        return ui::Level::Notify;
    }
    return Procedure::TakeAccepted(e);
}

TRAVO_REGISTER_PROCEDURE(WinRptCTZfmto)

} // namespace travo
