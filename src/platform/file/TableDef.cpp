#include "platform/file/TableDef.h"

#include "platform/text/Text.h"

namespace file {

using text::sameName;

namespace {

// "CTZ:NRO_CTZ" / "CTZ.NRO_CTZ" -> "NRO_CTZ" when the prefix names this table.
std::string_view bareName(std::string_view name, std::string_view table)
{
    std::size_t sep = name.find_first_of(":.");
    if (sep == std::string_view::npos)
        return name;
    if (!sameName(name.substr(0, sep), table))
        return {};
    return name.substr(sep + 1);
}

} // namespace

int TableDef::column(std::string_view n) const
{
    std::string_view bare = bareName(n, name);
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (sameName(columns[i].name, bare))
            return int(i);
    return -1;
}

const KeyDef *TableDef::key(std::string_view n) const
{
    std::string_view bare = bareName(n, name);
    for (const KeyDef &k : keys)
        if (sameName(k.name, bare))
            return &k;
    // The C++ spelling "CTZ_CTZLLAVE0".
    if (n.size() > name.size() + 1 && n[name.size()] == '_' && sameName(n.substr(0, name.size()), name))
        return key(n.substr(name.size() + 1));
    return nullptr;
}

const KeyDef *TableDef::primaryKey() const
{
    for (const KeyDef &k : keys)
        if (k.primary)
            return &k;
    return nullptr;
}

} // namespace file
