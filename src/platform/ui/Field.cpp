/*
 * Reads and writes one typed storage location through db::Value. The constructors settle which
 * pointer the variant holds, and get(), set() and empty() branch on that pointer. The int32_t
 * storage serves several types, so there type_ decides the range and whether 0 means no date.
 * set() is const because it changes the storage referred to and not the Field.
 */
#include "platform/ui/Field.h"

#include "platform/date/Date.h"
#include "platform/file/Record.h"
#include "platform/text/CString.h"
#include "platform/text/Picture.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace ui {

namespace {

// Cuts towards zero and then limits: for 0 to 255, 300 gives 255, 7.9 gives 7 and -3 gives 0.
// Infinity and NaN give 0. The limits are checked before the cast because converting an
// out-of-range double to an integer is undefined in C++.
int64_t clampTo(double v, int64_t lo, int64_t hi)
{
    if (!std::isfinite(v))
        return 0;
    v = std::trunc(v);
    if (v < double(lo))
        return lo;
    if (v > double(hi))
        return hi;
    return int64_t(v);
}

// Text that does not parse as a number counts as 0, and so does Null, which is how set() clears a
// number.
double numberOf(const db::Value &v)
{
    if (auto *i = std::get_if<int64_t>(&v))
        return double(*i);
    if (auto *d = std::get_if<double>(&v))
        return *d;
    if (auto *dn = std::get_if<db::DayNumber>(&v))
        return dn->days;
    if (auto *s = std::get_if<std::string>(&v))
        return text::parseNumber(*s).value_or(0);
    return 0;
}

} // namespace

// The first pointer that is set decides the storage.
Field::Field(const file::FieldRef &ref) : type_(ref.type), width_(ref.width)
{
    if (ref.text)
        where_ = ref.text;
    else if (ref.real)
        where_ = ref.real;
    else if (ref.integer)
        where_ = ref.integer;
    else if (ref.byte)
        where_ = ref.byte;
    else
        throw std::logic_error("field reference without storage");
}

Field::Field(text::TextValue &value, int width) : type_(file::Type::CString), width_(width), where_(&value) {}

Field::Field(double &value) : type_(file::Type::Real), width_(0), where_(&value) {}

Field::Field(int32_t &value, file::Type type) : type_(type), width_(0), where_(&value) {}

Field::Field(uint8_t &value) : type_(file::Type::Byte), width_(0), where_(&value) {}

Field Field::of(file::Record &record, std::string_view name)
{
    return Field(record.field(name));
}

db::Value Field::get() const
{
    if (auto *t = std::get_if<text::TextValue *>(&where_))
        return (*t)->str();
    if (auto *r = std::get_if<double *>(&where_))
        return **r;
    if (auto *b = std::get_if<uint8_t *>(&where_))
        return int64_t(**b);
    int32_t i = *std::get<int32_t *>(where_);
    // Day 0 is the stored form of no date and goes out as Null; set() turns Null back into 0.
    if (type_ == file::Type::Date)
        return i ? db::Value(db::DayNumber{i}) : db::Value(db::Null{});
    return int64_t(i);
}

void Field::set(const db::Value &v) const
{
    if (auto *t = std::get_if<text::TextValue *>(&where_)) {
        // Stays empty for Null, so Null clears the text. Day 0 also gives an empty text.
        std::string s;
        if (auto *str = std::get_if<std::string>(&v))
            s = *str;
        else if (auto *i = std::get_if<int64_t>(&v))
            s = std::to_string(*i);
        else if (auto *d = std::get_if<double>(&v))
            s = text::numberText(*d);
        else if (auto *dn = std::get_if<db::DayNumber>(&v))
            s = dn->days ? date::toIso(dn->days) : std::string();
        // A width of 0 means no limit, so the text is passed with its own length.
        if (width_ > 0)
            (*t)->assignCut(s, std::size_t(width_));
        else
            (*t)->assignCut(s, s.size());
        return;
    }
    double n = numberOf(v);
    if (auto *r = std::get_if<double *>(&where_)) {
        **r = n;
    } else if (auto *b = std::get_if<uint8_t *>(&where_)) {
        **b = uint8_t(clampTo(n, 0, 255));
    } else {
        // Short, Date and Long share this storage, so the limits of the type are applied here:
        // 40000 in a Short becomes 32767, and a negative Date becomes 0, no date.
        int32_t &i = *std::get<int32_t *>(where_);
        if (type_ == file::Type::Short)
            i = int32_t(clampTo(n, -32768, 32767));
        else if (type_ == file::Type::Date)
            i = int32_t(clampTo(n, 0, std::numeric_limits<int32_t>::max()));
        else
            i = int32_t(clampTo(n, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }
}

bool Field::empty() const
{
    if (auto *t = std::get_if<text::TextValue *>(&where_))
        return (*t)->empty();
    if (auto *r = std::get_if<double *>(&where_))
        return **r == 0;
    if (auto *b = std::get_if<uint8_t *>(&where_))
        return **b == 0;
    return *std::get<int32_t *>(where_) == 0;
}

} // namespace ui
