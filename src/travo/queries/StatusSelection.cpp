/*
 * Sorts a selector into one of three kinds once, at construction, so passes() only switches on the
 * stored kind; a selector that is neither "All" nor "All1" is compared for equality.
 */
#include "travo/queries/StatusSelection.h"

#include "platform/text/Text.h"
#include "travo/data/StateCodes.h"

namespace travo {

StatusSelection::StatusSelection(std::string_view selector) : selector_(text::clip(selector))
{
    if (text::sameCode(selector_, "All"))
        kind_ = Kind::All;
    else if (text::sameCode(selector_, "All1"))
        kind_ = Kind::All1;
}

bool StatusSelection::passes(std::string_view code) const
{
    switch (kind_) {
    case Kind::All:
        return true;
    case Kind::All1:
        return codeAbove(code, "1");
    case Kind::Equal:
        break;
    }
    return codeEquals(code, selector_);
}

} // namespace travo
