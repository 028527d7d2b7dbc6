#include "platform/ui/DialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QApplication>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>

namespace ui {

namespace {

// The box orders its buttons as every window of the program does, the one
// that goes on before the one that leaves, whatever the desktop's own
// order (GNOME's puts Cancelar first). Only the box takes this style; its
// buttons keep the application's.
class ProgramButtonOrder : public QProxyStyle {
public:
    // Over a style of its own of the application's kind (a proxy owns its base).
    ProgramButtonOrder() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::WinLayout;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

QDialogButtonBox *acceptCancelButtons(QDialog &dialog)
{
    auto *buttons = new QDialogButtonBox(&dialog);
    auto *order = new ProgramButtonOrder;
    order->setParent(buttons);
    buttons->setStyle(order);
    QPushButton *ok = buttons->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("?OK");
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("?Cancel");
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

} // namespace ui
