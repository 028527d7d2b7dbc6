/*
 * Stores each value under its upper-cased name, so that writing and looking up agree whatever the
 * case, and leaves the layout of numbers and pictures to the text functions.
 */
#include "platform/report/Values.h"

#include "platform/text/Picture.h"

#include <cctype>

namespace report {

std::string Values::key(std::string_view name)
{
    std::string k(name);
    // Works byte by byte; the cast is needed because toupper is undefined for most negative char
    // values.
    for (char &c : k)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return k;
}

Values &Values::set(std::string_view name, std::string value)
{
    // Setting a name again replaces its value, and may change it from number to text.
    values_[key(name)] = std::move(value);
    return *this;
}

Values &Values::set(std::string_view name, double value)
{
    values_[key(name)] = value;
    return *this;
}

bool Values::has(std::string_view name) const { return values_.count(key(name)) != 0; }

const Values::Value *Values::find(std::string_view name) const
{
    auto it = values_.find(key(name));
    return it == values_.end() ? nullptr : &it->second;
}

std::string Values::text(std::string_view name) const
{
    const Value *v = find(name);
    if (!v)
        return {};
    if (auto *s = std::get_if<std::string>(v))
        return *s;
    return text::numberText(std::get<double>(*v));
}

std::string Values::formatted(std::string_view name, std::string_view picture) const
{
    const Value *v = find(name);
    if (!v)
        return {};
    // A text can still take a numeric picture: "1234.5" with @n10.2 gives "1,234.50" after two
    // blanks.
    if (auto *s = std::get_if<std::string>(v))
        return text::format(std::string_view(*s), picture);
    return text::format(std::get<double>(*v), picture);
}

void Values::merge(const Values &other)
{
    for (const auto &[k, v] : other.values_)
        values_[k] = v;
}

} // namespace report
