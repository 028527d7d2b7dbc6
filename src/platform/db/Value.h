#pragma once
// A value passed to or read from the database.

#include <cstdint>
#include <string>
#include <variant>

namespace db {

struct Null {
    bool operator==(const Null &) const = default;
};

// Dates travel as day numbers (days from 28 December 1800, 0 = none); the
// drivers turn them into the engine's DATE form and back.
struct DayNumber {
    int32_t days = 0;
    bool operator==(const DayNumber &) const = default;
};

using Value = std::variant<Null, int64_t, double, std::string, DayNumber>;

} // namespace db
