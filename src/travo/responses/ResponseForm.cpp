#include "travo/responses/ResponseForm.h"

#include "platform/text/Picture.h"
#include "platform/text/Text.h"
#include "travo/responses/FieldSecurity.h"
#include "travo/responses/ResponseEntry.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

namespace travo {

ResponseForm::ResponseForm(host::Session &s, Module &m, std::string securityName, file::FileManager &primary,
                           std::string fieldTable)
    : Procedure(s, m, std::move(securityName)), primary_(primary), fieldTable_(std::move(fieldTable))
{
}

std::string ResponseForm::actionMessage(uint8_t request)
{
    switch (request) {
    case ui::Request::View:
        return "View Record";
    case ui::Request::Insert:
        return "Adicionando Anexos";
    case ui::Request::Change:
        return "Cambiando Anexos";
    default:
        return {};
    }
}

QString ResponseForm::statusText() const
{
    return statusBar_ ? statusBar_->currentMessage() : QString();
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
        if (!now || now->window() != &window())
            return;
        const QString tip = now->statusTip();
        statusBar_->showMessage(tip.isEmpty() ? QString::fromStdString(actionMessage(openingRequest())) : tip);
    });
}

bool ResponseForm::prepare()
{
    if (openingRequest() == ui::Request::Insert)
        return true;
    // The form works on the row as it is stored now.
    if (!primary_.tryFetch(*primary_.def().primaryKey())) {
        seams().message(primary_.error() ? "No se pudo leer el registro: " + primary_.error().message
                                         : std::string("El registro ya no existe: otro usuario lo borró."),
                        window().windowTitle().toStdString(), ui::Icon::Exclamation, ui::Ok);
        return false;
    }
    asRead_.take(primary_.buffer());
    return true;
}

void ResponseForm::windowOpened()
{
    closeAtOnce_ = !applyFieldSecurity(*this, fieldTable_, securedFields());
    if (statusBar_)
        statusBar_->showMessage(QString::fromStdString(actionMessage(openingRequest())));
}

void ResponseForm::ready()
{
    codes_ = codeFields();
    if (closeAtOnce_) {
        close(ui::RequestCancelled);
        return;
    }
    if (openingRequest() == ui::Request::Delete) {
        // The standard deletion: asked, then the row goes.
        ui::Button b = seams().message("¿Desea borrar este registro?", window().windowTitle().toStdString(),
                                       ui::Icon::Question, ui::Yes | ui::No, ui::No);
        if (b != ui::Yes) {
            close(ui::RequestCancelled);
            return;
        }
        if (!primary_.tryRemove()) {
            seams().message("No se pudo borrar el registro: " + primary_.error().message,
                            window().windowTitle().toStdString(), ui::Icon::Exclamation, ui::Ok);
            close(ui::RequestCancelled);
            return;
        }
        close(ui::RequestCompleted);
    }
}

ui::LookupResult ResponseForm::runLookup(const std::string &name, const std::string &argument)
{
    if (viewOnly())
        return ui::LookupResult::Cancelled;
    return lookup(name, ui::Request::Select, argument);
}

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
        f.value->assignCut(f.chosen(), std::size_t(f.width));
        display(f.control);
        return true;
    }
    select(f.control);
    return false;
}

void ResponseForm::lookupButton(const CodeField &f)
{
    update();
    f.find(f.value->clipped());
    if (f.beforeLookup)
        f.beforeLookup();
    if (runLookup(f.lookup, f.argument) == ui::LookupResult::Completed)
        f.value->assignCut(f.chosen(), std::size_t(f.width));
    display();
}

bool ResponseForm::checkTyped(const TypedEntry &t)
{
    auto *entry = control<QLineEdit>(t.control);
    if (!entry || !entry->isEnabled() || isHidden(t.control))
        return true;
    const std::string typed = entry->text().toStdString();
    std::string message;
    bool ok;
    if (text::Picture::parse(t.picture).kind == text::Picture::Kind::Date) {
        int32_t day = 0;
        ok = ResponseEntry::readDate(typed, t.prompt, day, &message);
    } else {
        double v = 0;
        ok = text::clip(typed).empty() || ResponseEntry::readNumber(typed, t.picture, t.prompt, v, &message);
    }
    if (ok)
        return true;
    seams().message(message, "Revise", ui::Icon::Exclamation, ui::Ok);
    select(t.control);
    return false;
}

const ResponseForm::CodeField *ResponseForm::codeFieldOf(const ui::Event &e, bool button)
{
    for (const CodeField &f : codes_)
        if (e.is(button ? f.button : f.control))
            return &f;
    return nullptr;
}

bool ResponseForm::complete()
{
    if (viewOnly()) {
        close(ui::RequestCancelled);
        return true;
    }
    for (const TypedEntry &t : typedEntries())
        if (!checkTyped(t))
            return false;
    update();
    for (const CodeField &f : codes_)
        if (!isHidden(f.control) && !acceptCode(f))
            return false;
    if (QWidget *missing = requiredMissing()) {
        const std::string name = missing->objectName().toStdString();
        QString prompt = text(name + ":PROMPT").trimmed();
        if (prompt.endsWith(':'))
            prompt.chop(1);
        seams().message("Debe ingresar un valor en " + prompt.trimmed().toStdString(), "Revise",
                        ui::Icon::Exclamation, ui::Ok);
        select(name);
        return false;
    }
    if (!save())
        return false;
    stored();
    close(ui::RequestCompleted);
    return true;
}

bool ResponseForm::save()
{
    const std::string caption = window().windowTitle().toStdString();
    if (openingRequest() == ui::Request::Insert) {
        if (primary_.tryInsert())
            return true;
        const bool duplicate = primary_.error().sqlState == "23505" || primary_.error().code == 19 ||
                               primary_.error().code == 2067 || primary_.error().code == 1555;
        seams().message(duplicate ? std::string("Ya existe un registro con esa llave: cambie el número e intente de "
                                                "nuevo.")
                                  : "No se pudo guardar el registro: " + primary_.error().message,
                        caption, ui::Icon::Exclamation, ui::Ok);
        return false;
    }
    db::Error error;
    SaveResult r = saveIfUnchanged(primary_, asRead_, &error);
    if (r == SaveResult::Saved)
        return true;
    seams().message(saveRefusal(r, error), caption, ui::Icon::Exclamation, ui::Ok);
    return false;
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
    for (const TypedEntry &t : typedEntries())
        if (e.is(t.control)) {
            if (!checkTyped(t))
                return ui::Level::Notify;
            display(t.control);
            return ui::Level::Benign;
        }
    if (const CodeField *f = codeFieldOf(e, false)) {
        if (acceptCode(*f))
            display();
        return ui::Level::Notify;
    }
    if (const CodeField *f = codeFieldOf(e, true)) {
        lookupButton(*f);
        return ui::Level::Notify;
    }
    return Procedure::TakeAccepted(e);
}

} // namespace travo
