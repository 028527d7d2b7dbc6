/*
 * Builds a modal QMessageBox from a mask of buttons, runs it and maps the clicked button back to
 * its mask value.
 */
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

QString messageText(const std::string &text)
{
    QString s = QString::fromStdString(text);
    s.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return s;
}

QString buttonText(Button b)
{
    switch (b) {
    case Ok: return QStringLiteral("&Aceptar");
    case Yes: return QStringLiteral("&Sí");
    case No: return QStringLiteral("&No");
    case Cancel: return QStringLiteral("&Cancelar");
    case Abort: return QStringLiteral("A&bortar");
    case Retry: return QStringLiteral("&Reintentar");
    case Ignore: return QStringLiteral("&Ignorar");
    default: return {};
    }
}

Button showMessage(QWidget *parent, const std::string &text, const std::string &caption, Icon icon,
                   Buttons buttons, Button defaultButton)
{
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(messageText(text));
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Hand: box.setIcon(QMessageBox::Critical); break;
    }
    // An empty mask becomes Ok, so that there is a button to leave the box with.
    if (buttons == NoButton)
        buttons = Ok;
    // The order here, not the bit values, decides which button counts as first: Yes | No gives
    // Yes, Retry | Cancel gives Retry.
    static const Button order[] = {Ok, Yes, No, Abort, Retry, Ignore, Cancel};
    Button first = NoButton;
    QAbstractButton *escape = nullptr;
    std::vector<std::pair<QAbstractButton *, Button>> made;
    for (Button b : order) {
        if (!(buttons & b))
            continue;
        QMessageBox::ButtonRole role = (b == Cancel || b == No || b == Abort) ? QMessageBox::RejectRole
                                                                                : QMessageBox::AcceptRole;
        QAbstractButton *pb = box.addButton(buttonText(b), role);
        made.emplace_back(pb, b);
        if (first == NoButton)
            first = b;
        // Esc and the title-bar close press this button. Cancel replaces a No found earlier,
        // because it comes last in the order; with neither of them the first button made is used.
        if (b == Cancel || (!escape && b == No))
            escape = pb;
        if (b == defaultButton)
            box.setDefaultButton(qobject_cast<QPushButton *>(pb));
    }
    if (defaultButton == NoButton && !made.empty())
        box.setDefaultButton(qobject_cast<QPushButton *>(made.front().first));
    box.setEscapeButton(escape ? escape : made.front().first);
    box.exec();
    // Closing by Esc counts as a click on the escape button, so it is found in the loop below like
    // a real click.
    QAbstractButton *clicked = box.clickedButton();
    for (auto &[pb, b] : made)
        if (pb == clicked)
            return b;
    // Reached when the box ended without one of its buttons, for example because its loop was
    // ended from outside.
    return defaultButton != NoButton ? defaultButton : first;
}

} // namespace ui
