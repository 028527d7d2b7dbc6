/*
 * Stacks a Markdown pane above a close button in a dialog; the child widgets are owned by the
 * dialog through their Qt parent.
 */
#include "platform/ui/HelpViewer.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace ui {

HelpViewer::HelpViewer(const QString &title, const QString &markdown, QWidget *parent) : QDialog(parent)
{
    setObjectName("HelpViewer");
    setWindowTitle(QStringLiteral("Ayuda - ") + title);
    auto *layout = new QVBoxLayout(this);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName("?Ayuda");
    browser_->setOpenExternalLinks(true);
    browser_->setMarkdown(markdown);
    // Stretch 1 gives the pane the extra height when the dialog grows.
    layout->addWidget(browser_, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *close = buttons->button(QDialogButtonBox::Close);
    close->setText(QStringLiteral("&Cerrar"));
    close->setObjectName("?Cerrar");
    close->setDefault(true);
    // The Close button has the reject role, so it ends the dialog the same way Esc does.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    browser_->setFocus();
    resize(640, 520);
}

} // namespace ui
