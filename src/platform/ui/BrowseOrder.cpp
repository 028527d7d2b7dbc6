/*
 * Translates between order texts such as "+T:A,-UPPER(T:B)" and sort orders holding column
 * numbers. Parsing resolves each comma-separated component against the table and gives up at the
 * first one that names no column, so a partial order is never returned. Writing goes the other
 * way, from numbers back to names.
 */
#include "platform/ui/BrowseOrder.h"

#include <algorithm>
#include <cctype>

namespace ui {

namespace {

std::string_view trim(std::string_view s)
{
    // The cast matters: isspace is undefined for negative char values, which accented letters can
    // have. The result is a view into the caller's text.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool plainName(std::string_view s)
{
    if (s.empty())
        return false;
    // Brackets, spaces, quotes and operators fail here, so an expression never reaches the column
    // lookup.
    return std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '.';
    });
}

} // namespace

SortOrder keyOrder(const file::KeyDef &key)
{
    return file::orderOf(key);
}

std::optional<SortOrder> parseOrderText(const file::TableDef &table, std::string_view text, std::string *error)
{
    SortOrder order;
    text = trim(text);
    // Blank text is a valid, empty order, not an error.
    if (text.empty())
        return order;
    std::size_t pos = 0;
    // The bound is inclusive so that a trailing comma still yields a last, empty component; after
    // the final component pos becomes size + 1 and ends the loop.
    while (pos <= text.size()) {
        std::size_t comma = text.find(',', pos);
        std::string_view comp = trim(text.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos));
        pos = comma == std::string_view::npos ? text.size() + 1 : comma + 1;

        // Kept with its sign and UPPER so that the error shows the component as it was written.
        std::string_view original = comp;
        SortPart part;
        if (!comp.empty() && (comp.front() == '+' || comp.front() == '-')) {
            part.ascending = comp.front() == '+';
            comp = trim(comp.substr(1));
        }
        if (startsWithNoCase(comp, "UPPER(") && comp.back() == ')') {
            part.upper = true;
            // Drops the 6 characters of "UPPER(" and the closing bracket: "UPPER(A:B)" has 10,
            // leaving 3. The match needs at least 7 characters, so the length cannot wrap below
            // zero.
            comp = trim(comp.substr(6, comp.size() - 7));
        }
        if (plainName(comp))
            part.column = table.column(comp);
        if (part.column < 0) {
            if (error)
                *error = std::string(original);
            return std::nullopt;
        }
        order.push_back(part);
    }
    return order;
}

std::string orderText(const file::TableDef &table, const SortOrder &order)
{
    std::string out;
    for (const SortPart &p : order) {
        if (!out.empty())
            out += ',';
        // The sign is written for ascending parts too, outside UPPER, where the parser looks for
        // it.
        out += p.ascending ? '+' : '-';
        std::string name = table.name + ":" + table.columns.at(p.column).name;
        out += p.upper ? "UPPER(" + name + ")" : name;
    }
    return out;
}

} // namespace ui
