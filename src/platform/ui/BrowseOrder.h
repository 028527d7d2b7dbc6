#pragma once
// Sort orders of a browse: parts over the columns of one table.
//
// Order texts are lists of components separated by ',': an optional '+' or
// '-' (ascending by default), then a column of the browse's table ("CTZ:NRO_CTZ",
// "CTZ.NRO_CTZ" or "NRO_CTZ"), optionally inside "UPPER(" ... ")".
// A component naming anything else is refused, so nothing but known column
// names ever reaches an ORDER BY.

#include "platform/file/TableDef.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct SortPart {
    int column = -1;         // index in the table's columns
    bool ascending = true;
    bool upper = false;      // compared through UPPER(...)
    bool operator==(const SortPart &) const = default;
};

using SortOrder = std::vector<SortPart>;

// The parts of a key, in key order.
SortOrder keyOrder(const file::KeyDef &key);

// nullopt, with the refused component in *error, when a component is not
// a column of the table or is malformed. An empty text gives an empty order.
std::optional<SortOrder> parseOrderText(const file::TableDef &table, std::string_view text,
                                        std::string *error = nullptr);

// The order as text ("+UPPER(CTZ:NRO_CTZ),-CTZ:F_EMISION").
std::string orderText(const file::TableDef &table, const SortOrder &order);

// The order with the parts of the table's primary key (or first unique key)
// appended unless already present, so that every row has a distinct position.
SortOrder withTieBreakers(const file::TableDef &table, SortOrder order);

} // namespace ui
