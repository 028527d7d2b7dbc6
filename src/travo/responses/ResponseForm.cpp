/*
 * Runs a form over one row of its primary table, from reading the row to storing or dropping it.
 * prepare() reads the row and opens the form request, windowOpened() applies view mode and field
 * security, and ready() loads the code fields and carries out a deletion. While the form is open,
 * TakeAccepted() sends each accepted control to the code field handling or to complete(), which
 * checks the values and calls save(). The bound fields, the catalogue finds and the storing rules
 * all work on shared record buffers, so save() snapshots the row before it locks or writes. Kill()
 * cancels whatever request was not completed.
 */
#include "travo/responses/ResponseForm.h"

#include "platform/text/Picture.h"
#include "platform/text/Text.h"
#include "platform/ui/LostConnection.h"
#include "travo/responses/FieldSecurity.h"
#include "travo/responses/ResponseEntry.h"
#include "travo/responses/ResponseTransaction.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace travo {

// The file manager is held by reference and must outlive the form; its buffer is the row the whole
// form works on.
ResponseForm::ResponseForm(host::Session &s, Module &m, file::FileManager &primary, std::string fieldTable)
    : Procedure(s, m), primary_(primary), fieldTable_(std::move(fieldTable))
{
}

ResponseForm::~ResponseForm() = default;

std::string ResponseForm::actionMessage(uint8_t request)
{
    switch (request) {
    case ui::Request::View:
        return "View Record";
    case ui::Request::Insert:
        return "Adicionando Anexos";
    case ui::Request::Change:
        return "Cambiando Anexos";
    // A deletion ends here too, with an empty message.
    default:
        return {};
    }
}

QString ResponseForm::defaultStatus() const
{
    if (withoutRow_)
        return QString::fromUtf8("Sin registro: ábralo desde Respuestas a Cotizaciones");
    return QString::fromStdString(actionMessage(openingRequest()));
}

QString ResponseForm::statusText() const
{
    // Empty as long as addStatusBar() has not run.
    return statusBar_ ? statusBar_->currentMessage() : QString();
}

QWidget *ResponseForm::addFirstPage(QVBoxLayout *outer, const QString &title)
{
    auto *tabs = add(new QTabWidget(&window()), "?CurrentTab");
    auto *page = add(new QWidget, "?Tab:1");
    tabs->addTab(page, title);
    outer->addWidget(tabs);
    return page;
}

// These displays read the CTZ and PRO buffers, so the supplier's name shows only if its row was
// read into PRO beforehand.
void ResponseForm::addQuotationHeader(QFormLayout *form)
{
    host::Records &rec = session().rec;
    addDisplay(form, "Cotizacion :", "?CTZ:NRO_CTZ", ui::fieldOf(rec.CTZ.NRO_CTZ), "@s16");
    addDisplay(form, "Proveedor :", "?CTZ:IDTERCERO", ui::fieldOf(rec.CTZ.IDTERCERO), "@s20");
    addDisplay(form, "", "?PRO:RAZONSOCIAL", ui::fieldOf(rec.PRO.RAZONSOCIAL), "@s60");
}

void ResponseForm::addFormButtons(QVBoxLayout *outer, bool help)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    addButton(buttons, "Aceptar", "?OK");
    addButton(buttons, "Cancelar", "?Cancel");
    if (help)
        addButton(buttons, "Ayuda", "?Help");
    outer->addLayout(buttons);
    addStatusBar(outer);
}

void ResponseForm::addStatusBar(QBoxLayout *layout)
{
    statusBar_ = new QStatusBar(&window());
    statusBar_->setObjectName("?StatusBar");
    statusBar_->setSizeGripEnabled(false);
    layout->addWidget(statusBar_);
    // A control's status-bar text while it has the focus, the request's
    // message otherwise.
    connect(qApp, &QApplication::focusChanged, statusBar_, [this](QWidget *, QWidget *now) {
        // No focus widget, or one in another window such as a lookup, leaves the present message
        // standing.
        if (!now || now->window() != &window())
            return;
        const QString tip = now->statusTip();
        statusBar_->showMessage(tip.isEmpty() ? defaultStatus() : tip);
    });
}

bool ResponseForm::prepare()
{
    // The rights this form was opened under (a form called from here sets
    // ZUL to its own).
    const host::SecurityGlobals &zul = session().ZUL;
    rights_ = FormRights::of(zul);
    // Made before any early return, since Kill() and save() work through it.
    request_ = std::make_unique<ui::FormRequest>(primary_, openingRequest());
    if (openingRequest() == ui::Request::Insert) {
        // A new row has nothing stored to compare with, so asRead_ stays untaken and save() goes
        // through another branch for inserts.
        request_->open([this](file::Record &r) { prime(r); });
        return true;
    }
    // The form works on the row as it is stored now.
    const file::Record &keep = primary_.buffer();
    // Holds the row as the caller left it, because the fetch below reads into that same buffer.
    RowSnapshot caller(keep);
    bool keyed = true;
    // Every part of the primary key must be filled: with a two-part key, a quotation without its
    // item counts as no row.
    for (const file::KeyPart &part : primary_.def().primaryKey()->parts)
        keyed = keyed && !text::clip(keep.text(part.column)).empty();
    if (!keyed) {
        withoutRow_ = true;
        // Replaces the request made above, so that even a form opened for change or deletion has
        // one that stores nothing.
        request_ = std::make_unique<ui::FormRequest>(primary_, ui::Request::View);
        request_->open();
        return true;
    }
    // A failed fetch and a vanished row both end here; the presence of an error decides which
    // message is told. The caller's values go back into the buffer first.
    if (!primary_.tryFetch(*primary_.def().primaryKey())) {
        for (int c = 0; c < int(caller.values().size()); ++c)
            primary_.buffer().set(c, caller.values()[c]);
        seams().message(primary_.error() ? "No se pudo leer el registro: " + primary_.error().message
                                         : std::string("El registro ya no existe: otro usuario lo borró."),
                        window().windowTitle().toStdString(), ui::Icon::Exclamation, ui::Ok);
        return false;
    }
    // Taken after the fetch and before any typing: completeUnchanged() later compares the stored
    // row with this snapshot, so a later capture would hide another user's change or mix in typed
    // values.
    asRead_.take(primary_.buffer());
    request_->open();
    return true;
}

ui::Level ResponseForm::Kill()
{
    // The request is still null if prepare() never ran. A completed one must not be cancelled, as
    // its row is already stored.
    if (request_ && response() != ui::RequestCompleted)
        request_->cancel();
    return Procedure::Kill();
}

void ResponseForm::windowOpened()
{
    if (viewOnly()) {
        for (QLineEdit *e : window().findChildren<QLineEdit *>())
            e->setReadOnly(true);
        for (QPlainTextEdit *e : window().findChildren<QPlainTextEdit *>())
            e->setReadOnly(true);
    }
    // The refusal is only noted here; ready() closes the form.
    closeAtOnce_ = !applyFieldSecurity(*this, fieldTable_, securedFields());
    if (statusBar_)
        statusBar_->showMessage(defaultStatus());
}

void ResponseForm::ready()
{
    // Filled once and then left alone, since codeFieldOf() hands out pointers into this vector.
    codes_ = codeFields();
    for (const CodeField &f : codes_) {
        setLookupButton(f.control, f.button);
        describe(f);
    }
    if (closeAtOnce_) {
        close(ui::RequestCancelled);
        return;
    }
    if (openingRequest() == ui::Request::Delete) {
        if (!rights_.mayStore(openingRequest(), seams(), securityName())) {
            close(ui::RequestCancelled);
            return;
        }
        // The standard deletion: asked, then the row goes.
        ui::Button b = seams().message("¿Desea borrar este registro?", window().windowTitle().toStdString(),
                                       ui::Icon::Question, ui::Yes | ui::No, ui::No);
        // No is the default button, and anything but Yes leaves the row stored.
        if (b != ui::Yes) {
            close(ui::RequestCancelled);
            return;
        }
        close(save() ? ui::RequestCompleted : ui::RequestCancelled);
    }
}

ui::LookupResult ResponseForm::runLookup(const std::string &name, const std::string &argument)
{
    if (viewOnly())
        return ui::LookupResult::Cancelled;
    return lookup(name, ui::Request::Select, argument);
}

// A blank code passes only when the field is not required; a required blank goes on to the search
// and then the lookup, like an unknown code.
bool ResponseForm::acceptCode(const CodeField &f)
{
    const std::string code = f.value->clipped();
    if (code.empty() && !isRequired(f.control))
        return true;
    if (f.find(code))
        return true;
    if (f.beforeLookup)
        f.beforeLookup();
    if (runLookup(f.lookup, f.argument) == ui::LookupResult::Completed) {
        // The chosen code is cut to the characters the field holds.
        f.value->assignCut(f.chosen(), std::size_t(f.width));
        display(f.control);
        return true;
    }
    select(f.control);
    return false;
}

void ResponseForm::describe(const CodeField &f)
{
    if (f.description.empty() || !f.described)
        return;
    const std::string code = f.value->clipped();
    // A blank code skips the search and blanks the display, which also removes the name of an
    // earlier code.
    const bool found = !code.empty() && f.find(code);
    setText(f.description, found ? QString::fromStdString(text::clip(f.described())) : QString());
}

void ResponseForm::lookupButton(const CodeField &f)
{
    // Reads the window first, so the lookup starts from what is typed now; a value the window
    // refuses stops it here.
    if (!update())
        return;
    // The result does not matter: found or not, the search leaves the code in the catalogue's
    // buffer for the lookup to start from.
    f.find(f.value->clipped());
    if (f.beforeLookup)
        f.beforeLookup();
    if (runLookup(f.lookup, f.argument) == ui::LookupResult::Completed)
        f.value->assignCut(f.chosen(), std::size_t(f.width));
    display();
}

const ResponseForm::CodeField *ResponseForm::codeFieldOf(const ui::Event &e, bool button)
{
    for (const CodeField &f : codes_)
        if (e.is(button ? f.button : f.control))
            return &f;
    return nullptr;
}

// The order counts: values must be in the buffer before the codes are checked, and a lookup may
// fill a required code before the required fields are tested. Nothing is written until every check
// has passed, and any refusal leaves the form open.
bool ResponseForm::complete()
{
    if (viewOnly()) {
        save();
        close(ui::RequestCompleted);
        return true;
    }
    if (!rights_.mayStore(openingRequest(), seams(), securityName()))
        return false;
    if (!update())
        return false;
    // Checked again here although each field is checked when accepted, because OK can be pressed
    // without passing through a field. Hidden fields are skipped, as the user could not correct
    // them.
    for (const CodeField &f : codes_)
        if (!isHidden(f.control) && !acceptCode(f))
            return false;
    if (QWidget *missing = requiredMissing()) {
        const std::string name = missing->objectName().toStdString();
        QString prompt = text(name + ":PROMPT").trimmed();
        // Turns a prompt such as "Proveedor :" into "Proveedor" for the message.
        if (prompt.endsWith(':'))
            prompt.chop(1);
        seams().message("Debe ingresar un valor en " + prompt.trimmed().toStdString(), "Revise",
                        ui::Icon::Exclamation, ui::Ok);
        select(name);
        return false;
    }
    if (!valuesAccepted())
        return false;
    if (!save())
        return false;
    close(ui::RequestCompleted);
    return true;
}

bool ResponseForm::save()
{
    // A view request has nothing to lock or write.
    if (!request_->stores())
        return request_->complete();
    const std::string title = window().windowTitle().toStdString();
    file::Record &buffer = primary_.buffer();
    // Locking, priming and the rules may all change buffers, so the typed values are kept for
    // putBack() to restore on a refusal.
    const RowSnapshot typed(buffer);
    auto putBack = [&] {
        for (int c = 0; c < int(typed.values().size()); ++c)
            buffer.set(c, typed.values()[c]);
    };
    // The row and the rules it triggers are stored together, under the
    // lock of its quotation's row (which also keeps a line number primed
    // by beforeInsert() free).
    ResponseTransaction tx(session());
    // A lost connection is told by the window, once.
    auto refuse = [&](const std::string &message, const db::Error &cause = {}) {
        // Rolled back before the message, so no lock is held while the user reads it. An empty
        // message means the refusal has already been told.
        tx.rollback();
        putBack();
        if (!message.empty() && !ui::toldByWindow(seams(), cause))
            seams().message(message, title, ui::Icon::Exclamation, ui::Ok);
        return false;
    };
    const int quotation = primary_.def().column("CNSCTZ");
    if (!tx.active() || !tx.lockQuotation(buffer.text(quotation)))
        return refuse(ResponseTransaction::refusal("el registro", tx.error()), tx.error());
    if (openingRequest() == ui::Request::Insert) {
        // Runs after the lock, so two users adding lines to one quotation are numbered one after
        // the other.
        beforeInsert();
        if (!request_->complete()) {
            const db::Error e = primary_.error() ? primary_.error() : primary_.connection().error();
            // A refused write has been told by the file manager's error sink.
            return refuse(primary_.errorSink() ? std::string() : ResponseTransaction::refusal("el registro", e), e);
        }
    } else {
        db::Error error;
        // Changes and deletions both come this way and are refused if the stored row no longer
        // matches asRead_.
        const SaveResult r = completeUnchanged(*request_, primary_, asRead_, &error);
        // Only a failed write can have been told by the error sink; other refusals, such as a row
        // changed meanwhile, are always worded here.
        if (r != SaveResult::Saved)
            return refuse(r == SaveResult::Failed && primary_.errorSink() ? std::string() : saveRefusal(r, error),
                          error);
    }
    // The rules have told their refusal.
    if (!afterStore())
        return refuse({});
    // Until this succeeds neither the row nor its rules count as stored, so a failed commit is
    // refused like a failed write.
    if (!tx.commit())
        return refuse(ResponseTransaction::refusal("el registro", tx.error()), tx.error());
    return true;
}

ui::Level ResponseForm::TakeAccepted(const ui::Event &e)
{
    if (e.is("?OK")) {
        complete();
        return ui::Level::Notify;
    }
    if (e.is("?Help")) {
        showHelp();
        return ui::Level::Notify;
    }
    // A refused code has already put the focus back on its field. The description is refreshed
    // either way, so it never names a code that is no longer there.
    if (const CodeField *f = codeFieldOf(e, false)) {
        if (acceptCode(*f))
            display();
        describe(*f);
        return ui::Level::Notify;
    }
    if (const CodeField *f = codeFieldOf(e, true)) {
        lookupButton(*f);
        describe(*f);
        return ui::Level::Notify;
    }
    // A value read shows again through its picture ("2" -> "2.0").
    if (qobject_cast<QLineEdit *>(e.control))
        display(e.name());
    return Procedure::TakeAccepted(e);
}

} // namespace travo
