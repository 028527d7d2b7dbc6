/*
 * Lists the exchange rates and sends inserts, changes and deletes to the FrmTasa form. Buttons and
 * list keys both end in run(), which loads the selected rate into the shared TRAVO_TASA buffer,
 * calls the form, and reads the result from that same buffer. buildWindow makes the widgets and
 * the list, prepare opens it, and windowOpened applies the user's rights before giving keys to the
 * buttons that remain.
 */
#include "travo/rates/BrwTasa.h"

#include "platform/date/Date.h"
#include "platform/ui/StatusBar.h"
#include "travo/frame/ListControls.h"
#include "travo/rates/RateEntry.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <optional>

namespace travo {

namespace {

// Matched by index with kRequests, and with rights and keys in windowOpened: insert, change,
// delete. A change of order must be made in all four.
const char *const kButtons[] = {"?Insert", "?Change", "?Delete"};
const uint8_t kRequests[] = {ui::Request::Insert, ui::Request::Change, ui::Request::Delete};

} // namespace

BrwTasa::BrwTasa(host::Session &s, Module &m) : Procedure(s, m) {}

BrwTasa::~BrwTasa() = default;

void BrwTasa::buildWindow()
{
    QDialog &w = window();
    host::Records &rec = session().rec;
    w.setWindowTitle("Tasas de Cambio");
    auto *outer = new QVBoxLayout(&w);

    auto *top = new QHBoxLayout;
    top->addWidget(add(new QLabel("Moneda :", &w), "?TRAVO_TASA:MONEDA:PROMPT"));
    top->addWidget(add(locatorEntry(&w, 3, QString::fromUtf8("Código de la moneda")), "?TRAVO_TASA:MONEDA"));
    auto *company = new QLabel(&w);
    company->setObjectName("?MonedaCompania");
    top->addWidget(company, 1);
    outer->addLayout(top);

    list_ = add(makeList(&w), "?List");
    outer->addWidget(list_, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    addButton(buttons, "&Insertar", "?Insert", "Agregar una tasa");
    addButton(buttons, "&Cambiar", "?Change", "Cambiar la tasa seleccionada");
    addButton(buttons, "&Borrar", "?Delete", "Borrar la tasa seleccionada");
    auto *close = addButton(buttons, "Salir", "?Close");
    close->setIcon(w.style()->standardIcon(QStyle::SP_DialogCloseButton));
    outer->addLayout(buttons);
    status_ = new ui::StatusBar(w);
    outer->addWidget(status_);
    w.resize(460, 420);

    rates_ = std::make_unique<ui::Browse>(session().db(), rec.TRAVO_TASA, list_);
    // The locator takes its entry field by control name, so the field has to be added to the
    // window before this.
    rates_->addSortOrder(*rec.TRAVO_TASA.def().primaryKey(),
                         std::make_unique<ui::EntryLocator>("TRAVO_TASA:MONEDA",
                                                            control<QLineEdit>("?TRAVO_TASA:MONEDA")));
    rates_->addColumn({"Moneda", "", 28, "@s3", "TRAVO_TASA:MONEDA"});
    rates_->addColumn({"Desde", "", 44, RateEntry::kDatePicture, "TRAVO_TASA:DESDE"});
    rates_->addColumn({"Tasa", "", 64, RateEntry::kRatePicture, "TRAVO_TASA:TASA", Qt::AlignRight | Qt::AlignVCenter});
    connect(rates_.get(), &ui::Browse::located, this, [this](const QString &typed, bool found) {
        status_->setLine(locatorLine(found, typed, QString::fromUtf8("La moneda %1 no tiene tasas"), QString()));
    });
}

bool BrwTasa::prepare()
{
    const std::string company = RateEntry(session()).companyCurrency();
    if (auto *label = window().findChild<QLabel *>("?MonedaCompania"))
        label->setText(QString::fromUtf8("Tasas a la moneda de la compañía: %1 (tasa 1)")
                           .arg(QString::fromStdString(company)));
    rates_->open();
    return true;
}

void BrwTasa::windowOpened()
{
    // Without a right its button goes, as the other browses do.
    const host::SecurityGlobals &zul = session().ZUL;
    const bool rights[] = {zul.A_ADI != 0, zul.A_MOD != 0, zul.A_BOR != 0};
    // Rights count only when the any-right flag is not zero; with zero the three buttons stay.
    // With the flag set, A_ADI 1 and the other two 0, Insertar alone remains.
    if (anyRight() != 0)
        for (int i = 0; i < 3; ++i)
            if (!rights[i])
                hide(kButtons[i]);
    // The list's keys for the buttons still shown.
    const QKeySequence keys[] = {QKeySequence(Qt::Key_Insert), QKeySequence(Qt::Key_Return),
                                 QKeySequence(Qt::Key_Delete)};
    for (int i = 0; i < 3; ++i) {
        if (isHidden(kButtons[i]))
            continue;
        auto *a = new QAction(list_);
        a->setObjectName(QString(kButtons[i]) + ":KEY");
        a->setShortcut(keys[i]);
        // The keys work only while the list itself has the focus, so Enter typed in the currency
        // locator does not open the form.
        a->setShortcutContext(Qt::WidgetShortcut);
        const uint8_t request = kRequests[i];
        connect(a, &QAction::triggered, this, [this, request] { run(request); });
        list_->addAction(a);
    }
    list_->setFocus();
}

QString BrwTasa::statusText() const
{
    return status_ ? status_->shown() : QString();
}

int BrwTasa::run(uint8_t request)
{
    int i = 0;
    // The request must be one of the three in kRequests, since the search has no other end.
    while (kRequests[i] != request)
        ++i;
    if (isHidden(kButtons[i]) || isDisabled(kButtons[i]))
        return 0;
    host::TRAVO_TASARecord &r = session().rec.TRAVO_TASA;
    // Stays empty for an insert. Otherwise it keeps the rate as it was before the form, because r
    // refers to the shared buffer and can change during the call.
    std::optional<host::TRAVO_TASARecord> before;
    if (request != ui::Request::Insert) {
        if (!rates_->hasSelection()) {
            status_->setLine(QString::fromUtf8("No hay una tasa seleccionada"));
            return 0;
        }
        // The selected row must be in the buffer before it is copied and the form is called.
        rates_->updateBuffer();
        before = r;
    }
    const int response = callProcedure("FrmTasa", request);
    // A completed response is not enough: when requestFor answers with a different request, such
    // as a view, the line reads "Sin cambios".
    const bool stored = response == ui::RequestCompleted && requestFor(request) == request;
    std::string line;
    if (!stored)
        line = "Sin cambios";
    else if (request == ui::Request::Delete)
        line = RateEntry::deletedLine(before->MONEDA.str(), before->DESDE, before->TASA);
    else
        line = RateEntry::storedLine(r.MONEDA.str(), r.DESDE, r.TASA,
                                     before ? std::optional<double>(before->TASA) : std::nullopt);
    // The list goes on from the rate stored (or the one it stood on).
    if (!stored && before)
        r = *before;
    // Has to follow the restoring of the buffer, as the list takes its position from it.
    rates_->reload();
    display();
    status_->setLine(QString::fromStdString(line));
    // Back in the list, where the next key goes on.
    window().activateWindow();
    list_->setFocus();
    return response;
}

ui::Level BrwTasa::TakeAccepted(const ui::Event &e)
{
    for (int i = 0; i < 3; ++i)
        if (e.is(kButtons[i])) {
            update();
            // The response is not used here: a cancelled form also ends the event with Notify, and
            // the base class does not see these three buttons.
            run(kRequests[i]);
            return ui::Level::Notify;
        }
    return Procedure::TakeAccepted(e);
}

TRAVO_REGISTER_PROCEDURE(BrwTasa)

} // namespace travo
