#pragma once
// The program's modal message box over QMessageBox: '|' breaks lines, the
// buttons carry Spanish texts ("&Sí", "&No", "&Aceptar", "&Cancelar",
// "&Abortar", "&Reintentar", "&Ignorar").

#include "platform/ui/Seams.h"

#include <QString>

class QWidget;

namespace ui {

// "a|b" -> "a\nb".
QString messageText(const std::string &text);
Button showMessage(QWidget *parent, const std::string &text, const std::string &caption, Icon icon,
                   Buttons buttons, Button defaultButton);
// Spanish text of one button.
QString buttonText(Button b);

} // namespace ui
