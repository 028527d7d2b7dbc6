/*
 * Turns ISO date text into day numbers and back, leaving the calendar itself to platform/date.
 */
#include "platform/db/Dates.h"

#include "platform/date/Date.h"

namespace db {

int32_t dayFromIso(std::string_view iso)
{
    if (iso.size() < 10)
        return 0;
    return date::fromIso(iso.substr(0, 10)).value_or(date::kNoDate);
}

std::string isoFromDay(int32_t day) { return date::toIso(day); }

} // namespace db
