/*
 * Decides whether a typed status selection is one the list commands accept, and words the refusal.
 */
#include "travo/batch/StatusOption.h"

#include "platform/text/CString.h"
#include "platform/text/Text.h"

namespace travo::batch {

bool knownStatusSelection(std::string_view s)
{
    const std::string u = text::upper(text::clipView(s));
    // "all1" and "3" pass; "6" and "12" do not.
    return u == "ALL" || u == "ALL1" || u.empty() || (u.size() == 1 && u[0] >= '1' && u[0] <= '5');
}

std::string unknownStatusText(const std::string &s)
{
    return "estado desconocido: \"" + s + "\" (use All, All1, un código de 1 a 5, o \"\" para las Generadas)";
}

} // namespace travo::batch
