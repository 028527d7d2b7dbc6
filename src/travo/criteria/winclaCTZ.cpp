/*
 * Shows the criteria queue as a table and lets the user edit rows, save them as named sets and
 * accept them for the calling window. The queue in the session is the only data; the table is a
 * picture of it that redraw rebuilds after each change. The current row is also kept in the
 * session, which is how FrmQCLCTZ learns which row to edit, so selection changes are written there
 * at once. Named sets and the last criteria go through CriteriaStore objects made on the spot over
 * the user's settings. runFor sets the calling window's name before the procedure starts, since
 * both the offer on opening and the keeping on Aceptar are filed under it.
 */
#include "travo/criteria/winclaCTZ.h"

#include "travo/criteria/CriteriaQueue.h"
#include "travo/criteria/CriteriaStore.h"
#include "travo/frame/Module.h"

#include "platform/text/Picture.h"
#include "platform/text/Text.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace travo {

namespace {

// Enter in the name of the saved criteria presses Guardar, not the window's
// Aceptar for the whole list.
class EnterPresses : public QObject {
public:
    // Being a child of the field, the filter is destroyed with it, so the caller need not keep the
    // pointer. The button isn't owned and has to outlive the field's key events.
    EnterPresses(QWidget *field, QPushButton *button) : QObject(field), button_(button)
    {
        field->installEventFilter(this);
    }

protected:
    // A plain Enter is swallowed even when the button is disabled or hidden; passing it on would
    // let the dialog press its default button.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // Qt marks the keypad's Enter with KeypadModifier, so that bit is masked out. Enter
            // with Shift, Ctrl or Alt goes on to the field as usual.
            if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                if (button_->isEnabled() && button_->isVisible())
                    button_->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton *button_;
};

} // namespace

winclaCTZ::winclaCTZ(host::Session &s, Module &m) : Procedure(s, m) {}

bool winclaCTZ::openTables()
{
    // The window keeps the quotation table open for its lifetime; with this
    // host a table needs no opening beyond the session's connection.
    return true;
}

void winclaCTZ::buildWindow()
{
    QDialog &w = window();
    w.setWindowTitle(QString::fromUtf8("Seleccion de Campos de Clasificacion para Impresion de Cotizaciones"));
    auto *outer = new QVBoxLayout(&w);
    auto *sheet = add(new QTabWidget(&w), "?Sheet1");
    auto *page = new QWidget(sheet);
    sheet->addTab(page, QString::fromUtf8("Indicar Forma de Clasificacion"));
    auto *pageLayout = new QVBoxLayout(page);
    list_ = add(new QTableWidget(page), "?LIST1");
    list_->setColumnCount(5);
    list_->setHorizontalHeaderLabels({"Prioridad", "Clasificacion", "Desde", "Hasta", ""});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setMinimumSize(820, 230);
    pageLayout->addWidget(list_);
    outer->addWidget(sheet);
    // redraw changes the current cell itself, and without the redrawing_ check those signals would
    // overwrite the session's current row. The row is -1 when no cell is current, which must not
    // be cast to an index.
    QObject::connect(list_, &QTableWidget::currentCellChanged, list_, [this](int row, int, int, int) {
        if (!redrawing_ && row >= 0)
            setCurrentCriteriaRow(session(), std::size_t(row));
    });
    // A double click posts the button's own event, so both ways run the same code in TakeAccepted.
    // The check keeps it from getting round a button that is disabled or hidden.
    QObject::connect(list_, &QTableWidget::cellDoubleClicked, list_, [this](int, int) {
        if (!isDisabled("?BUTTON2") && !isHidden("?BUTTON2"))
            post(ui::EventKind::Accepted, "?BUTTON2");
    });

    // The user's saved criteria.
    auto *saved = new QHBoxLayout;
    auto *prompt = add(new QLabel(QString::fromUtf8("Criterios guardados :"), &w), "?LOC:CONJUNTO:PROMPT");
    saved->addWidget(prompt);
    sets_ = add(new QComboBox(&w), "?LOC:CONJUNTO");
    // With NoInsert a typed name doesn't become an item by itself; the items come from the store
    // through refreshSets.
    sets_->setEditable(true);
    sets_->setInsertPolicy(QComboBox::NoInsert);
    sets_->setMinimumWidth(sets_->fontMetrics().averageCharWidth() * 30);
    sets_->setToolTip(QString::fromUtf8("Nombre de los criterios guardados"));
    prompt->setBuddy(sets_);
    saved->addWidget(sets_);
    addButton(saved, "Usar", "?USAR", QString::fromUtf8("Pone en la lista los criterios guardados con ese nombre"));
    addButton(saved, "Guardar", "?GUARDAR", QString::fromUtf8("Guarda los criterios de la lista con ese nombre"));
    // The filter sits on the combo's inner line edit, which is where the keys arrive. Guardar must
    // already exist, because the button is looked up here by name.
    new EnterPresses(sets_->lineEdit(), control<QPushButton>("?GUARDAR"));
    addButton(saved, "Borrar", "?BORRAR", QString::fromUtf8("Borra los criterios guardados con ese nombre"));
    saved->addStretch();
    outer->addLayout(saved);
    told_ = add(new QLabel(&w), "?LOC:AVISO");
    outer->addWidget(told_);

    auto *buttons = new QHBoxLayout;
    addButton(buttons, "Indicar Clasificacion", "?BUTTON2");
    buttons->addStretch();
    addButton(buttons, "Aceptar", "?BUTTON3");
    addButton(buttons, "Cancelar", "?CANCEL");
    outer->addLayout(buttons);
}

// The last criteria are offered only when fillStandardRows returns true; otherwise the rows and
// the current row stay as the session holds them. refreshSets and redraw use the widgets without
// checking them, so buildWindow must have run before.
bool winclaCTZ::prepare()
{
    CriteriaQueue &q = session().GLO.QCL;
    const CriteriaStore store(session().userSettings);
    if (fillStandardRows(q)) {
        if (store.offerLast(module().criteriaWindow, q))
            tell("Se ofrecen los últimos criterios usados aquí");
        setCurrentCriteriaRow(session(), q.size() - 1);
    }
    if (!store.active())
        for (const char *name : {"?LOC:CONJUNTO:PROMPT", "?LOC:CONJUNTO", "?USAR", "?GUARDAR", "?BORRAR"})
            hide(name);
    refreshSets();
    redraw();
    return true;
}

// The window's name is the caller's security name after its first colon: "A:B" gives "B", and a
// name without a colon is used whole.
int winclaCTZ::runFor(Procedure &caller)
{
    Module &m = caller.module();
    std::string name = caller.securityName();
    if (const std::size_t colon = name.find(':'); colon != std::string::npos)
        name = name.substr(colon + 1);
    const std::string before = m.criteriaWindow;
    m.criteriaWindow = name;
    const int response = caller.callProcedure("winclaCTZ", ui::Request::Select);
    // The former name is put back so that a call made from inside another window's run doesn't
    // leave its own name behind.
    m.criteriaWindow = before;
    return response;
}

void winclaCTZ::tell(const std::string &what)
{
    if (told_)
        told_->setText(QString::fromStdString(what));
}

// The typed name survives the refill. clear empties the edit text, and the first item added
// becomes current, so the index is set to -1 and the text is restored last. Signals are blocked
// because none of this is a choice by the user.
void winclaCTZ::refreshSets()
{
    const QString typed = sets_->currentText();
    QSignalBlocker block(sets_);
    sets_->clear();
    for (const std::string &name : CriteriaStore(session().userSettings).names())
        sets_->addItem(QString::fromStdString(name));
    sets_->setCurrentIndex(-1);
    sets_->setEditText(typed);
}

void winclaCTZ::useSet()
{
    host::Session &s = session();
    const std::string name = text::clip(sets_->currentText().trimmed().toStdString());
    CriteriaStore store(s.userSettings);
    if (!store.load(name, s.GLO.QCL)) {
        seams().message("No hay criterios guardados con el nombre \"" + name + "\"", "Criterios guardados",
                        ui::Icon::Exclamation);
        return;
    }
    // The former index belonged to the rows just replaced, so the selection starts again at the
    // first row before redraw reads it.
    setCurrentCriteriaRow(s, 0);
    redraw();
    tell("Criterios \"" + name + "\" puestos en la lista; Aceptar los usa");
}

// The checks run from cheap to intrusive: a refused name, then a list with no priority in use, and
// only then the question about replacing a set. Nothing is written until all of them have passed.
void winclaCTZ::saveSet()
{
    host::Session &s = session();
    const std::string name = text::clip(sets_->currentText().trimmed().toStdString());
    const char *caption = "Criterios guardados";
    if (std::string why = CriteriaStore::refusedName(name); !why.empty()) {
        seams().message(why, caption, ui::Icon::Exclamation);
        sets_->setFocus();
        return;
    }
    if (!anyUsed(s.GLO.QCL)) {
        seams().message("Ninguna clasificacion tiene prioridad: no hay criterios que guardar", caption,
                        ui::Icon::Exclamation);
        return;
    }
    CriteriaStore store(s.userSettings);
    // The question appears only for a name already taken, and any answer but Yes leaves the stored
    // set as it was.
    if (store.has(name) &&
        seams().message("Ya hay criterios guardados con el nombre \"" + name + "\".|¿Reemplazarlos por los de la lista?",
                        caption, ui::Icon::Question, ui::Yes | ui::No, ui::No) != ui::Yes)
        return;
    if (!store.save(name, s.GLO.QCL)) {
        seams().message("No se pudieron guardar los criterios en " + store.file(), caption, ui::Icon::Exclamation);
        return;
    }
    refreshSets();
    tell("Criterios guardados como \"" + name + "\"");
}

void winclaCTZ::removeSet()
{
    host::Session &s = session();
    const std::string name = text::clip(sets_->currentText().trimmed().toStdString());
    const char *caption = "Criterios guardados";
    CriteriaStore store(s.userSettings);
    if (!store.has(name)) {
        seams().message("No hay criterios guardados con el nombre \"" + name + "\"", caption, ui::Icon::Exclamation);
        return;
    }
    if (seams().message("¿Borrar los criterios guardados \"" + name + "\"?", caption, ui::Icon::Question,
                        ui::Yes | ui::No, ui::No) != ui::Yes)
        return;
    if (!store.remove(name)) {
        seams().message("No se pudieron borrar los criterios en " + store.file(), caption, ui::Icon::Exclamation);
        return;
    }
    // The name is emptied before the refill because refreshSets puts back whatever text it finds,
    // which would still be the removed name.
    sets_->setEditText(QString());
    refreshSets();
    tell("Criterios \"" + name + "\" borrados");
}

// redrawing_ stays true for the whole rebuild, including the final selection, so that filling the
// table never changes the session's current row. The selection is read from the session, not from
// the table.
void winclaCTZ::redraw()
{
    const CriteriaQueue &q = session().GLO.QCL;
    redrawing_ = true;
    list_->setRowCount(int(q.size()));
    for (std::size_t i = 0; i < q.size(); ++i) {
        const host::QCLRow &r = q[i];
        const std::string cells[] = {text::format(double(r.CNS), "@n3"), text::format(r.CLASIFICA.str(), "@s60"),
                                     text::format(r.DESDE.str(), "@s20"), text::format(r.HASTA.str(), "@s20"),
                                     text::format(r.CAMPO.str(), "@s40")};
        for (int c = 0; c < 5; ++c) {
            // The table takes ownership of each item and deletes the one it replaces, so repeated
            // redraws don't pile up items.
            auto *item = new QTableWidgetItem(QString::fromStdString(cells[c]).trimmed());
            if (c == 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            list_->setItem(int(i), c, item);
        }
    }
    // The columns are sized once: later the user's widths (or those the
    // window had when the user left it) stay.
    if (!sized_) {
        sized_ = true;
        list_->resizeColumnsToContents();
        // These are the least widths for the first four columns; the fifth has none because it
        // stretches over the remaining space.
        const int minimum[] = {70, 200, 150, 150};
        for (int c = 0; c < 4; ++c)
            list_->setColumnWidth(c, std::max(list_->columnWidth(c), minimum[c]));
    }
    if (!q.empty())
        list_->setCurrentCell(int(currentCriteriaRow(session())), 0);
    redrawing_ = false;
}

ui::Level winclaCTZ::TakeAccepted(const ui::Event &e)
{
    host::Session &s = session();
    if (e.is("?BUTTON2")) {
        update();
        // FrmQCLCTZ takes its row from the session, so the selection must be stored before the
        // call. With nothing selected the row is -1 and the stored one stands.
        if (list_->currentRow() >= 0)
            setCurrentCriteriaRow(s, std::size_t(list_->currentRow()));
        callProcedure("FrmQCLCTZ", ui::Request::Change);
        display();
        // The list is sorted after the edit and before redraw, because table rows and queue rows
        // are matched by index.
        sortByKey(s.GLO.QCL);
        redraw();
        return ui::Level::Notify;
    }
    if (e.is("?BUTTON3")) {
        update();
        s.GLO.FILTRADO = "";
        s.GLO.ORDEN = "";
        // This only informs: the window still closes as completed, and the list is kept as the
        // last criteria even with no priority in use.
        if (!anyUsed(s.GLO.QCL))
            seams().message("No Indico Clasificacion", "", ui::Icon::Information, ui::Ok);
        CriteriaStore(s.userSettings).keepLast(module().criteriaWindow, s.GLO.QCL);
        s.GLO.FILTRADO = "";
        s.GLO.ORDEN = "";
        close(ui::RequestCompleted);
        return ui::Level::Notify;
    }
    if (e.is("?USAR")) {
        useSet();
        return ui::Level::Notify;
    }
    if (e.is("?GUARDAR")) {
        update();
        saveSet();
        return ui::Level::Notify;
    }
    if (e.is("?BORRAR")) {
        removeSet();
        return ui::Level::Notify;
    }
    return Procedure::TakeAccepted(e);
}

TRAVO_REGISTER_PROCEDURE(winclaCTZ)

} // namespace travo
