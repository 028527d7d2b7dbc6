/*
 * Resolves column and key names, and composes a table's SQL together with the parameter lists that
 * fill it. finish() builds the texts from the columns and keys; insertValues(), updateValues() and
 * keyValues() later take values from a record in the order of the question marks, so both sides
 * must change together. Columns or keys altered after finish() leave the statements stale until it
 * runs again.
 */
#include "platform/file/TableDef.h"

#include "platform/file/Record.h"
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
    // A prefix naming another table yields an empty name, so the lookup misses instead of finding
    // a column of the same name here.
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

// The returned pointer refers into keys and is invalid once that vector reallocates.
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

void TableDef::finish()
{
    columnList_.clear();
    std::string marks;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        columnList_ += (i ? ", " : "") + columns[i].name;
        marks += i ? ", ?" : "?";
    }
    insertSql_ = "INSERT INTO " + name + " (" + columnList_ + ") VALUES (" + marks + ")";
    updateSql_.clear();
    selectByKeySql_.clear();
    deleteSql_.clear();
    // Without a primary key the three keyed statements stay empty; the insert is already built.
    const KeyDef *pk = primaryKey();
    if (!pk)
        return;
    std::string match = " WHERE ";
    for (std::size_t i = 0; i < pk->parts.size(); ++i)
        match += (i ? " AND " : "") + columns[pk->parts[i].column].name + " = ?";
    selectByKeySql_ = "SELECT " + columnList_ + " FROM " + name + match;
    deleteSql_ = "DELETE FROM " + name + match;
    std::string set;
    // Columns A, B, C with key A give "SET B = ?, C = ?" followed by " WHERE A = ?".
    for (std::size_t i = 0; i < columns.size(); ++i) {
        bool inKey = false;
        for (const KeyPart &p : pk->parts)
            inKey = inKey || p.column == int(i);
        if (!inKey)
            set += (set.empty() ? "" : ", ") + columns[i].name + " = ?";
    }
    if (!set.empty())
        updateSql_ = "UPDATE " + name + " SET " + set + match;
}

std::vector<db::Value> TableDef::insertValues(const Record &r) const
{
    std::vector<db::Value> v;
    v.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i)
        v.push_back(r.get(int(i)));
    return v;
}

std::vector<db::Value> TableDef::keyValues(const Record &r) const
{
    std::vector<db::Value> v;
    if (const KeyDef *pk = primaryKey())
        for (const KeyPart &p : pk->parts)
            v.push_back(r.get(p.column));
    return v;
}

std::vector<db::Value> TableDef::updateValues(const Record &r) const
{
    std::vector<db::Value> v;
    const KeyDef *pk = primaryKey();
    if (!pk)
        return v;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        bool inKey = false;
        for (const KeyPart &p : pk->parts)
            inKey = inKey || p.column == int(i);
        if (!inKey)
            v.push_back(r.get(int(i)));
    }
    // Key values come last because the WHERE clause follows SET. They are in key-part order, which
    // may differ from column order.
    std::vector<db::Value> key = keyValues(r);
    v.insert(v.end(), key.begin(), key.end());
    return v;
}

} // namespace file
