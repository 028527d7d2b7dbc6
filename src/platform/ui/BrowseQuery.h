#pragma once
// Keyset paging over one table: reads rows in a sort order starting after
// (or before) a given row, a page at a time, without counting or skipping
// through the rows in front.
//
//   SELECT <all columns> FROM T WHERE <ranges> [AND <filter>] [AND <after row>]
//   ORDER BY <order> LIMIT n
//
// The order always ends with the table's unique key, so "after row r" is
// exact. Columns fixed by an equality range are left out of the order (they
// are constant). Dates order with no-date first when ascending; text and
// number columns are expected never to be NULL.

#include "platform/db/Connection.h"
#include "platform/file/TableDef.h"
#include "platform/ui/BrowseOrder.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

using RowValues = std::vector<db::Value>;   // one value per table column

class BrowseQuery {
public:
    BrowseQuery(db::Connection &db, const file::TableDef &table);

    // The order as chosen; the effective order adds the tie-breakers and
    // drops range-fixed columns.
    void setOrder(const SortOrder &order);
    const SortOrder &effectiveOrder() const { return effective_; }

    struct Range {
        int column;
        db::Value value;
    };
    void setRanges(std::vector<Range> ranges);
    // Extra condition written by the program (never user text); '?' bound to params.
    void setFilter(std::string sql, std::vector<db::Value> params = {});
    // The columns the pages select (one flag per table column; empty = all).
    // The others come back as a cleared buffer holds them (empty text, zero,
    // no date).
    void setColumns(std::vector<bool> read);
    bool allColumns() const { return cursorColumn_.empty(); }

    enum class Direction { Forward, Backward };
    enum class Anchor {
        None,        // from the first row (Forward) or the last row (Backward)
        After,       // rows strictly after the anchor in the direction of travel
        AtOrAfter,   // the anchor's own position included
    };
    // Reads up to `limit` rows in the direction of travel (Backward yields the
    // rows nearest the anchor first). `prefix` limits the anchor comparison to
    // the first n parts of the effective order (a locator); -1 = all parts.
    // False (with error()) when the database rejected the statement.
    bool read(Direction dir, Anchor anchor, const RowValues *anchorRow, int limit, std::vector<RowValues> &out,
              int prefix = -1);

    const db::Error &error() const { return error_; }
    const std::string &lastSql() const { return lastSql_; }
    const file::TableDef &table() const { return table_; }

    // Row values as the query reads them, from a cursor positioned on a row.
    RowValues rowFrom(const db::Cursor &c) const;
    // The key the pages end with (primary or first unique key); null when none.
    const file::KeyDef *uniqueKey() const { return unique_; }
    // Every column of the row with the same unique key as `row`, read again.
    // False with `error` unset when there is none, set when the database
    // refused.
    bool readFull(const RowValues &row, RowValues &out, db::Error &error);

    // Runs a statement of this list through the connection's statement
    // cache: a list's texts repeat from page to page. Each cursor must be
    // read or gone before the next run. Null (with `error`) when the
    // database refused.
    std::unique_ptr<db::Cursor> run(const std::string &sql, const std::vector<db::Value> &params, db::Error &error);

private:
    std::string partExpr(const SortPart &p) const;
    std::string paramExpr(const SortPart &p) const;
    bool nullable(const SortPart &p) const;
    RowValues rowFrom(const db::Cursor &c, const std::vector<int> &columns) const;
    std::string anchorCondition(const SortOrder &parts, const RowValues &row, bool inclusive,
                                std::vector<db::Value> &params) const;

    db::Connection &db_;
    const file::TableDef &table_;
    SortOrder order_;
    SortOrder effective_;
    std::vector<Range> ranges_;
    std::string filter_;
    std::vector<db::Value> filterParams_;
    std::string columnList_;
    std::string fullList_;
    std::vector<int> cursorColumn_;      // cursor column per table column, -1 not read; empty = all
    const file::KeyDef *unique_ = nullptr;
    db::Error error_;
    std::string lastSql_;
};

} // namespace ui
