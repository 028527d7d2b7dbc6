/*
 * Moves values between the typed members of a record buffer and db::Value or text, one column at a
 * time. Access goes through field(), which checks the column number and asks the column's accessor
 * for a pointer into the buffer; the getters and setters then switch on the field's type. Text
 * input takes the route through setText whatever the field type, and numbers for non-text fields
 * end in setNumber. Numbers out of range are clamped, and text that holds no number becomes 0
 * instead of an error.
 */
#include "platform/file/Record.h"

#include "platform/date/Date.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace file {

namespace {


bool parseIsoDate(std::string_view s, int32_t &day)
{
    std::optional<int32_t> d = date::fromIso(s);
    if (!d)
        return false;
    day = *d;
    return true;
}

double parseReal(std::string_view s)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both go first. It stops
    // at the first character that doesn't fit: "12 kg" gives 12.
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // "1e999" is out of range and "inf" parses but isn't finite; both give 0.
    if (r.ec != std::errc() || !std::isfinite(v))
        return 0;
    return v;
}

int32_t toInt32(double v)
{
    if (!std::isfinite(v))
        return 0;
    // Truncates toward zero before clamping, so -2.9 gives -2. The limits come before the cast
    // because converting a double outside the int32_t range is undefined.
    v = std::trunc(v);
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

uint8_t toByte(double v)
{
    if (!std::isfinite(v) || v <= 0)
        return 0;
    return v >= 255 ? 255 : uint8_t(v);
}

std::string realText(double v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

void setNumber(const FieldRef &f, double v)
{
    switch (f.type) {
    case Type::Real: *f.real = v; break;
    case Type::Byte: *f.byte = toByte(v); break;
    case Type::Short: {
        // A Short lives in an int32_t, so its 16-bit range is kept by hand: 40000 is stored as
        // 32767.
        int32_t i = toInt32(v);
        *f.integer = i < -32768 ? -32768 : i > 32767 ? 32767 : i;
        break;
    }
    default: *f.integer = toInt32(v); break;
    }
}

} // namespace

FieldRef Record::field(int col) const
{
    const TableDef &t = def();
    if (col < 0 || col >= int(t.columns.size()))
        throw std::out_of_range("column " + std::to_string(col) + " of " + t.name);
    // Accessors take a mutable Record, so even a const one yields writable pointers; get() and
    // text() only read through them.
    return t.columns[col].access(const_cast<Record &>(*this));
}

FieldRef Record::field(std::string_view name) const
{
    int col = def().column(name);
    if (col < 0)
        throw std::logic_error("unknown field " + std::string(name) + " of " + def().name);
    return field(col);
}

db::Value Record::get(int col) const
{
    FieldRef f = field(col);
    switch (f.type) {
    case Type::CString:
    case Type::String: return f.text->clipped();
    case Type::Real: return *f.real;
    case Type::Byte: return int64_t(*f.byte);
    case Type::Date:
        if (*f.integer == 0)
            return db::Null{};
        return db::DayNumber{*f.integer};
    default: return int64_t(*f.integer);
    }
}

void Record::set(int col, const db::Value &v)
{
    FieldRef f = field(col);
    // Strings are parsed for the target field, so "12.5" can fill a Real and an ISO date a Date.
    if (std::holds_alternative<std::string>(v)) {
        setText(col, std::get<std::string>(v));
        return;
    }
    if (f.type == Type::CString || f.type == Type::String) {
        if (std::holds_alternative<db::Null>(v))
            f.text->clear();
        else if (auto *i = std::get_if<int64_t>(&v))
            f.text->assignCut(std::to_string(*i), std::size_t(f.width));
        else if (auto *d = std::get_if<double>(&v))
            f.text->assignCut(realText(*d), std::size_t(f.width));
        else if (auto *dn = std::get_if<db::DayNumber>(&v))
            f.text->assignCut(dn->days ? date::toIso(dn->days) : std::string(), std::size_t(f.width));
        return;
    }
    // Null matches none of the cases below and leaves n at 0, which clears the number or date.
    double n = 0;
    if (auto *i = std::get_if<int64_t>(&v))
        n = double(*i);
    else if (auto *d = std::get_if<double>(&v))
        n = *d;
    else if (auto *dn = std::get_if<db::DayNumber>(&v))
        n = dn->days;
    if (f.type == Type::Date && n < 0)
        n = 0;
    setNumber(f, n);
}

std::string Record::text(int col) const
{
    FieldRef f = field(col);
    switch (f.type) {
    case Type::CString:
    case Type::String: return f.text->clipped();
    case Type::Real: return realText(*f.real);
    case Type::Byte: return std::to_string(*f.byte);
    default: return std::to_string(*f.integer);
    }
}

void Record::setText(int col, std::string_view s)
{
    FieldRef f = field(col);
    switch (f.type) {
    case Type::CString:
    case Type::String:
        f.text->assignCut(text::clipView(s), std::size_t(f.width));
        return;
    case Type::Date: {
        // The order matters: read as a plain number, "2024-01-31" would give day 2024 and
        // "31.01.2024" day 31. Text that neither date form accepts falls through to the number,
        // with negatives raised to 0, no date.
        int32_t day = 0;
        if (parseIsoDate(s, day))
            *f.integer = day;
        else if (std::optional<int32_t> d = s.find_first_of("./") != std::string_view::npos ? date::parseDmy(s) : std::nullopt)
            *f.integer = *d;
        else
            *f.integer = std::max(0, toInt32(parseReal(s)));
        return;
    }
    default:
        setNumber(f, parseReal(s));
    }
}

void Record::clear()
{
    const TableDef &t = def();
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        clearField(field(int(i)));
}

} // namespace file
