#include "host/output/ExportDialog.h"

#include "host/output/TableExport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace host::output {

ExportDialog::ExportDialog(const ui::ExportChoice &start, const std::string &title, QWidget *parent)
    : QDialog(parent), targets_(start.targets)
{
    setWindowTitle(QString::fromStdString("Exportacion - " + title));
    setObjectName("WINEXPEXCEL");
    auto *form = new QFormLayout(this);
    target_ = new QComboBox(this);
    target_->setObjectName("?Formato");
    for (const auto &t : targets_)
        target_->addItem(QString::fromStdString(t));
    int at = target_->findText(QString::fromStdString(start.target), Qt::MatchFixedString);
    target_->setCurrentIndex(at < 0 ? 0 : at);
    form->addRow("&Formato:", target_);
    auto *row = new QHBoxLayout;
    path_ = new QLineEdit(QString::fromStdString(start.path), this);
    path_->setObjectName("?Archivo");
    auto *browse = new QPushButton("...", this);
    browse->setObjectName("?Buscar");
    browse->setAutoDefault(false);
    row->addWidget(path_, 1);
    row->addWidget(browse);
    auto *pathLabel = new QLabel("&Archivo:", this);
    pathLabel->setBuddy(path_);
    form->addRow(pathLabel, row);
    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton("Aceptar", QDialogButtonBox::AcceptRole);
    ok->setObjectName("?OK");
    ok->setDefault(true);
    buttons->addButton("Cancelar", QDialogButtonBox::RejectRole)->setObjectName("?Cancel");
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(target_, &QComboBox::currentIndexChanged, this, [this] { targetChanged(); });
    connect(browse, &QPushButton::clicked, this, [this] {
        QString f = QFileDialog::getSaveFileName(this, "Archivo de exportación", path_->text());
        if (!f.isEmpty())
            path_->setText(f);
    });
    resize(520, sizeHint().height());
}

void ExportDialog::targetChanged()
{
    QString ext = QString::fromStdString(TableExport::extension(target_->currentText().toStdString()));
    QFileInfo fi(path_->text());
    if (!path_->text().isEmpty())
        path_->setText(fi.path() + "/" + fi.completeBaseName() + ext);
}

ui::ExportChoice ExportDialog::choice() const
{
    ui::ExportChoice c;
    c.targets = targets_;
    c.target = target_->currentText().toStdString();
    c.path = path_->text().trimmed().toStdString();
    return c;
}

void ExportDialog::accept()
{
    if (path_->text().trimmed().isEmpty()) {
        QMessageBox::warning(this, "Exportacion", "Indique el archivo de la exportación");
        return;
    }
    QDialog::accept();
}

bool ExportDialog::run(ui::ExportChoice &c, const std::string &title)
{
    ExportDialog dialog(c, title, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    c = dialog.choice();
    return true;
}

} // namespace host::output
