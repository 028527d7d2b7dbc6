#pragma once
// A lost database connection in the windows: told once, by the window the
// user acts in, after the action the loss cut (WindowManager). The reports
// of each failure along the way (the error manager, the stop message, a
// list's read) stay quiet for it, so that one loss is one message.

#include "platform/db/Connection.h"

#include <string>

namespace ui {

class Seams;

// Whether a failure is a lost connection that the window tells: its
// reporter then shows nothing. Only where the seams' windows tell it (not
// the batch's, whose failures are their own message).
bool toldByWindow(const Seams &seams, const db::Error &error);

enum class LineState { Up, Reconnected, Down };

// After an action over `db`: when its line was lost, opens it again, once,
// and tells the user "Se perdió la conexión con la base de datos;
// reconectado" (or that it could not, with the reason), that the action
// (`action`: a button's text; empty for a move in a list) was not done, and
// that nothing of it was stored when it had a transaction open. `reread`
// adds that the window's lists were read again. Up: nothing was lost.
LineState mendLine(db::Connection &db, Seams &seams, const std::string &caption, const std::string &action,
                   bool reread);

} // namespace ui
