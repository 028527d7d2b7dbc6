/*
 * Builds the sign-on form and decides whether Aceptar may close it. The constructor fills the
 * fields from the given options and connects Aceptar to tryAccept(), which first asks for missing
 * fields and then runs the caller's check. A refusal goes to showMessage() and leaves the dialog
 * open; otherwise accept() ends it and the caller reads options(). The password goes to the check
 * alone and is not part of options().
 */
#include "host/app/SignOnDialog.h"

#include "platform/ui/DialogButtons.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace host {

namespace {
QLineEdit *entry(QWidget *parent, const char *name, const std::string &value)
{
    auto *e = new QLineEdit(QString::fromStdString(value), parent);
    // The object name is the key by which field() finds the entry, so a renamed one makes field()
    // return null for the old name.
    e->setObjectName(name);
    return e;
}
} // namespace

SignOnDialog::SignOnDialog(const AppOptions &given, QWidget *parent, Check check)
    : QDialog(parent), given_(given), check_(std::move(check)), db_(entry(this, "?DB", given.db)),
      user_(entry(this, "?USUARIO", given.user)), password_(entry(this, "?CLAVE", "")),
      company_(entry(this, "?COMPANIA", given.company)), warehouse_(entry(this, "?BODEGA", given.warehouse)),
      site_(entry(this, "?SEDE", given.site)), message_(new QLabel(this))
{
    setObjectName("SignOn");
    setWindowTitle(QStringLiteral("Ingreso a Compras"));
    db_->setPlaceholderText(QString::fromStdString(defaultDatabasePath()));
    db_->setToolTip(QStringLiteral("sqlite:RUTA o postgresql://...; vacío: base de demostración"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setToolTip(QStringLiteral("Vacía para un usuario sin clave"));
    db_->setMinimumWidth(320);
    // setMaxLength() also cuts text already in the field: a given warehouse of "010" would become
    // "01".
    company_->setMaxLength(20);
    warehouse_->setMaxLength(2);
    site_->setMaxLength(20);
    user_->setMaxLength(30);
    message_->setObjectName("?Message");
    message_->setStyleSheet("color: #a00000");
    // A refusal (a server down: libpq's lines, the URL) wraps within the
    // fields' width instead of widening the dialog past the screen.
    message_->setWordWrap(true);
    message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Base de datos:"), db_);
    form->addRow(QStringLiteral("&Usuario:"), user_);
    form->addRow(QStringLiteral("C&lave:"), password_);
    form->addRow(QStringLiteral("&Compañía:"), company_);
    form->addRow(QStringLiteral("B&odega:"), warehouse_);
    form->addRow(QStringLiteral("&Sede:"), site_);

    QDialogButtonBox *buttons = ui::acceptCancelButtons(*this);
    connect(buttons, &QDialogButtonBox::accepted, this, &SignOnDialog::tryAccept);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(message_);
    layout->addWidget(buttons);

    // The cursor starts in the first empty required field, or in the password when user, company,
    // warehouse and site were all given.
    QLineEdit *first = password_;
    for (QLineEdit *e : {user_, company_, warehouse_, site_})
        if (e->text().trimmed().isEmpty()) {
            first = e;
            break;
        }
    first->setFocus();
}

QLineEdit *SignOnDialog::field(const char *name) const { return findChild<QLineEdit *>(name); }

AppOptions SignOnDialog::options() const
{
    // Starts from the given options so that settings without a field here are passed on unchanged.
    AppOptions o = given_;
    o.db = db_->text().trimmed().toStdString();
    o.user = user_->text().trimmed().toStdString();
    o.company = company_->text().trimmed().toStdString();
    o.warehouse = warehouse_->text().trimmed().toStdString();
    o.site = site_->text().trimmed().toStdString();
    return o;
}

void SignOnDialog::tryAccept()
{
    const std::pair<QLineEdit *, const char *> required[] = {
        {user_, "Indique el usuario"}, {company_, "Indique la compañía"},
        {warehouse_, "Indique la bodega"}, {site_, "Indique la sede"}};
    // The database is not among these, as an empty one means the demo database, and neither is the
    // password, as a user may have none. Blanks alone count as empty.
    for (const auto &[e, text] : required) {
        if (e->text().trimmed().isEmpty()) {
            message_->setText(QString::fromUtf8(text));
            e->setFocus();
            return;
        }
    }
    if (check_) {
        const std::string refusal = check_(options(), password_->text().toStdString());
        // Cleared after either outcome, so another try needs the password typed again.
        password_->clear();
        if (!refusal.empty()) {
            showMessage(refusal);
            user_->setFocus();
            return;
        }
    }
    accept();
}

void SignOnDialog::showMessage(const std::string &text)
{
    // Word wrapping breaks at blanks only: a long word (a URL, a list of
    // hosts) gets break chances after its separators.
    QString shown;
    int run = 0;
    for (const QChar c : QString::fromStdString(text)) {
        shown += c;
        run = c.isSpace() ? 0 : run + 1;
        // run counts the characters since the last blank or break. A separator at the 10th
        // character of a word gets no break, one at the 30th gets a zero-width space and the count
        // restarts, so short words stay whole.
        if (run > 24 && QStringLiteral("/,&?:=.").contains(c)) {
            shown += QChar(0x200B);
            run = 0;
        }
    }
    message_->setText(shown);
    if (QScreen *screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        // The limit is set before adjustSize(), so that a long message cannot make the dialog grow
        // past the screen.
        setMaximumSize(room.size());
    }
    adjustSize();
}

} // namespace host
