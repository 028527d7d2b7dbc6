#pragma once
// The "Aceptar" / "Cancelar" row of the platform's and the host's dialogs.

class QDialog;
class QDialogButtonBox;

namespace ui {

// "&Aceptar" (?OK, the default button: Enter presses it) and "&Cancelar"
// (?Cancel), in a button box owned by `dialog`. Cancelar rejects the dialog;
// what Aceptar does is the caller's (connect QDialogButtonBox::accepted).
// Aceptar stands first on every desktop, as in the program's windows.
QDialogButtonBox *acceptCancelButtons(QDialog &dialog);

} // namespace ui
