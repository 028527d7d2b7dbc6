#pragma once
// The three texts built from the criteria queue: the view filter (with its
// order text) handed to reports and format procedures, the SQL conditions
// of the order generation, and the SQL conditions with the upper bound
// first of the quotation request report. Only rows with a priority above 0
// take part, in queue order.
//
// QCL:CAMPO is written into the texts as a column reference, so it is
// checked first: checkCriteriaColumns refuses anything that is not a column
// of one of the given tables.

#include "travo/criteria/CriteriaQueue.h"

#include "platform/db/Connection.h"
#include "platform/text/CString.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace file { class TableDef; }

namespace travo {

using CriteriaText = text::CString<10040>;

// Null when every used row names a column of one of `tables` as TABLE.COLUMN
// (or TABLE:COLUMN when `colonAllowed`, the form of the view filter),
// case-insensitive; otherwise the message for the user.
std::optional<std::string> checkCriteriaColumns(const CriteriaQueue &queue,
                                                const std::vector<const file::TableDef *> &tables,
                                                bool colonAllowed = false);
// The text shown when a column is refused.
std::string unknownColumnMessage(std::string_view column);

// View filter: `filter` and `order` hold the caller's fixed starts. Each used
// row appends ",CAMPO" to the order and
// " And CAMPO >= 'DESDE' AND CAMPO <= 'HASTA'" to the filter; the filter is
// then closed with ")".
void appendViewFilter(const CriteriaQueue &queue, CriteriaText &filter, CriteriaText &order);
// A text literal of the filter syntax: between single quotes, quotes doubled.
std::string filterLiteral(std::string_view value);

// SQL conditions of the order generation:
// " AND UPPER(CAMPO) >= lit(DESDE) AND UPPER(CAMPO)<= lit(HASTA)" per used row,
// literals through FNSQLFMT for `engine`. A bound of a DATE column of one
// of `tables` written dd.mm.yyyy is a date value and becomes a date
// literal; every other bound is a quoted text.
std::string appendSqlConditions(db::Engine engine, std::string_view sql, const CriteriaQueue &queue,
                                const std::vector<const file::TableDef *> &tables = {});
// SQL conditions of the quotation request report, upper bound first, the
// column as given: " AND CAMPO <= lit(HASTA) AND CAMPO >= lit(DESDE)".
std::string appendSqlConditionsUpperFirst(db::Engine engine, std::string_view where, const CriteriaQueue &queue,
                                          const std::vector<const file::TableDef *> &tables = {});
// The literal of one bound of the column `campo` (TABLE.COLUMN).
std::string criterionLiteral(db::Engine engine, std::string_view campo, std::string_view value,
                             const std::vector<const file::TableDef *> &tables);

} // namespace travo
