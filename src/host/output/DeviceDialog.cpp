#include "host/output/DeviceDialog.h"

#include "host/output/OutputServices.h"
#include "platform/report/PrintOutput.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace host::output {

namespace {
bool needsPath(const std::string &d) { return d != "Pantalla" && d != "Impresora"; }
const char *const kNoPrinter = "No hay ninguna impresora disponible";
} // namespace

DeviceDialog::DeviceDialog(const ui::DeviceChoice &start, QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Dispositivo de Salida");
    setObjectName("O_GETDEV");
    auto *form = new QFormLayout(this);
    destination_ = new QComboBox(this);
    destination_->setObjectName("?Destino");
    for (const char *d : Destinations)
        destination_->addItem(d);
    int at = destination_->findText(QString::fromStdString(start.destination), Qt::MatchFixedString);
    destination_->setCurrentIndex(at < 0 ? 0 : at);
    form->addRow("&Destino:", destination_);

    auto *pathRow = new QHBoxLayout;
    path_ = new QLineEdit(QString::fromStdString(start.path), this);
    path_->setObjectName("?Archivo");
    path_->setMaxLength(60);
    auto *browse = new QPushButton("...", this);
    browse->setObjectName("?Buscar");
    browse->setAutoDefault(false);
    pathRow->addWidget(path_, 1);
    pathRow->addWidget(browse);
    auto *pathLabel = new QLabel("&Archivo base:", this);
    pathLabel->setBuddy(path_);
    form->addRow(pathLabel, pathRow);

    // The system's printers, the last one chosen (while it is still there)
    // or else the default one selected.
    printer_ = new QComboBox(this);
    printer_->setObjectName("?Impresora");
    const std::vector<std::string> printers = report::PrintOutput::printerNames();
    for (const std::string &p : printers)
        printer_->addItem(QString::fromStdString(p));
    printer_->setPlaceholderText(QString::fromUtf8(kNoPrinter));
    int chosen = printer_->findText(QString::fromStdString(start.printer));
    if (chosen < 0)
        chosen = printer_->findText(QString::fromStdString(report::PrintOutput::defaultPrinterName()));
    printer_->setCurrentIndex(chosen < 0 && !printers.empty() ? 0 : chosen);
    form->addRow("&Impresora:", printer_);

    copies_ = new QSpinBox(this);
    copies_->setObjectName("?Copias");
    copies_->setRange(1, 99);
    copies_->setValue(std::max(1, start.copies));
    form->addRow("&Copias:", copies_);

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton("Aceptar", QDialogButtonBox::AcceptRole);
    ok->setObjectName("?OK");
    ok->setDefault(true);
    auto *cancel = buttons->addButton("Cancelar", QDialogButtonBox::RejectRole);
    cancel->setObjectName("?Cancel");
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(destination_, &QComboBox::currentIndexChanged, this, [this] { destinationChanged(); });
    connect(browse, &QPushButton::clicked, this, [this] {
        QString f = QFileDialog::getSaveFileName(this, "Archivo base", path_->text());
        if (!f.isEmpty())
            path_->setText(f);
    });
    destinationChanged();
    destination_->setFocus();
    setMinimumWidth(480);
}

void DeviceDialog::destinationChanged()
{
    std::string d = destination_->currentText().toStdString();
    path_->setEnabled(needsPath(d));
    printer_->setEnabled(d == "Impresora" || d == "Pantalla");
}

ui::DeviceChoice DeviceDialog::choice() const
{
    ui::DeviceChoice c;
    c.destination = destination_->currentText().toStdString();
    c.path = path_->text().trimmed().toStdString();
    // "Disco" writes the PDF at the path itself: a name without ".pdf" gets it.
    if (c.destination == "Disco" && !c.path.empty() &&
        QFileInfo(QString::fromStdString(c.path)).suffix().compare("pdf", Qt::CaseInsensitive) != 0)
        c.path += ".pdf";
    c.printer = printer_->currentText().toStdString();
    c.copies = copies_->value();
    return c;
}

std::string DeviceDialog::check(const ui::DeviceChoice &c)
{
    if (c.destination == "Impresora") {
        const std::vector<std::string> printers = report::PrintOutput::printerNames();
        if (printers.empty())
            return std::string(kNoPrinter) + " en el sistema: elija otra salida";
        if (c.printer.empty())
            return "Elija la impresora";
        if (std::find(printers.begin(), printers.end(), c.printer) == printers.end())
            return "No existe la impresora " + c.printer;
        return {};
    }
    if (!needsPath(c.destination))
        return {};
    if (c.path.empty())
        return "Indique el archivo base de la salida";
    if (c.path.size() > 60)
        return "El archivo base no puede pasar de 60 caracteres";
    QFileInfo fi(QString::fromStdString(c.path));
    if (!fi.absoluteDir().exists())
        return "No existe la carpeta " + fi.absolutePath().toStdString();
    return {};
}

void DeviceDialog::accept()
{
    std::string problem = check(choice());
    if (!problem.empty()) {
        QMessageBox::warning(this, "Dispositivo de Salida", QString::fromStdString(problem));
        if (destination_->currentText() == "Impresora")
            destination_->setFocus();
        else
            path_->setFocus();
        return;
    }
    QDialog::accept();
}

bool DeviceDialog::run(ui::DeviceChoice &c)
{
    DeviceDialog dialog(c, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    c = dialog.choice();
    return true;
}

} // namespace host::output
