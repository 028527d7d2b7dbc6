/*
 * Decides by which factor a price is divided when units differ: conversionFactor() answers nullopt
 * for a missing or zero factor, and lastPurchaseFactor() turns that into 1.
 */
#include "travo/evaluation/PriceFactor.h"

#include "platform/text/CString.h"
#include "platform/text/Text.h"

namespace travo {

std::optional<double> conversionFactor(UnitCatalogue &units, std::string_view from, std::string_view to)
{
    if (text::clipView(from) == text::clipView(to))
        return 1.0;
    // Only this direction is looked up; a stored reverse conversion is not inverted. With 12
    // stored, a price of 24 in `to` becomes 2 in `from`.
    std::optional<double> factor = units.storedFactor(text::clipView(from), text::clipView(to));
    if (!factor || *factor == 0)
        return std::nullopt;
    return factor;
}

double lastPurchaseFactor(UnitCatalogue &units, std::string_view requisitionType, std::string_view article,
                          std::string_view lineUnit)
{
    if (!text::sameCode(requisitionType, "S"))
        return 1.0;
    const std::optional<std::string> unit = units.articleUnit(article);
    if (!unit || text::clipView(lineUnit) == text::clipView(*unit))
        return 1.0;
    if (!units.unitExists(*unit))
        return 1.0;
    // A stored factor of 0 would divide by zero: the price stays as bought.
    return conversionFactor(units, *unit, lineUnit).value_or(1.0);
}

} // namespace travo
