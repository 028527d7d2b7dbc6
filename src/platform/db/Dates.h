#pragma once
// Day numbers <-> ISO dates as the engines keep them.
//
// Day d is 28 December 1800 plus d days (1 January 1801 is day 4); 0 is
// "no date" and travels as NULL.

#include <cstdint>
#include <string>
#include <string_view>

namespace db {

// "YYYY-MM-DD" (anything after the tenth character, such as a time part, is
// ignored); 0 for an empty, malformed or impossible date or one outside
// 1 January 1801 .. 31 December 9999.
int32_t dayFromIso(std::string_view iso);
// "YYYY-MM-DD"; empty for 0 or a day outside the range above.
std::string isoFromDay(int32_t day);

} // namespace db
