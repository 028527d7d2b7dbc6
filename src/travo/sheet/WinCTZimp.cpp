/*
 * Previews what a filled response sheet would change in the current quotation and stores it on
 * acceptance. buildWindow() creates the controls, prepare() fills them and lets the import read
 * the sheet, and accept() asks that same import object to store what it read. So import_ and
 * changes_ tie the three steps together: prepare() needs the list built before it, and accept()
 * needs the import that prepare() made.
 */
#include "travo/sheet/WinCTZimp.h"

#include "travo/frame/Module.h"
#include "travo/sheet/ResponseSheetImport.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace travo {

WinCTZimp::WinCTZimp(host::Session &s, Module &m) : Procedure(s, m) {}
// Defined here because the header only forward-declares ResponseSheetImport, and unique_ptr needs
// the complete type to delete it.
WinCTZimp::~WinCTZimp() = default;

void WinCTZimp::buildWindow()
{
    QDialog &w = window();
    host::Records &rec = session().rec;
    w.setWindowTitle("Importar Respuesta de Cotizacion");
    auto *outer = new QVBoxLayout(&w);
    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    int row = 0;
    // Uses the captured row but never advances it, so the caller does. That lets the supplier's
    // name, with an empty prompt and column 2, share row 1 with the supplier's id in column 1.
    auto shown = [&](const QString &prompt, std::string_view name, ui::Field field, const char *picture,
                     int column = 1) {
        if (!prompt.isEmpty())
            grid->addWidget(add(new QLabel(prompt, &w), std::string(name) + ":PROMPT"), row, 0);
        auto *value = add(new QLabel(&w), name);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        bind(value, field, picture);
        grid->addWidget(value, row, column);
    };
    shown(QString::fromUtf8("Cotizacion :"), "?CTZ:NRO_CTZ", ui::fieldOf(rec.CTZ.NRO_CTZ), "@s16");
    ++row;
    shown("Proveedor :", "?CTZ:IDTERCERO", ui::fieldOf(rec.CTZ.IDTERCERO), "@s20");
    shown("", "?PRO:RAZONSOCIAL", ui::fieldOf(rec.PRO.RAZONSOCIAL), "@s60", 2);
    ++row;
    grid->addWidget(add(new QLabel("Hoja :", &w), "?LOC:HOJA:PROMPT"), row, 0);
    auto *file = add(new QLabel(&w), "?LOC:HOJA");
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(file, row, 1, 1, 2);
    grid->setColumnStretch(2, 1);

    outer->addWidget(add(new QLabel(QString::fromUtf8("Cambios que se guardarán :"), &w), "?List:PROMPT"));
    changes_ = add(new QListWidget(&w), "?List");
    changes_->setSelectionMode(QAbstractItemView::SingleSelection);
    changes_->setToolTip(QString::fromUtf8("Lo que la hoja cambia, item por item: antes -> después"));
    outer->addWidget(changes_, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    addButton(buttons, "Aceptar", "?OK", QString::fromUtf8("Guardar la respuesta de la hoja"));
    addButton(buttons, "Cancelar", "?Cancel", QString::fromUtf8("Cerrar sin guardar nada"));
    outer->addLayout(buttons);
    setDefaultControl("?OK");
    w.resize(760, 420);
}

bool WinCTZimp::prepare()
{
    host::Session &s = session();
    s.rec.PRO.clear();
    s.rec.PRO.IDTERCERO = s.rec.CTZ.IDTERCERO;
    // A failed fetch would leave the key just set in the buffer, so it is cleared again and the
    // name shows blank.
    if (!s.Access.PRO.tryFetch(*s.rec.PRO.def().primaryKey()))
        s.rec.PRO.clear();
    const std::string path = module().responseSheet;
    if (path.empty())
        return false;
    control<QLabel>("?LOC:HOJA")->setText(QString::fromStdString(path));
    import_ = std::make_unique<ResponseSheetImport>(s, seams());
    // Must precede changes() and nothingToChange(), which describe the sheet just read. A refusal
    // is told here, before the list is filled.
    if (!import_->read(QString::fromStdString(path))) {
        seams().message(import_->refusal().text, import_->refusal().caption, ui::Icon::Exclamation);
        return false;
    }
    for (const std::string &line : import_->changes())
        changes_->addItem(QString::fromStdString(line));
    changes_->setCurrentRow(0);
    // Opened for view only (a caller without rights), or with nothing to
    // change, it stores nothing.
    if (openingRequest() == ui::Request::View || import_->nothingToChange())
        disable("?OK");
    return true;
}

void WinCTZimp::accept()
{
    // Repeats the condition that disables ?OK, so an accept event arriving by another route still
    // stores nothing.
    if (openingRequest() == ui::Request::View || import_->nothingToChange())
        return;
    std::vector<std::string> done;
    if (!import_->store(&done)) {
        // Told already; nothing was stored.
        close(ui::RequestCancelled);
        return;
    }
    // Reached only after a successful store, so a refused one leaves stored_ as it was.
    stored_ = done;
    std::string text = "Se guardó la respuesta de la hoja:";
    // Each line is preceded by a bar: two lines a and b give "...hoja:|a|b".
    for (const std::string &line : done)
        text += "|" + line;
    seams().message(text, ResponseSheetImport::kCaption, ui::Icon::Information);
    close(ui::RequestCompleted);
}

ui::Level WinCTZimp::TakeAccepted(const ui::Event &e)
{
    if (e.is("?OK")) {
        accept();
        return ui::Level::Notify;
    }
    return Procedure::TakeAccepted(e);
}

TRAVO_REGISTER_PROCEDURE(WinCTZimp)

} // namespace travo
