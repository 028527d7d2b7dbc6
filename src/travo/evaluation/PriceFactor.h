#pragma once
// The unit conversions of the evaluation, shared by every reader of
// offers and purchases: how a price stated in one unit becomes a price in
// another through the unit conversions (UNC) of the company and
// warehouse. The rule is written once here; where the units and factors
// come from (keyed reads, a catalogue read whole) is the caller's.

#include <optional>
#include <string>
#include <string_view>

namespace travo {

// What the rule needs to know of the catalogues.
class UnitCatalogue {
public:
    virtual ~UnitCatalogue() = default;
    // The unit of an article (ART); nullopt when the article is not there.
    virtual std::optional<std::string> articleUnit(std::string_view article) = 0;
    // Whether the unit is in the unit table (UNI).
    virtual bool unitExists(std::string_view unit) = 0;
    // The stored factor of the conversion from `from` to `to` (UNC); nullopt
    // when there is none.
    virtual std::optional<double> storedFactor(std::string_view from, std::string_view to) = 0;
};

// The factor a price in `to` is divided by to state it in `from`: 1 for
// the same unit (compared without trailing blanks), the stored factor of
// the conversion from `from` to `to`, nullopt when there is none or its
// factor is 0 (a division by zero: the price cannot be converted).
std::optional<double> conversionFactor(UnitCatalogue &units, std::string_view from, std::string_view to);

// The price factor of a last purchase: 1 unless the quotation's
// requisition type is "S", the article is there, the order line's unit is
// not the article's, the article's unit is in UNI and a conversion from it
// to the line's unit is stored with a factor other than 0; then that
// factor.
double lastPurchaseFactor(UnitCatalogue &units, std::string_view requisitionType, std::string_view article,
                          std::string_view lineUnit);

} // namespace travo
