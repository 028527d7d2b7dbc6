/*
 * Edits one row of the session's criteria queue in a dialog. The work is done on row_, a copy
 * taken in prepare, to which the entries are bound; the queue itself changes only on Aceptar, so
 * leaving the window any other way keeps the old row. The row's classification decides how the two
 * bounds behave: checked against a table, taken from the calendar, or rewritten as a quotation
 * number. Table lookups exchange their value through the session's record buffers, where runLookup
 * places the bound and from where it reads the choice.
 */
#include "travo/criteria/FrmQCLCTZ.h"

#include "travo/criteria/CriteriaQueue.h"

#include "platform/text/Picture.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace travo {

FrmQCLCTZ::FrmQCLCTZ(host::Session &s, Module &m) : Procedure(s, m) {}

bool FrmQCLCTZ::prepare()
{
    auto &q = session().GLO.QCL;
    // With an empty queue there is no row to copy, and q[index_] below needs one.
    if (q.empty())
        return false;
    // The position is kept beside the copy because Aceptar hands it to putInKeyOrder as the place
    // the row came from.
    index_ = currentCriteriaRow(session());
    row_ = q[index_];
    return true;
}

void FrmQCLCTZ::buildWindow()
{
    QDialog &w = window();
    w.setWindowTitle(QString::fromUtf8("Asignar Clasificacion"));
    auto *outer = new QVBoxLayout(&w);
    auto *form = new QFormLayout;
    outer->addLayout(form);
    addDisplay(form, "Clasificacion :", "?QCL:CLASIFICA", ui::fieldOf(row_.CLASIFICA), "@s20");
    addEntry(form, "Prioridad", "?QCL:CNS", ui::fieldOf(row_.CNS), "@n3", "Prioridad")->setMaximumWidth(60);
    addDisplay(form, "", "?QCL:CAMPO", ui::fieldOf(row_.CAMPO), "@s40");

    // Each bound entry with its lookup button beside it.
    auto boundRow = [&](const char *prompt, const char *entry, const char *button, text::CString<21> &field) {
        auto *line = new QHBoxLayout;
        // The null form keeps addEntry from giving the entry a form row of its own; it shares a
        // line with its lookup button instead.
        auto *edit = addEntry(static_cast<QFormLayout *>(nullptr), QString::fromUtf8(prompt), entry, ui::fieldOf(field), "@s20", QString::fromUtf8(prompt));
        edit->setMinimumWidth(180);
        line->addWidget(edit);
        addButton(line, "...", button, "Buscar (F4)")->setMaximumWidth(40);
        setLookupButton(entry, button);
        // The label is found under the entry's name plus a suffix, "?QCL:DESDE:PROMPT" for the
        // first bound, so the entry must be added before this.
        form->addRow(control(std::string(entry) + ":PROMPT"), line);
    };
    boundRow("Desde", "?QCL:DESDE", "?BUTTON3", row_.DESDE);
    boundRow("Hasta", "?QCL:HASTA", "?BUTTON4", row_.HASTA);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    addButton(buttons, "Aceptar", "?BUTTON2");
    addButton(buttons, "Cancelar", "?CANCEL");
    outer->addLayout(buttons);
}

void FrmQCLCTZ::windowOpened()
{
    // Both bounds start in the state for table codes, and the classification then changes only
    // what differs from it.
    enable("?QCL:DESDE");
    enable("?QCL:HASTA");
    setText("?BUTTON3", "...");
    setText("?BUTTON4", "...");
    unhide("?BUTTON3");
    unhide("?BUTTON4");
    const Classification kind = classificationOf(row_.CLASIFICA.str());
    if (isDate(kind)) {
        // Dates come only from the calendar.
        setText("?BUTTON3", "C");
        setText("?BUTTON4", "C");
        disable("?QCL:DESDE");
        disable("?QCL:HASTA");
        // The calendar buttons stand for their disabled entries in the Tab chain.
        for (const char *b : {"?BUTTON3", "?BUTTON4"})
            if (QWidget *button = control(b))
                button->setFocusPolicy(Qt::StrongFocus);
    } else if (kind == Classification::NroCotizacion) {
        // A quotation number is typed by hand: runLookup has no case for it, so the buttons would
        // do nothing.
        hide("?BUTTON3");
        hide("?BUTTON4");
    }
}

// The table's record field carries the value both ways: the bound goes in as the key, and the
// chosen row's key comes out. The bound is overwritten only after a Completed lookup, so a
// cancelled one leaves the typed text. Dates and quotation numbers have no table here and return
// false.
bool FrmQCLCTZ::runLookup(text::CString<21> &bound)
{
    host::Session &s = session();
    switch (classificationOf(row_.CLASIFICA.str())) {
    case Classification::Via:
        s.rec.VIA.VIA = bound.clipped();
        if (lookup("BRWVIA") != ui::LookupResult::Completed)
            return false;
        bound = s.rec.VIA.VIA.clipped();
        return true;
    case Classification::Comprador:
        s.rec.FUN.IDFUNCIONARIO = bound.clipped();
        if (lookup("SLCFUNCATG") != ui::LookupResult::Completed)
            return false;
        bound = s.rec.FUN.IDFUNCIONARIO.clipped();
        return true;
    case Classification::Proveedor:
        s.rec.PRO.IDTERCERO = bound.clipped();
        if (lookup("SLCPROCATG") != ui::LookupResult::Completed)
            return false;
        bound = s.rec.PRO.IDTERCERO.clipped();
        return true;
    default:
        return false;
    }
}

// An empty bound passes unless the entry is required. A code is first fetched by its key, and only
// a failed fetch opens the lookup; a row chosen there is accepted without a second fetch. On false
// the bound keeps its text and the entry is selected again.
bool FrmQCLCTZ::checkBound(text::CString<21> &bound, const char *entry)
{
    if (bound.empty() && !isRequired(entry))
        return true;
    host::Session &s = session();
    const Classification kind = classificationOf(row_.CLASIFICA.str());
    bool found = true;
    switch (kind) {
    case Classification::NroCotizacion:
        // The number is rewritten by quotationNumberBound and passes without any table being read.
        bound = quotationNumberBound(bound.str());
        return true;
    case Classification::Via:
        s.rec.VIA.VIA = bound.clipped();
        found = s.Access.VIA.tryFetch(*s.rec.VIA.def().key("VIALLAVE"));
        break;
    case Classification::Comprador:
        // runLookup doesn't set this itself, so each path that can reach it for a buyer sets it
        // first; lookUp does the same.
        s.GLO.STRING = "Comprador";
        s.rec.FUN.IDFUNCIONARIO = bound.clipped();
        found = s.Access.FUN.tryFetch(*s.rec.FUN.def().key("FUNLLAVE"));
        break;
    case Classification::Proveedor:
        s.rec.PRO.IDTERCERO = bound.clipped();
        found = s.Access.PRO.tryFetch(*s.rec.PRO.def().key("PROLLAVE"));
        break;
    default:
        return true;
    }
    if (found)
        return true;
    if (runLookup(bound))
        return true;
    select(entry);
    return false;
}

void FrmQCLCTZ::lookUp(text::CString<21> &bound)
{
    host::Session &s = session();
    const Classification kind = classificationOf(row_.CLASIFICA.str());
    if (isDate(kind)) {
        // The calendar takes and returns day numbers while the bound is text. The same picture is
        // used to read and to write, so a stored date can be read back the next time the button is
        // pressed.
        const int32_t start = int32_t(text::deformat(bound.str(), "@d6."));
        bound = text::format(double(seams().calendar(start)), "@d6.");
        return;
    }
    switch (kind) {
    case Classification::Via:
        // Clearing drops what the buffer held from an earlier row. It has to come before
        // runLookup, which then puts the bound in as the key.
        s.rec.VIA.clear();
        break;
    case Classification::Proveedor:
        s.rec.PRO.clear();
        break;
    case Classification::Comprador:
        s.GLO.STRING = "Comprador";
        break;
    default:
        return;
    }
    runLookup(bound);
}

ui::Level FrmQCLCTZ::TakeAccepted(const ui::Event &e)
{
    if (e.is("?QCL:DESDE")) {
        // An empty upper bound takes the lower one, making a range of a single value: Desde "AB"
        // gives Hasta "AB". The copy follows the check because checkBound may replace the text.
        if (checkBound(row_.DESDE, "?QCL:DESDE") && row_.HASTA.empty())
            row_.HASTA = row_.DESDE.str();
        display();
        return ui::Level::Benign;
    }
    if (e.is("?QCL:HASTA")) {
        checkBound(row_.HASTA, "?QCL:HASTA");
        display();
        return ui::Level::Benign;
    }
    if (e.is("?BUTTON3") || e.is("?BUTTON4")) {
        update();
        const bool from = e.is("?BUTTON3");
        lookUp(from ? row_.DESDE : row_.HASTA);
        if (from && row_.HASTA.empty())
            row_.HASTA = row_.DESDE.str();
        display();
        return ui::Level::Benign;
    }
    if (e.is("?BUTTON2")) {
        update();
        // The sort key is taken from the edited values before the row is placed. The row may land
        // at another index than index_, so the place putInKeyOrder returns becomes the current
        // row.
        takeSortKey(row_);
        setCurrentCriteriaRow(session(), putInKeyOrder(session().GLO.QCL, index_, row_));
        close(ui::RequestCompleted);
        return ui::Level::Notify;
    }
    return Procedure::TakeAccepted(e);
}

TRAVO_REGISTER_PROCEDURE(FrmQCLCTZ)

} // namespace travo
