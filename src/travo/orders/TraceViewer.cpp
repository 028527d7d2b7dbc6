/*
 * Shows a text file read-only in a modal dialog: view() builds the dialog, load() fills it, and it
 * appears only if the file could be opened.
 */
#include "travo/orders/TraceViewer.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace travo {

namespace {
constexpr qint64 kMaxBytes = 8 * 1024 * 1024;   // a longer trace shows its start
}

TraceViewer::TraceViewer(QWidget *parent, const std::filesystem::path &file)
    : QDialog(parent), file_(file), text_(new QPlainTextEdit(this))
{
    setWindowTitle(QString::fromUtf8("Traza de la Generacion de Ordenes de Compra"));
    setObjectName("TraceViewer");
    auto *layout = new QVBoxLayout(this);
    auto *name = new QLabel(QString::fromStdString(file.string()), this);
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(name);
    text_->setObjectName("?TRAZA");
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    layout->addWidget(text_, 1);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton("Cerrar", QDialogButtonBox::AcceptRole);
    close->setObjectName("?Close");
    // Enter presses this button; Esc needs no connection, since QDialog itself rejects on it.
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(900, 480);
}

bool TraceViewer::load()
{
    QFile f(QString::fromStdString(file_.string()));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // At most 8 * 1024 * 1024 = 8388608 bytes are read, so a huge trace cannot fill the memory. An
    // empty file gives an empty view and still counts as loaded.
    text_->setPlainText(QString::fromUtf8(f.read(kMaxBytes)));
    return true;
}

bool TraceViewer::view(QWidget *parent, const std::filesystem::path &file)
{
    // The dialog can live on the stack because exec() returns only once it is closed. Both results
    // are discarded: true means shown, not how it was closed.
    TraceViewer v(parent, file);
    if (!v.load())
        return false;
    v.text_->setFocus();
    v.exec();
    return true;
}

} // namespace travo
