#pragma once
// Small text helpers shared by the drivers.

#include <string>
#include <string_view>

namespace db {

// '?' placeholders numbered $1, $2, ... for PostgreSQL; a '?' inside a
// '...' literal, a "..." identifier or a comment is left alone. *count
// receives the number of placeholders.
std::string numberPlaceholders(std::string_view sql, int *count = nullptr);

// Shortest text that reads back as the same double, without a ".0" for
// whole numbers ("5", "0.1", "1e+20").
std::string formatReal(double v);

// A five-character SQLSTATE read as a base-36 number ("23505" -> 3505685),
// so every distinct state gives a distinct non-zero code; 0 for "00000" or
// an empty state.
int foldSqlState(std::string_view state);

} // namespace db
