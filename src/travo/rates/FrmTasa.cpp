/*
 * Runs the entry form for one exchange rate, working on the session's TRAVO_TASA buffer, to which
 * the entry fields are bound. prepare reads the row and opens the form request, windowOpened locks
 * what may not be edited, and OK runs complete, which goes through the accept checks to save. save
 * reads the row again under a lock and compares it with asRead_, the copy prepare took, so a rate
 * changed elsewhere is not overwritten. A Delete goes from ready straight to save, and Kill
 * cancels a request that did not end as completed.
 */
#include "travo/rates/FrmTasa.h"
#include "travo/data/LockWait.h"

#include "platform/date/Date.h"
#include "platform/text/Text.h"
#include "platform/ui/LostConnection.h"
#include "travo/data/StateCodes.h"
#include "travo/rates/RateEntry.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace travo {

namespace {

const char *const kCurrency = "?TRAVO_TASA:MONEDA";
const char *const kFrom = "?TRAVO_TASA:DESDE";
const char *const kRate = "?TRAVO_TASA:TASA";

} // namespace

FrmTasa::FrmTasa(host::Session &s, Module &m) : Procedure(s, m) {}

FrmTasa::~FrmTasa() = default;

void FrmTasa::buildWindow()
{
    QDialog &w = window();
    host::Records &rec = session().rec;
    w.setWindowTitle("Tasa de Cambio");
    auto *outer = new QVBoxLayout(&w);
    auto *form = new QFormLayout;
    outer->addLayout(form);

    auto *currencyRow = new QHBoxLayout;
    // The null layout keeps addEntry from placing the field in the form: the currency shares its
    // row with the lookup button and the name, so the row is built by hand and joined below to the
    // prompt, fetched by its control name.
    QLineEdit *currency = addEntry(static_cast<QFormLayout *>(nullptr), "Moneda :", kCurrency,
                                   ui::fieldOf(rec.TRAVO_TASA.MONEDA), "@s3", "Moneda de la tasa");
    currency->setMaxLength(3);
    currency->setStatusTip(QString::fromUtf8("Código de la moneda (F4: lista de monedas)"));
    currency->setMaximumWidth(currency->fontMetrics().averageCharWidth() * 8);
    currencyRow->addWidget(currency);
    addButton(currencyRow, "...", "?CallLookup")->setMaximumWidth(32);
    auto *name = add(new QLabel(&w), "?MND:DESCRIPCION");
    currencyRow->addWidget(name, 1);
    form->addRow(control("?TRAVO_TASA:MONEDA:PROMPT"), currencyRow);

    QLineEdit *from = addEntry(form, "Desde :", kFrom, ui::fieldOf(rec.TRAVO_TASA.DESDE), RateEntry::kDatePicture,
                               "Fecha desde la que rige la tasa");
    from->setStatusTip(QString::fromUtf8("Fecha desde la que rige la tasa (DD.MM.AAAA)"));
    from->setMaximumWidth(from->fontMetrics().averageCharWidth() * 14);
    QLineEdit *rate = addEntry(form, "Tasa :", kRate, ui::fieldOf(rec.TRAVO_TASA.TASA), RateEntry::kRatePicture,
                               "Tasa a la moneda de la compañía");
    rate->setStatusTip(QString::fromUtf8("Unidades de la moneda de la compañía por unidad de la moneda"));
    rate->setMaximumWidth(rate->fontMetrics().averageCharWidth() * 18);
    rate->setAlignment(Qt::AlignRight);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    addButton(buttons, "Aceptar", "?OK");
    addButton(buttons, "Cancelar", "?Cancel");
    outer->addLayout(buttons);
    statusBar_ = new QStatusBar(&w);
    statusBar_->setObjectName("?StatusBar");
    statusBar_->setSizeGripEnabled(false);
    outer->addWidget(statusBar_);
    w.resize(440, 200);
}

// Returns false, after telling the user why, when the row cannot be read or is gone; request_ is
// then still null. An Insert reads nothing and leaves asRead_ as it was.
bool FrmTasa::prepare()
{
    host::Session &s = session();
    const host::SecurityGlobals &zul = s.ZUL;
    rights_ = FormRights::of(zul);
    file::FileManager &fm = s.Access.TRAVO_TASA;
    if (openingRequest() == ui::Request::Insert) {
        request_ = std::make_unique<ui::FormRequest>(fm, ui::Request::Insert);
        request_->open();
        return true;
    }
    // The rate as it is stored now; without one (opened from the menu) the
    // form shows empty, for view only.
    const host::TRAVO_TASARecord caller = s.rec.TRAVO_TASA;
    // The key needs both parts, so a blank currency or a date of 0 counts as no rate. withoutRow_
    // then makes viewOnly true whatever request the form was opened with.
    if (caller.MONEDA.clipped().empty() || caller.DESDE == 0) {
        withoutRow_ = true;
        request_ = std::make_unique<ui::FormRequest>(fm, ui::Request::View);
        request_->open();
        return true;
    }
    if (!fm.tryFetch(*fm.def().primaryKey())) {
        // The buffer belongs to the session, not to this form, so a failed read gives back the
        // values it held on entry.
        s.rec.TRAVO_TASA = caller;
        seams().message(fm.error() ? "No se pudo leer la tasa: " + text::clip(fm.error().message)
                                   : std::string("La tasa ya no existe: otro usuario la borró."),
                        window().windowTitle().toStdString(), ui::Icon::Exclamation, ui::Ok);
        return false;
    }
    // Gives save both the key to read again and the old rate to compare with, so it must be taken
    // before the user can type into the buffer.
    asRead_ = s.rec.TRAVO_TASA;
    request_ = std::make_unique<ui::FormRequest>(fm, openingRequest());
    request_->open();
    return true;
}

// Locks the controls according to the request: all entries in a view, the key fields in a Change
// or Delete, nothing in an Insert.
void FrmTasa::windowOpened()
{
    setLookupButton(kCurrency, "?CallLookup");
    if (viewOnly()) {
        // Read-only rather than disabled, so the values can still be selected and copied.
        for (QLineEdit *e : window().findChildren<QLineEdit *>())
            e->setReadOnly(true);
        disable("?CallLookup");
    } else if (openingRequest() != ui::Request::Insert) {
        // The key of the rate stays; another date is another rate.
        disable(kCurrency);
        disable("?CallLookup");
        disable(kFrom);
    }
    describeCurrency();
    // withoutRow_ is tested first because openingRequest may still say Change when there is no
    // rate to change.
    const QString status = withoutRow_ ? QString::fromUtf8("Sin tasa: ábrala desde Tasas de Cambio")
                           : openingRequest() == ui::Request::Insert ? QString::fromUtf8("Nueva tasa")
                           : openingRequest() == ui::Request::Change ? QString::fromUtf8("Cambiando la tasa")
                                                                     : QString::fromUtf8("Consultando la tasa");
    statusBar_->showMessage(status);
}

// Empty until buildWindow has made the status bar.
QString FrmTasa::statusText() const
{
    return statusBar_ ? statusBar_->currentMessage() : QString();
}

// Acts on a Delete alone: the right is checked before the question is asked, so a user without it
// is not asked in vain.
void FrmTasa::ready()
{
    if (openingRequest() != ui::Request::Delete)
        return;
    if (!rights_.mayStore(openingRequest(), seams(), securityName())) {
        close(ui::RequestCancelled);
        return;
    }
    const host::TRAVO_TASARecord &r = session().rec.TRAVO_TASA;
    const ui::Button b = seams().message("¿Desea borrar la tasa de " + r.MONEDA.clipped() + " desde " +
                                             date::formatDmy(r.DESDE) + " (" + RateEntry::rateText(r.TASA) + ")?",
                                         window().windowTitle().toStdString(), ui::Icon::Question, ui::Yes | ui::No,
                                         ui::No);
    // save runs only after a Yes. A No and a failed save both close as cancelled.
    close(b == ui::Yes && save() ? ui::RequestCompleted : ui::RequestCancelled);
}

ui::Level FrmTasa::Kill()
{
    // request_ is null when prepare gave up before making it.
    if (request_ && response() != ui::RequestCompleted)
        request_->cancel();
    return Procedure::Kill();
}

void FrmTasa::refuse(const std::string &message, const char *field)
{
    seams().message(message, "Revise", ui::Icon::Exclamation, ui::Ok);
    if (field)
        select(field);
}

// Reads into a record of its own, so the session's MND buffer is left alone. A blank code, an
// unknown one and a failed read all just clear the name; telling the user is left to
// currencyAccepted.
void FrmTasa::describeCurrency()
{
    host::Session &s = session();
    const std::string code = normalizeCode(s.rec.TRAVO_TASA.MONEDA.str());
    QString name;
    if (!code.empty()) {
        host::MNDRecord m;
        file::FileManager fm(s.db(), m);
        m.MONEDA = code;
        if (fm.tryFetch(*m.def().primaryKey()))
            name = QString::fromStdString(m.DESCRIPCION.clipped());
    }
    setText("?MND:DESCRIPCION", name);
}

// Takes the code from the session's MND buffer, where a completed lookup has left the chosen row,
// cut to the three characters the field holds. The window is refreshed after a cancelled lookup
// too.
void FrmTasa::lookupCurrency()
{
    host::Session &s = session();
    if (lookup("BRWMND") == ui::LookupResult::Completed)
        s.rec.TRAVO_TASA.MONEDA.assignCut(s.rec.MND.MONEDA.clipped(), 3);
    display();
    describeCurrency();
}

// Normalizes the code in the buffer before checking it, then offers the list at most once and
// checks what was picked. For example, "xyz" becomes "XYZ"; if MND lacks it the list opens, and
// picking USD passes the second check. Closing the list without a choice leaves XYZ, which is
// refused.
bool FrmTasa::currencyAccepted(bool offerLookup)
{
    host::Session &s = session();
    RateEntry entry(s);
    s.rec.TRAVO_TASA.MONEDA = normalizeCode(s.rec.TRAVO_TASA.MONEDA.str());
    display(kCurrency);
    std::string why = entry.currencyRefusal(s.rec.TRAVO_TASA.MONEDA.str());
    if (why.empty()) {
        describeCurrency();
        return true;
    }
    // A code that is not a currency: the list of currencies is offered.
    const std::string code = s.rec.TRAVO_TASA.MONEDA.clipped();
    // A blank code and the company's own currency go straight to the refusal, without the list.
    if (offerLookup && !code.empty() && code != entry.companyCurrency()) {
        lookupCurrency();
        why = entry.currencyRefusal(s.rec.TRAVO_TASA.MONEDA.str());
        if (why.empty())
            return true;
    }
    describeCurrency();
    refuse(why, kCurrency);
    return false;
}

bool FrmTasa::dateAccepted()
{
    const std::string why = RateEntry::dateRefusal(session().rec.TRAVO_TASA.DESDE);
    if (why.empty())
        return true;
    refuse(why, kFrom);
    return false;
}

bool FrmTasa::rateAccepted()
{
    const std::string why = RateEntry::rateRefusal(session().rec.TRAVO_TASA.TASA);
    if (why.empty())
        return true;
    refuse(why, kRate);
    return false;
}

// The order matters: the right first, then update to bring the typed fields into the buffer, then
// the checks that read that buffer, and the save last. The form stays open when a step fails.
void FrmTasa::complete()
{
    if (viewOnly()) {
        request_->complete();
        close(ui::RequestCompleted);
        return;
    }
    if (!rights_.mayStore(openingRequest(), seams(), securityName()) || !update())
        return;
    const bool insert = openingRequest() == ui::Request::Insert;
    // Only an Insert checks the key, since its fields are disabled in a Change. The first refusal
    // stops the rest, so the user gets one message at a time.
    if (insert && (!currencyAccepted(true) || !dateAccepted()))
        return;
    if (!rateAccepted())
        return;
    if (save())
        close(ui::RequestCompleted);
}

// Writes or deletes the row in one transaction. True also covers a Change that had nothing to
// write; on false the user's typed values are still in the buffer, so the form can be corrected
// and accepted again.
bool FrmTasa::save()
{
    host::Session &s = session();
    file::FileManager &fm = s.Access.TRAVO_TASA;
    const std::string title = window().windowTitle().toStdString();
    const host::TRAVO_TASARecord typed = s.rec.TRAVO_TASA;
    // Puts the typed values back, whatever the failed step did to the buffer, and returns false
    // for the caller to pass on. It stays silent when the message is empty or the window has
    // already told the cause.
    auto failed = [&](const std::string &message, const db::Error &cause) {
        s.rec.TRAVO_TASA = typed;
        if (!message.empty() && !ui::toldByWindow(seams(), cause))
            seams().message(message, title, ui::Icon::Exclamation, ui::Ok);
        return false;
    };
    // The table is locked against writers before anything is checked, so what the duplicate check
    // or the second read finds still holds at the commit.
    db::Transaction tx(s.db(), kLockWaitMs, {fm.def().name}, db::TableLock::Writers);
    if (!tx.active())
        return failed("No se pudo guardar la tasa: " + text::clip(s.db().error().message), s.db().error());
    if (openingRequest() == ui::Request::Insert) {
        // Checked under the transaction: another user may have stored it meanwhile.
        if (const std::string why = RateEntry(s).duplicateRefusal(typed.MONEDA.str(), typed.DESDE); !why.empty()) {
            // Rolled back before the message, so the lock is not held while the user reads it.
            tx.rollback();
            refuse(why, kFrom);
            return false;
        }
        if (!request_->complete()) {
            // The file manager's error comes first; the connection's is used when the file manager
            // has none.
            const db::Error e = fm.error() ? fm.error() : s.db().error();
            return failed(fm.errorSink() ? std::string() : "No se guardó la tasa: " + text::clip(e.message), e);
        }
    } else {
        // Stored only while it is the rate the form read: another user may
        // have changed or deleted it meanwhile.
        host::TRAVO_TASARecord now = asRead_;
        file::FileManager stored(s.db(), now);
        if (!stored.tryFetchLocked()) {
            tx.rollback();
            return failed(stored.error() ? "No se pudo leer la tasa: " + text::clip(stored.error().message)
                                         : std::string("La tasa ya no existe: otro usuario la borró; no se guardó nada."),
                          stored.error());
        }
        // Compared exactly, as both values were read from the same column. This guards a Delete as
        // well: a rate changed since the question was asked is not deleted.
        if (now.TASA != asRead_.TASA) {
            tx.rollback();
            return failed("Otro usuario cambió la tasa a " + RateEntry::rateText(now.TASA) +
                              " mientras estaba abierta: no se guardó nada.",
                          {});
        }
        // The rate it held: nothing to write (the list says so).
        if (openingRequest() == ui::Request::Change && RateEntry::sameRate(typed.TASA, asRead_.TASA)) {
            tx.rollback();
            return true;
        }
        if (!request_->complete()) {
            const db::Error e = fm.error() ? fm.error() : s.db().error();
            return failed(fm.errorSink() ? std::string() : "No se guardó la tasa: " + text::clip(e.message), e);
        }
    }
    if (!tx.commit())
        return failed("No se guardó la tasa: " + text::clip(s.db().error().message), s.db().error());
    return true;
}

// OK and the lookup button are handled before the view-only test, because OK must still close a
// view. Past that test, a view hands its events to the base class and no field is checked.
ui::Level FrmTasa::TakeAccepted(const ui::Event &e)
{
    if (e.is("?OK")) {
        complete();
        return ui::Level::Notify;
    }
    if (e.is("?CallLookup")) {
        // The other fields are brought into the buffer first, since lookupCurrency refreshes the
        // window from it and would otherwise lose what was just typed.
        if (!viewOnly() && update())
            lookupCurrency();
        return ui::Level::Notify;
    }
    if (viewOnly())
        return Procedure::TakeAccepted(e);
    if (e.is(kCurrency)) {
        // A blank currency is not refused here, so the user can move through the fields in any
        // order; its name is cleared and the refusal waits for OK.
        if (update(kCurrency) && !session().rec.TRAVO_TASA.MONEDA.clipped().empty())
            currencyAccepted(true);
        else
            describeCurrency();
        return ui::Level::Notify;
    }
    if (e.is(kFrom)) {
        // Only redisplayed in its picture; dateAccepted judges the date at OK.
        if (update(kFrom) && session().rec.TRAVO_TASA.DESDE != 0)
            display(kFrom);
        return ui::Level::Notify;
    }
    if (e.is(kRate)) {
        // Unlike a blank currency or date, a rate of zero or less is refused as soon as it is
        // entered.
        if (update(kRate) && rateAccepted())
            display(kRate);
        return ui::Level::Notify;
    }
    return Procedure::TakeAccepted(e);
}

TRAVO_REGISTER_PROCEDURE(FrmTasa)

} // namespace travo
