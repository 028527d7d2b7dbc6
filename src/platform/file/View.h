#pragma once
// View: the one reader of table rows in key order (keyset paging). Lists,
// lookups, the FileManager walk and reports read through it; no other code
// builds paging text (LIMIT, NULLS FIRST, key anchors).
//
// What a view lists:
//   ranges      column = value (a NULL value lists the rows where it IS NULL)
//   filter      a condition written by the program (never user text), with
//               its '?' parameters bound
//   order       parts over the table's columns, each ascending or
//               descending, optionally compared through UPPER(); the view
//               appends the parts of the table's unique key (primary key,
//               else the first unique key) as tie-breakers, so every row has
//               one place and a page boundary never skips or repeats a row,
//               whatever duplicates the chosen parts hold. Columns fixed by
//               a range are left out of the order (they are constant).
//   projection  the columns the client needs (setColumns). The default rule
//               is the engine's: on SQLite pages read only those columns
//               (plus the order's and the unique key's) and the client reads
//               a row whole by its key when it needs it (readByKey); on
//               PostgreSQL, where that extra round trip costs more than the
//               columns saved, pages read whole rows. Unread columns come
//               back as a cleared buffer holds them (empty text, zero, NULL
//               date).
//   row hook    decides per row read: Take, Skip (not listed, paging goes
//               on) or Stop (nothing further that way).
//
// NULLs: only DATE columns hold NULL (zero date). NULL is the lowest value,
// on both engines: first ascending, last descending (NULLS FIRST / NULLS
// LAST emitted for every nullable part), and anchors compare NULLs with
// explicit IS NULL / IS NOT NULL terms.
//
// Reading (all rows as ValueRow, one value per table column):
//   first / last          the page at either end, in list order
//   next / previous       the page after / before an anchor row, in list order
//   locate                the page from the first row at or after a value of
//                         an order column (a locator)
//   page                  the general form: direction, anchor (none, after,
//                         at-or-after), want, and a prefix of the order parts
//                         the anchor compares (a locator compares only the
//                         parts up to its column; a walk from a partial key)
//   walk                  page() with the client's own visit of each row and
//                         the batch it came in (a browse looks up other
//                         tables for a whole batch, and keeps the rows it
//                         takes without copying them)
//   read                  one statement without the hook
//   readByKey             a row again, every column, by its unique key
//   readByKeys            the rows whose unique key holds any of a set of
//                         values, in one statement (a list's lookups)
// Statements go through the connection's statement cache; every cursor is
// read to its end before a call returns.
//
// The row reader: rowFrom() turns a cursor row into a ValueRow (texts as
// text, REAL double, LONG/SHORT/BYTE int64, DATE DayNumber or NULL);
// toRecord()/fromRecord() move a ValueRow into / out of a record buffer.
//
// A browse's row list (ui::BrowseRows) reads through it: sort order per tab
// -> setOrder(orderOf(key)); ReplaceSort -> setOrder(parsed order text, upper
// parts allowed); ranges and parent links -> setRanges; setFilterSql ->
// setFilter; ValidateRecord and SetQueueRecord -> walk's visit; locators and
// steps -> walk(AtOrAfter, prefix); page size -> the batch; lookups of other
// tables for a page -> readByKeys on a view of each.

#include "platform/db/Connection.h"
#include "platform/file/Record.h"
#include "platform/file/TableDef.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace file {

struct OrderPart {
    int column = -1;         // index in the table's columns
    bool ascending = true;
    bool upper = false;      // compared through UPPER(...)
    bool operator==(const OrderPart &) const = default;
};
using ViewOrder = std::vector<OrderPart>;

using ValueRow = std::vector<db::Value>;   // one value per table column

// The parts of a key, in key order.
ViewOrder orderOf(const KeyDef &key);

class View {
public:
    View(db::Connection &db, const TableDef &table);

    const TableDef &table() const { return table_; }
    db::Connection &connection() const { return db_; }

    // --- what is listed ---
    struct Range {
        int column;
        db::Value value;
    };
    void setRanges(std::vector<Range> ranges);
    void setFilter(std::string sql, std::vector<db::Value> params = {});
    void setOrder(ViewOrder order);
    // The order as chosen, and as read (tie-breakers added, fixed columns dropped).
    const ViewOrder &chosenOrder() const { return chosen_; }
    const ViewOrder &order() const { return effective_; }
    // The key the order ends with; null when the table has none (the order
    // then ends with every column, and rows equal in all of them are one place).
    const KeyDef *uniqueKey() const { return unique_; }

    enum class Projection {
        EngineDefault,   // the rule above
        Needed,          // only the columns needed, on every engine
        All,             // whole rows
    };
    // The columns the client uses (besides the order's and the key's).
    void setColumns(std::vector<int> needed, Projection projection = Projection::EngineDefault);
    // Whether pages read part of the columns now.
    bool projecting() const { return !cursorColumn_.empty(); }
    bool reads(int column) const { return cursorColumn_.empty() || cursorColumn_.at(column) >= 0; }
    // The engine's default: true where pages read only the columns needed.
    static bool projectsByDefault(db::Engine engine) { return engine == db::Engine::Sqlite; }
    // A column term the planner is not to take an index for: on SQLite a
    // unary plus (without statistics its planner would walk a range of a
    // low-selectivity index and sort everything); unchanged elsewhere.
    static std::string withoutIndex(db::Engine engine, std::string term)
    {
        return engine == db::Engine::Sqlite ? "+" + term : term;
    }

    // Whether a keyset condition over parts that run different ways (or
    // can be NULL) starts with a plain bound on the first part, the index
    // range the walks and lookups use: (p0 >= v0 AND (...)). On by default;
    // lists leave it out, their statements being written without it.
    void setLeadingBound(bool on) { leadingBound_ = on; }

    enum class RowAction { Take, Skip, Stop };
    using RowHook = std::function<RowAction(const ValueRow &row)>;
    void setRowHook(RowHook hook) { hook_ = std::move(hook); }

    // --- reading ---
    enum class Direction { Forward, Backward };
    enum class Anchor {
        None,        // from the first row (Forward) or the last row (Backward)
        After,       // rows strictly after the anchor in the direction of travel
        AtOrAfter,   // the anchor's own position included
    };
    struct Page {
        std::vector<ValueRow> rows;   // rows taken, in list order for first/last/next/previous/locate
        ValueRow last;                // last row read (taken or not) in the direction of travel; empty if none
        bool exhausted = false;       // nothing further that way (end of the rows, or the hook's Stop)
    };

    bool first(int want, Page &out);
    bool last(int want, Page &out);
    bool next(const ValueRow &after, int want, Page &out);
    bool previous(const ValueRow &before, int want, Page &out);
    // From the first row at or after `anchor` compared over the order parts
    // up to `column`'s; false (error() unset) when `column` is not in the order.
    bool locate(int column, const ValueRow &anchor, int want, Page &out);
    // Rows in the direction of travel (Backward: nearest the anchor first),
    // through the hook, until `want` are taken or none are left. `prefix`
    // limits the anchor comparison to the first n order parts (-1: all).
    bool page(Direction dir, Anchor anchor, const ValueRow *anchorRow, int want, Page &out, int prefix = -1);
    // page() for a client that handles each row itself: `visit` sees every
    // row read, in the direction of travel, with the batch (one statement's
    // rows) it came in, and may move the row out when it takes it. Each
    // statement asks for `batch` rows; reading stops once `want` rows are
    // taken. `last` is the last row read (empty if none).
    using Visit = std::function<RowAction(std::vector<ValueRow> &batch, std::size_t index)>;
    bool walk(Direction dir, Anchor anchor, const ValueRow *anchorRow, int want, int batch, const Visit &visit,
              ValueRow &last, bool &exhausted, int prefix = -1);
    // walk() over every row there is that way, as one statement (no LIMIT)
    // read a batch at a time (Connection::stream: inside a PostgreSQL
    // transaction a cursor, so the rows come from the transaction's
    // snapshot); `visit` sees each batch of `batch` rows as walk's does.
    // Reads to the end, or to the visit's Stop.
    bool stream(Direction dir, Anchor anchor, const ValueRow *anchorRow, int batch, const Visit &visit,
                ValueRow &last, bool &exhausted, int prefix = -1);
    // One statement of up to `limit` rows, without the hook.
    bool read(Direction dir, Anchor anchor, const ValueRow *anchorRow, int limit, std::vector<ValueRow> &out,
              int prefix = -1);
    // The row with `row`'s unique-key values, every column. False with
    // error() unset when it is gone.
    bool readByKey(const ValueRow &row, ValueRow &out);
    // The rows whose `key` (a unique key of one column) holds one of `keys`,
    // with `columns` read (the key's own always) and the others as a cleared
    // buffer holds them; none of the filter, ranges or order apply. One
    // statement: SELECT <columns> FROM <table> WHERE <key> IN (?, ...). Rows
    // are appended to `out` in no particular order.
    bool readByKeys(const KeyDef &key, const std::vector<db::Value> &keys, const std::vector<int> &columns,
                    std::vector<ValueRow> &out);
    // The same for a unique key of any number of columns, each of `keys`
    // one value per key part: SELECT <columns> FROM <table> WHERE (<a> = ?
    // AND <b> = ?) OR (...), one statement for all of them.
    bool readByKeys(const KeyDef &key, const std::vector<std::vector<db::Value>> &keys,
                    const std::vector<int> &columns, std::vector<ValueRow> &out);

    // The number of order parts up to and including `column`'s; -1 when absent.
    int prefixThrough(int column) const;

    // --- the row reader ---
    ValueRow rowFrom(const db::Cursor &c) const;
    // Column `col` of the cursor as a value for a field of type t.
    static db::Value readValue(const db::Cursor &c, int col, Type t);
    // Every table column, from cursor columns 0..n-1.
    static ValueRow readRow(const db::Cursor &c, const TableDef &t);
    static void toRecord(const ValueRow &row, Record &r);
    static ValueRow fromRecord(const Record &r);
    // A value as a cleared buffer holds it for a field of type t.
    static db::Value cleared(Type t);

    const db::Error &error() const { return error_; }
    const std::string &lastSql() const { return lastSql_; }

private:
    // The SELECT of read() and stream(), without its LIMIT.
    std::string statement(Direction dir, Anchor anchor, const ValueRow *anchorRow, int prefix,
                          std::vector<db::Value> &params) const;
    std::string partExpr(const OrderPart &p) const;
    bool nullable(const OrderPart &p) const;
    std::string anchorCondition(const ViewOrder &parts, const ValueRow &row, bool inclusive,
                                std::vector<db::Value> &params) const;
    void rebuildOrder();
    void rebuildColumns();
    // readByKeys' statement: `where` over `params`, the key's and `columns`.
    bool readWhere(const KeyDef &key, const std::vector<int> &columns, const std::string &where,
                   const std::vector<db::Value> &params, std::vector<ValueRow> &out);
    // The cached statement of `sql` run with `params`; null with error_ set
    // when it could not be prepared or run.
    std::unique_ptr<db::Cursor> query(const std::string &sql, const std::vector<db::Value> &params);

    db::Connection &db_;
    const TableDef &table_;
    const KeyDef *unique_ = nullptr;
    std::vector<Range> ranges_;
    std::string filter_;
    std::vector<db::Value> filterParams_;
    ViewOrder chosen_;
    ViewOrder effective_;
    std::vector<int> needed_;
    Projection projection_ = Projection::All;
    std::string columnList_;
    std::vector<int> cursorColumn_;   // cursor column per table column, -1 unread; empty = all
    ValueRow clearedRow_;             // every column as a cleared buffer holds it
    RowHook hook_;
    bool leadingBound_ = true;
    db::Error error_;
    std::string lastSql_;
};

} // namespace file
