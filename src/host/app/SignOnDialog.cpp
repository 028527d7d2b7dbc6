#include "host/app/SignOnDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace host {

namespace {
QLineEdit *entry(QWidget *parent, const char *name, const std::string &value)
{
    auto *e = new QLineEdit(QString::fromStdString(value), parent);
    e->setObjectName(name);
    return e;
}
} // namespace

SignOnDialog::SignOnDialog(const AppOptions &given, QWidget *parent)
    : QDialog(parent), given_(given), db_(entry(this, "?DB", given.db)), user_(entry(this, "?USUARIO", given.user)),
      company_(entry(this, "?COMPANIA", given.company)), warehouse_(entry(this, "?BODEGA", given.warehouse)),
      site_(entry(this, "?SEDE", given.site)), message_(new QLabel(this))
{
    setObjectName("SignOn");
    setWindowTitle(QStringLiteral("Ingreso a Compras"));
    db_->setPlaceholderText(QString::fromStdString(defaultDatabasePath()));
    db_->setToolTip(QStringLiteral("sqlite:RUTA o cadena de conexión de PostgreSQL; vacío: base de demostración"));
    db_->setMinimumWidth(320);
    company_->setMaxLength(20);
    warehouse_->setMaxLength(2);
    site_->setMaxLength(20);
    user_->setMaxLength(30);
    message_->setObjectName("?Message");
    message_->setStyleSheet("color: #a00000");

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Base de datos:"), db_);
    form->addRow(QStringLiteral("&Usuario:"), user_);
    form->addRow(QStringLiteral("&Compañía:"), company_);
    form->addRow(QStringLiteral("B&odega:"), warehouse_);
    form->addRow(QStringLiteral("&Sede:"), site_);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("?OK");
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("?Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &SignOnDialog::tryAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(message_);
    layout->addWidget(buttons);

    for (QLineEdit *e : {user_, company_, warehouse_, site_})
        if (e->text().trimmed().isEmpty()) {
            e->setFocus();
            break;
        }
}

QLineEdit *SignOnDialog::field(const char *name) const { return findChild<QLineEdit *>(name); }

AppOptions SignOnDialog::options() const
{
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
    for (const auto &[e, text] : required) {
        if (e->text().trimmed().isEmpty()) {
            message_->setText(QString::fromUtf8(text));
            e->setFocus();
            return;
        }
    }
    accept();
}

} // namespace host
