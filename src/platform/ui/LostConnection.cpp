/*
 * Reopens a lost database line after an action and tells the user in one message what became of
 * that action. The same loss is kept quiet elsewhere by a test that reporters of single failures
 * can ask first.
 */
#include "platform/ui/LostConnection.h"

#include "platform/ui/Seams.h"

namespace ui {

bool toldByWindow(const Seams &seams, const db::Error &error)
{
    return seams.windowsTellLostConnection() && db::isConnectionLoss(error);
}

LineState mendLine(db::Connection &db, Seams &seams, const std::string &caption, const std::string &action,
                   bool reread)
{
    if (!db.lineLost())
        return LineState::Up;
    // Read before the reconnect, which starts the count again.
    const bool cut = db.transactionCut();
    const bool up = db.reconnect();
    std::string text = "Se perdió la conexión con la base de datos; ";
    text += up ? "reconectado" : "no se pudo reconectar (" + db.error().message + ")";
    text += action.empty() ? "|No se realizó la operación interrumpida" : "|No se realizó «" + action + "»";
    text += cut ? ": no se guardó nada de ella." : ".";
    // The lists are not read here; reread only adds the sentence, and it is left out while the
    // line is down.
    if (up && reread)
        text += "|Las listas de la ventana se leyeron de nuevo.";
    if (!up)
        text += "|Se intentará de nuevo con la próxima acción.";
    seams.message(text, caption, Icon::Exclamation, Ok);
    return up ? LineState::Reconnected : LineState::Down;
}

} // namespace ui
