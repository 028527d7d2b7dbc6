/*
 * Renders texts, dates and numbers as literals for SQL statements that are put together as
 * strings. Overload resolution picks the rendering, and the session form only looks up the engine
 * for the text form. Dates travel as day numbers, which sqlDateDayNumber gets from text after a
 * strict check of its shape.
 */
#include "host/sql/SqlLibrary.h"

#include "host/session/Session.h"
#include "platform/date/Date.h"

#include <charconv>
#include <cmath>

namespace host {

namespace {

bool digits(std::string_view s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return !s.empty();
}

// Callers check with digits() first, so the two or four digits parse and fit.
int number(std::string_view s)
{
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

} // namespace

int32_t sqlDateDayNumber(std::string_view t)
{
    // Exactly the @d6. form: two-digit day and month, four-digit year.
    if (t.size() != 10 || t[2] != '.' || t[5] != '.')
        return 0;
    std::string_view d = t.substr(0, 2), m = t.substr(3, 2), y = t.substr(6, 4);
    if (!digits(d) || !digits(m) || !digits(y))
        return 0;
    return date::fromYmd(number(y), number(m), number(d));
}

std::string FNSQLFMT(db::Engine engine, db::DayNumber date)
{
    if (date.days <= 0)
        return "NULL";
    const std::string iso = date::toIso(date.days);
    return engine == db::Engine::Postgres ? "DATE '" + iso + "'" : "'" + iso + "'";
}

std::string FNSQLFMT(db::Engine, std::string_view value)
{
    std::string out;
    out.reserve(value.size() + 2);
    out += '\'';
    for (char c : value) {
        if (c == '\0')
            continue;   // would cut the statement text short
        // O'Neil becomes 'O''Neil', so the quote does not end the literal early.
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

std::string FNSQLFMT(Session &session, std::string_view value)
{
    return FNSQLFMT(session.db().engine(), value);
}

std::string FNSQLFMT(int64_t value)
{
    return std::to_string(value);
}

std::string FNSQLFMT(double value)
{
    // Infinity and NaN have no plain numeric literal.
    if (!std::isfinite(value))
        return "0";
    char buf[64];
    // to_chars ignores the locale, so the decimal sign stays a point, and it writes no terminator,
    // hence the end pointer.
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    return std::string(buf, end);
}

int32_t ODRIVERPEGAR(std::string_view)
{
    return 0;
}

} // namespace host
