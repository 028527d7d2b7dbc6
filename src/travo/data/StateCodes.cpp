/*
 * Brings codes to one form before comparing them or choosing their display text.
 */
#include "travo/data/StateCodes.h"

#include "platform/text/CString.h"
#include "platform/text/Text.h"

namespace travo {

std::string normalizeCode(std::string_view code)
{
    return text::upper(text::clipView(code));
}

int compareCodes(std::string_view a, std::string_view b)
{
    int c = normalizeCode(a).compare(normalizeCode(b));
    // Reduces the result to its sign: blank against "1" gives -1.
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::string_view quotationStatusText(std::string_view code)
{
    const std::string c = normalizeCode(code);
    if (c.empty()) return "Generada";
    if (c == status::Impresa) return "Impresa";
    if (c == status::Respuesta) return "Respuesta";
    if (c == status::Evaluada) return "Evaluada";
    if (c == status::Adjudicada) return "Adjudicada";
    if (c == status::ConOrden) return "Con Orden";
    // Catches every unlisted code, such as "9"; blank was already taken as "Generada".
    return "Recibida";
}

} // namespace travo
