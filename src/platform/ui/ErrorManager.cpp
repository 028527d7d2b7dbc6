/*
 * Records each file error under the current procedure name, then tells the user through the seams'
 * message window, or writes to standard error when there are no seams.
 */
#include "platform/ui/ErrorManager.h"

#include "platform/ui/LostConnection.h"
#include "platform/ui/Seams.h"

#include <iostream>

namespace ui {

void ErrorManager::fileError(const std::string &table, const std::string &operation, const db::Error &error)
{
    last_ = {table, operation, procedure_, error};
    ++count_;
    // Comes after the recording, so a lost connection told by the window still counts.
    if (seams_ && toldByWindow(*seams_, error))
        return;
    std::string text = "Error en " + operation + " de " + table + ": " + error.message;
    if (error.code != 0)
        text += " (" + (error.sqlState.empty() ? std::to_string(error.code) : error.sqlState) + ")";
    if (seams_)
        seams_->message(text, procedure_.empty() ? std::string("Error") : procedure_, Icon::Hand, Ok);
    else
        std::cerr << (procedure_.empty() ? std::string() : procedure_ + ": ") << text << '\n';
}

} // namespace ui
