#pragma once
// Sort orders of a browse: parts over the columns of one table.
//
// Order texts are lists of components separated by ',': an optional '+' or
// '-' (ascending by default), then a column of the browse's table ("CTZ:NRO_CTZ",
// "CTZ.NRO_CTZ" or "NRO_CTZ"), optionally inside "UPPER(" ... ")".
// A component naming anything else is refused, so nothing but known column
// names ever reaches an ORDER BY.

#include "platform/file/TableDef.h"
#include "platform/file/View.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// A part of an order is the view's: a column, its direction, UPPER() or not.
using SortPart = file::OrderPart;
using SortOrder = file::ViewOrder;

// The parts of a key, in key order.
SortOrder keyOrder(const file::KeyDef &key);

// nullopt, with the refused component in *error, when a component is not
// a column of the table or is malformed. An empty text gives an empty order.
std::optional<SortOrder> parseOrderText(const file::TableDef &table, std::string_view text,
                                        std::string *error = nullptr);

// The order as text ("+UPPER(CTZ:NRO_CTZ),-CTZ:F_EMISION").
std::string orderText(const file::TableDef &table, const SortOrder &order);

} // namespace ui
