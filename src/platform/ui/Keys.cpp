/*
 * Maps Qt key presses to the int codes of alert keys and back, one byte for the key and higher
 * bits for the modifiers. The two directions mirror each other, so a branch added to one needs its
 * twin in the other. Two further helpers work on the Qt event directly, without the codes.
 */
#include "platform/ui/Keys.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>

namespace ui::Key {

int fromQt(int qtKey, Qt::KeyboardModifiers mods)
{
    int code = 0;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        code = F1 + (qtKey - Qt::Key_F1);
    else if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        code = qtKey;
    else if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter)
        code = Enter;
    else if (qtKey == Qt::Key_Escape)
        code = Esc;
    else if (qtKey == Qt::Key_Insert)
        code = Insert;
    else if (qtKey == Qt::Key_Delete)
        code = Delete;
    // Tested before the modifiers go in: otherwise Shift+Tab would come out as a bare 0x100
    // instead of 0.
    if (code == 0)
        return 0;
    if (mods & Qt::ShiftModifier)
        code |= Shift;
    if (mods & Qt::ControlModifier)
        code |= Ctrl;
    if (mods & Qt::AltModifier)
        code |= Alt;
    return code;
}

int fromEvent(const QKeyEvent &e)
{
    return fromQt(e.key(), e.modifiers());
}

QKeySequence toSequence(int code)
{
    // Modifier bits start at 0x100, so the low byte is the key alone: 1146 is 0x47A, which splits
    // into 0x7A (F11) and 0x400 (Alt).
    int base = code & 0xFF;
    int qtKey = 0;
    if (base >= F1 && base <= F12)
        qtKey = Qt::Key_F1 + (base - F1);
    else if ((base >= 'A' && base <= 'Z') || (base >= '0' && base <= '9'))
        qtKey = base;
    else if (base == Enter)
        qtKey = Qt::Key_Return;
    else if (base == Esc)
        qtKey = Qt::Key_Escape;
    else if (base == Insert)
        qtKey = Qt::Key_Insert;
    else if (base == Delete)
        qtKey = Qt::Key_Delete;
    if (qtKey == 0)
        return {};
    Qt::KeyboardModifiers mods;
    if (code & Shift)
        mods |= Qt::ShiftModifier;
    if (code & Ctrl)
        mods |= Qt::ControlModifier;
    if (code & Alt)
        mods |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(mods, Qt::Key(qtKey)));
}

bool opensLookup(const QKeyEvent &e)
{
    // The keypad flag is dropped because it says where the key sits, not that a modifier is held;
    // macOS sets it on arrow keys too.
    const Qt::KeyboardModifiers mods = e.modifiers() & ~Qt::KeypadModifier;
    return (e.key() == Qt::Key_F4 && mods == Qt::NoModifier) || (e.key() == Qt::Key_Down && mods == Qt::AltModifier);
}

bool toListEnd(QAbstractItemView &list, const QKeyEvent &e)
{
    const Qt::KeyboardModifiers mods = e.modifiers() & ~Qt::KeypadModifier;
    if ((e.key() != Qt::Key_Home && e.key() != Qt::Key_End) || mods != Qt::NoModifier)
        return false;
    // The copy carries Ctrl, so if the list hands it back to this function the modifier test fails
    // and it is not sent again.
    QKeyEvent again(QEvent::KeyPress, e.key(), Qt::ControlModifier | (e.modifiers() & Qt::KeypadModifier));
    QCoreApplication::sendEvent(&list, &again);
    return true;
}

} // namespace ui::Key
