#include "travo/award/WinCTZadj.h"

#include "travo/award/AwardChange.h"
#include "travo/frame/Module.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace travo {

namespace {

// Shown in item mode only. The description has no prompt entry because buildWindow creates none
// for it.
const char *const kItemControls[] = {"?CTZI:ITEM_CTZ:PROMPT", "?CTZI:ITEM_CTZ", "?CTZI:ARTICULO:PROMPT",
                                     "?CTZI:ARTICULO", "?CTZI:DESCRIPCION"};

} // namespace

WinCTZadj::WinCTZadj(host::Session &s, Module &m) : Procedure(s, m) {}

void WinCTZadj::buildWindow()
{
    QDialog &w = window();
    host::Records &rec = session().rec;
    w.setWindowTitle(QString::fromUtf8("Confirmar Adjudicación de Items de Cotización"));
    auto *outer = new QVBoxLayout(&w);
    auto *grid = new QGridLayout;
    outer->addLayout(grid);

    int row = 0;
    // Adds one read-only value bound to a buffer field. It captures row by reference, so each
    // ++row below moves the next value down; an empty prompt creates no label and leaves column 0
    // blank.
    auto shown = [&](const QString &prompt, std::string_view name, ui::Field field, const char *picture,
                     int column = 1, int span = 1) {
        if (!prompt.isEmpty())
            grid->addWidget(add(new QLabel(prompt, &w), std::string(name) + ":PROMPT"), row, 0);
        auto *value = add(new QLabel(&w), name);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        bind(value, field, picture);
        grid->addWidget(value, row, column, 1, span);
        return value;
    };
    shown(QString::fromUtf8("Cotización :"), "?CTZ:NRO_CTZ", ui::fieldOf(rec.CTZ.NRO_CTZ), "@s16");
    ++row;
    shown("Proveedor :", "?CTZ:IDTERCERO", ui::fieldOf(rec.CTZ.IDTERCERO), "@s20");
    ++row;
    shown("", "?PRO:RAZONSOCIAL", ui::fieldOf(rec.PRO.RAZONSOCIAL), "@s60", 1, 2);
    ++row;
    shown("Respuesta :", "?CTZ:F_RESPUESTA", ui::fieldOf(rec.CTZ.F_RESPUESTA, file::Type::Date), "@d6.");
    ++row;
    shown("Item :", "?CTZI:ITEM_CTZ", ui::fieldOf(rec.CTZI.ITEM_CTZ), "@s4");
    ++row;
    shown("Articulo :", "?CTZI:ARTICULO", ui::fieldOf(rec.CTZI.ARTICULO), "@s16");
    ++row;
    shown("", "?CTZI:DESCRIPCION", ui::fieldOf(rec.CTZI.DESCRIPCION), "@s60", 1, 2);
    ++row;

    grid->addWidget(add(new QLabel("Tipo de Adjudicacion :", &w), "?LOC:TIPADJ:PROMPT"), row, 0);
    auto *choice = add(new QComboBox(&w), "?LOC:TIPADJ");
    choice->addItem("Adjudicar", "Adjudicar");
    choice->addItem("DesAdjudicar", "DesAdjudicar");
    choice->setToolTip("Tipo de Adjudicacion");
    bind(choice, ui::fieldOf(LOC.TIPADJ), "");
    grid->addWidget(choice, row, 1);
    grid->setColumnStretch(2, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    addButton(buttons, "Aceptar", "?BUTTON2");
    addButton(buttons, "Cancelar", "?CLOSE");
    outer->addLayout(buttons);
    w.setMinimumWidth(480);
}

bool WinCTZadj::prepare()
{
    // This preset is also the answer that stands when the choice is disabled below, so a quotation
    // or item still in "3" can only be awarded.
    LOC.TIPADJ = "Adjudicar";
    enable("?LOC:TIPADJ");
    for (const char *name : kItemControls)
        hide(name);
    AwardMode mode = awardModeFrom(module().MODOADJ);
    AwardChange change(session(), seams());
    // The rows as they stand now, not as the list read them.
    change.refresh(mode);
    if (mode == AwardMode::Global) {
        window().setWindowTitle(QString::fromUtf8("Adjudicación Global de Cotizaciones"));
    } else {
        window().setWindowTitle(QString::fromUtf8("Adjudicación por Items de Cotizaciones"));
        for (const char *name : kItemControls)
            unhide(name);
    }
    // Judged on the buffers, hence after refresh: a list read earlier could still show an old
    // status.
    if (!change.withdrawOffered(mode))
        disable("?LOC:TIPADJ");
    return true;
}

// Reads the supplier by key into a cleared buffer. When there is none, the buffer is cleared again
// so that neither the key just set nor an earlier supplier's name stays in it.
void WinCTZadj::windowOpened()
{
    host::Session &s = session();
    s.rec.PRO.clear();
    s.rec.PRO.IDTERCERO = s.rec.CTZ.IDTERCERO;
    if (!s.Access.PRO.fetch("PROLLAVE"))
        s.rec.PRO.clear();
    display();
}

void WinCTZadj::accept()
{
    // Brings the entered choice into LOC.TIPADJ, which is read just below.
    update();
    AwardChange change(session(), seams());
    change.run(awardModeFrom(module().MODOADJ), isAwardChoice(LOC.TIPADJ));
    // The flag is set before closing so that BrwCTZadj::award finds it on return and closes its
    // own window instead of reloading.
    if (change.ended()) {
        module().setEnding();
        close(ui::RequestCancelled);
        return;
    }
    close(ui::RequestCompleted);
}

// Only "Aceptar" starts the change; every other control, "Cancelar" included, is left to the base
// class.
ui::Level WinCTZadj::TakeAccepted(const ui::Event &e)
{
    if (e.is("?BUTTON2")) {
        accept();
        return ui::Level::Notify;
    }
    return Procedure::TakeAccepted(e);
}

TRAVO_REGISTER_PROCEDURE(WinCTZadj)

} // namespace travo
