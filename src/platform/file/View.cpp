/*
 * Builds SELECT statements over one table from equality ranges, a filter, an order and a choice of
 * columns, and reads the rows in pages or as a stream. A page goes through walk(), which calls
 * read() for one limited batch after another, each continuing from the last row visited; stream()
 * runs one statement without a limit and visits its rows batch by batch. Both depend on the
 * effective order, which extends the caller's order so that a row's values mark its position.
 * Whatever changes the ranges or the order must rebuild the order first and the columns second,
 * since the columns read include those of the order. Failures come back as false with error_ set.
 */
#include "platform/file/View.h"

#include "platform/date/Date.h"
#include "platform/db/Dates.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace file {

ViewOrder orderOf(const KeyDef &key)
{
    ViewOrder o;
    for (const KeyPart &p : key.parts)
        o.push_back({p.column, p.ascending, false});
    return o;
}

View::View(db::Connection &db, const TableDef &table) : db_(db), table_(table)
{
    // The primary key wins, otherwise the first unique key declared. unique_ points into the
    // table's key list, so that list must not change during the view's life. It stays null without
    // a unique key: the order then falls back on all columns, rows are read whole and readByKey()
    // finds nothing.
    unique_ = table_.primaryKey();
    if (!unique_)
        for (const KeyDef &k : table_.keys)
            if (k.unique) {
                unique_ = &k;
                break;
            }
    for (const ColumnDef &col : table_.columns)
        clearedRow_.push_back(cleared(col.type));
    rebuildOrder();
    rebuildColumns();
}

// A list applies its ranges, filter, order and columns before every read;
// the order and the columns are worked out again only when what they
// follow from changed (ranges: which columns they fix, not their values).
void View::setRanges(std::vector<Range> ranges)
{
    // Must run before the move replaces the old ranges. The comparison goes position by position,
    // so the same columns in another sequence also cause a rebuild.
    const bool sameColumns = std::equal(ranges.begin(), ranges.end(), ranges_.begin(), ranges_.end(),
                                        [](const Range &a, const Range &b) { return a.column == b.column; });
    ranges_ = std::move(ranges);
    if (sameColumns)
        return;
    rebuildOrder();
    rebuildColumns();
}

// The filter affects neither the order nor the columns, so nothing is rebuilt. The parameters are
// replaced even when the text is unchanged, because their values may differ.
void View::setFilter(std::string sql, std::vector<db::Value> params)
{
    if (sql != filter_)
        filter_ = std::move(sql);
    filterParams_ = std::move(params);
}

void View::setOrder(ViewOrder order)
{
    // Compares with the caller's own order, not with effective_, which also carries the parts
    // added by rebuildOrder().
    if (order == chosen_)
        return;
    chosen_ = std::move(order);
    rebuildOrder();
    rebuildColumns();
}

// Extends the chosen order with the missing parts of the unique key, so that no two rows with
// distinct keys share a position. An order on NAME with the key ID becomes NAME, ID; without the
// ID, a page ending between two equal names would lose the second one.
void View::rebuildOrder()
{
    ViewOrder full = chosen_;
    auto present = [&](int column) {
        // A part compared in upper case doesn't count as present: "abc" and "ABC" tie under UPPER,
        // so the plain column is still needed to tell them apart.
        return std::any_of(full.begin(), full.end(), [&](const OrderPart &p) { return p.column == column && !p.upper; });
    };
    if (unique_) {
        for (const KeyPart &k : unique_->parts)
            if (!present(k.column))
                full.push_back({k.column, k.ascending, false});
    } else {
        for (int c = 0; c < int(table_.columns.size()); ++c)
            if (!present(c))
                full.push_back({c, true, false});
    }
    effective_.clear();
    for (const OrderPart &p : full) {
        // A column fixed by a range has one value in the whole result, so it can't affect the
        // order. With a range on A, the order A, B becomes just B. If ranges fix all the parts,
        // effective_ ends up empty.
        bool fixed = std::any_of(ranges_.begin(), ranges_.end(), [&](const Range &r) { return r.column == p.column; });
        bool repeated = std::find(effective_.begin(), effective_.end(), p) != effective_.end();
        if (!fixed && !repeated)
            effective_.push_back(p);
    }
}

void View::setColumns(std::vector<int> needed, Projection projection)
{
    if (needed == needed_ && projection == projection_)
        return;
    needed_ = std::move(needed);
    projection_ = projection;
    rebuildColumns();
}

void View::rebuildColumns()
{
    const std::size_t n = table_.columns.size();
    bool project = projection_ == Projection::Needed ||
                   (projection_ == Projection::EngineDefault && projectsByDefault(db_.engine()));
    // Reading part of a row needs the key to read the rest.
    project = project && unique_;
    std::vector<bool> read(n, !project);
    // Returned rows serve as anchors for the next read and as keys for readByKey(), so the order,
    // range and key columns are read even if the caller didn't ask for them. A cleared value in
    // one of them would continue the walk from the wrong place. Needed columns outside the table
    // are ignored; the other column numbers must be valid.
    if (project) {
        for (int c : needed_)
            if (c >= 0 && c < int(n))
                read[c] = true;
        for (const OrderPart &p : effective_)
            read[p.column] = true;
        for (const OrderPart &p : chosen_)
            read[p.column] = true;
        for (const Range &r : ranges_)
            read[r.column] = true;
        for (const KeyPart &k : unique_->parts)
            read[k.column] = true;
    }
    columnList_.clear();
    // Maps each table column to its place in the cursor, -1 for a column not read: with columns 0
    // and 2 of three read, it holds 0, -1, 1. It stays empty when all are read, which rowFrom()
    // takes as the sign to read straight through.
    cursorColumn_.clear();
    const bool all = std::all_of(read.begin(), read.end(), [](bool b) { return b; });
    int next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!all)
            cursorColumn_.push_back(read[i] ? next : -1);
        if (read[i]) {
            columnList_ += (next ? ", " : "") + table_.columns[i].name;
            ++next;
        }
    }
    if (all)
        columnList_ = table_.columnList();
}

// Both the anchor conditions and ORDER BY use this expression. They must agree, or continuing from
// an anchor would skip or repeat rows.
std::string View::partExpr(const OrderPart &p) const
{
    const std::string &name = table_.columns.at(p.column).name;
    return p.upper ? "UPPER(" + name + ")" : name;
}

bool View::nullable(const OrderPart &p) const
{
    return table_.columns.at(p.column).nullable();
}

// Counts the order parts up to and including the first one on this column. Gives -1 when the
// column isn't in the effective order, which is also the case when a range fixes it.
int View::prefixThrough(int column) const
{
    for (std::size_t i = 0; i < effective_.size(); ++i)
        if (effective_[i].column == column)
            return int(i) + 1;
    return -1;
}

// Rows beyond `row` in the order of `parts` (each part already carries the
// direction of travel): p0 > v0 OR (p0 = v0 AND p1 > v1) OR ..., written as
// one row-value comparison when every part runs the same way and none can
// be NULL, which both engines turn into an index range. Otherwise a plain
// bound on the first part keeps the index range.
std::string View::anchorCondition(const ViewOrder &parts, const ValueRow &row, bool inclusive,
                                  std::vector<db::Value> &params) const
{
    // Without order parts all rows share one position: "at or after" needs no condition, and
    // "after" can match nothing.
    if (parts.empty())
        return inclusive ? std::string() : std::string("1=0");
    // The anchor's value is folded by the database's own UPPER, the same one applied to the
    // column, so both sides follow the same case rules.
    auto param = [](const OrderPart &p) { return p.upper ? std::string("UPPER(?)") : std::string("?"); };
    auto isNull = [&](const OrderPart &p) { return std::holds_alternative<db::Null>(row.at(p.column)); };
    bool sameWay = std::all_of(parts.begin(), parts.end(), [&](const OrderPart &p) {
        return p.ascending == parts.front().ascending && !nullable(p);
    });
    if (sameWay) {
        std::string op = parts.front().ascending ? (inclusive ? ">=" : ">") : (inclusive ? "<=" : "<");
        if (parts.size() == 1) {
            params.push_back(row.at(parts[0].column));
            return partExpr(parts[0]) + " " + op + " " + param(parts[0]);
        }
        std::string lhs, rhs;
        for (const OrderPart &p : parts) {
            lhs += (lhs.empty() ? "" : ", ") + partExpr(p);
            rhs += (rhs.empty() ? "" : ", ") + param(p);
            params.push_back(row.at(p.column));
        }
        return "(" + lhs + ") " + op + " (" + rhs + ")";
    }

    // Placeholders are positional, so these helpers push a parameter at the moment they write its
    // "?", and must be called in the order their text appears. A NULL needs IS NULL and pushes
    // nothing, because "= NULL" is never true.
    auto eq = [&](const OrderPart &p) -> std::string {
        if (nullable(p) && isNull(p))
            return partExpr(p) + " IS NULL";
        params.push_back(row.at(p.column));
        return partExpr(p) + " = " + param(p);
    };
    // Beyond the anchor's value of p, NULL being the lowest value.
    auto beyond = [&](const OrderPart &p, bool orEqual) -> std::string {
        const char *op = p.ascending ? (orEqual ? " >= " : " > ") : (orEqual ? " <= " : " < ");
        if (nullable(p)) {
            // From a NULL anchor, going up, the rows beyond are those with a date; going down,
            // nothing is lower, hence "1=0".
            if (isNull(p)) {
                if (p.ascending)
                    return orEqual ? "1=1" : partExpr(p) + " IS NOT NULL";
                return orEqual ? partExpr(p) + " IS NULL" : "1=0";
            }
            params.push_back(row.at(p.column));
            if (p.ascending)
                return partExpr(p) + op + param(p);
            // Going down, NULL comes after every date, and a plain "<" would drop those rows.
            // Going up they're already behind, so the comparison alone is enough.
            return "(" + partExpr(p) + op + param(p) + " OR " + partExpr(p) + " IS NULL)";
        }
        params.push_back(row.at(p.column));
        return partExpr(p) + op + param(p);
    };

    // With A ascending, B descending, the anchor (5, 'x') and the leading bound on, an exclusive
    // condition reads (A >= ? AND ((A > ?) OR (A = ? AND B < ?))) with the parameters 5, 5, 5,
    // 'x'. The bound repeats what the OR terms imply and changes no result.
    std::string out = leadingBound_ ? "(" + beyond(parts[0], true) + " AND (" : std::string("(");
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string term;
        for (std::size_t j = 0; j < i; ++j)
            term += eq(parts[j]) + " AND ";
        term += beyond(parts[i], false);
        out += (i ? " OR (" : "(") + term + ")";
    }
    // The terms above are all strict, so the rows equal to the anchor in every part need a term of
    // their own.
    if (inclusive) {
        std::string term;
        for (std::size_t j = 0; j < parts.size(); ++j)
            term += (j ? " AND " : "") + eq(parts[j]);
        out += " OR (" + term + ")";
    }
    return out + (leadingBound_ ? "))" : ")");
}

std::string View::statement(Direction dir, Anchor anchor, const ValueRow *anchorRow, int prefix,
                            std::vector<db::Value> &params) const
{
    // Going backward flips each part, so the rows nearest the anchor come first and a LIMIT keeps
    // those. The rows therefore arrive in reverse, and last() and previous() turn them round
    // again.
    ViewOrder travel = effective_;
    if (dir == Direction::Backward)
        for (OrderPart &p : travel)
            p.ascending = !p.ascending;

    std::string sql = "SELECT " + columnList_ + " FROM " + table_.name;
    std::string where;
    for (const Range &r : ranges_) {
        const std::string &name = table_.columns.at(r.column).name;
        where += where.empty() ? "" : " AND ";
        if (std::holds_alternative<db::Null>(r.value)) {
            where += name + " IS NULL";
        } else {
            where += name + " = ?";
            params.push_back(r.value);
        }
    }
    // The parentheses keep an OR inside the filter from escaping the ranges. Its parameters go in
    // after those of the ranges and before those of the anchor, matching the order of the
    // placeholders.
    if (!filter_.empty()) {
        where += (where.empty() ? "(" : " AND (") + filter_ + ")";
        params.insert(params.end(), filterParams_.begin(), filterParams_.end());
    }
    if (anchor != Anchor::None && anchorRow) {
        ViewOrder parts = travel;
        // Only the comparison with the anchor is shortened; ORDER BY still uses all parts. A
        // negative prefix, or one covering the whole order, compares every part.
        if (prefix >= 0 && prefix < int(parts.size()))
            parts.resize(prefix);
        std::string cond = anchorCondition(parts, *anchorRow, anchor == Anchor::AtOrAfter, params);
        if (!cond.empty())
            where += (where.empty() ? "" : " AND ") + cond;
    }
    if (!where.empty())
        sql += " WHERE " + where;
    std::string orderBy;
    for (const OrderPart &p : travel) {
        orderBy += (orderBy.empty() ? "" : ", ") + partExpr(p) + (p.ascending ? " ASC" : " DESC");
        // Spelled out because engines differ: PostgreSQL by default sorts NULL as the highest
        // value, while anchorCondition() counts it as the lowest. The two must match for paging to
        // pass over dates without a value correctly.
        if (nullable(p))
            orderBy += p.ascending ? " NULLS FIRST" : " NULLS LAST";
    }
    if (!orderBy.empty())
        sql += " ORDER BY " + orderBy;
    return sql;
}

// Reads one batch of at most `limit` rows, and at least one, appending to `out` without clearing
// it. After a failure midway, the rows already read stay in `out`.
bool View::read(Direction dir, Anchor anchor, const ValueRow *anchorRow, int limit, std::vector<ValueRow> &out,
                int prefix)
{
    error_ = {};
    std::vector<db::Value> params;
    const std::string sql = statement(dir, anchor, anchorRow, prefix, params) + " LIMIT " + std::to_string(std::max(limit, 1));
    lastSql_ = sql;

    std::unique_ptr<db::Cursor> c = query(sql, params);
    if (!c)
        return false;
    while (c->next())
        out.push_back(rowFrom(*c));
    if (c->error()) {
        error_ = c->error();
        return false;
    }
    return true;
}

namespace {

// Shows `visit` the rows of one batch in order until it says Stop or `taken`
// (counted across batches) reaches `want`. `last` becomes the last row
// visited, copied before its visit, which may move the row out; unchanged
// when the batch is empty. Returns how many rows were visited.
std::size_t visitBatch(std::vector<ValueRow> &rows, const View::Visit &visit, int want, int &taken, ValueRow &last,
                       bool &stopped)
{
    stopped = false;
    std::size_t used = 0;
    ValueRow cursor;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ++used;
        // Copies only rows that may turn out to be the last one visited: the end of the batch, or
        // any row that could complete the want. That spares a copy of every other row.
        if (i + 1 == rows.size() || taken + 1 >= want)
            cursor = rows[i];
        const View::RowAction a = visit(rows, i);
        if (a == View::RowAction::Stop) {
            // A Stop can come at a row that wasn't copied beforehand. It's copied after its visit
            // here, so a visitor that returns Stop must leave the row intact.
            if (cursor.empty())
                cursor = rows[i];
            stopped = true;
            break;
        }
        if (a == View::RowAction::Skip)
            continue;
        if (++taken >= want)
            break;
    }
    if (used > 0)
        last = std::move(cursor);
    return used;
}

} // namespace

// Runs one statement to its end or until the visitor stops, holding one batch in memory at a time.
// `exhausted` is true on every return, since the cursor isn't kept for a later call. If reading
// fails, the rows of the unfinished batch are not visited.
bool View::stream(Direction dir, Anchor anchor, const ValueRow *anchorRow, int batch, const Visit &visit,
                  ValueRow &last, bool &exhausted, int prefix)
{
    error_ = {};
    exhausted = false;
    // Emptied before the statement is built, so anchorRow must not point to `last`.
    last.clear();
    std::vector<db::Value> params;
    const std::string sql = statement(dir, anchor, anchorRow, prefix, params);
    lastSql_ = sql;
    const int size = std::max(batch, 1);
    std::unique_ptr<db::Cursor> c = db_.stream(sql, size, db::Connection::Outside::FetchWhole, params);
    if (!c) {
        error_ = db_.error();
        exhausted = true;
        return false;
    }
    std::vector<ValueRow> rows;
    bool more = true;
    while (more) {
        rows.clear();
        // `more` turns false only when the cursor runs dry. With 2000 rows and a size of 1000, the
        // third round gets an empty batch, which visitBatch() accepts and which leaves `last` as
        // it was.
        while (int(rows.size()) < size && (more = c->next()))
            rows.push_back(rowFrom(*c));
        if (c->error()) {
            error_ = c->error();
            exhausted = true;
            return false;
        }
        // Every row is read: nothing is counted against a want.
        int taken = 0;
        bool stopped = false;
        visitBatch(rows, visit, std::numeric_limits<int>::max(), taken, last, stopped);
        if (stopped)
            break;
    }
    exhausted = true;
    return true;
}

// Reads batches until `want` rows are taken, the visitor stops or the rows run out. Skipped rows
// don't count, so one call may send several statements.
bool View::walk(Direction dir, Anchor anchor, const ValueRow *anchorRow, int want, int batch, const Visit &visit,
                ValueRow &last, bool &exhausted, int prefix)
{
    exhausted = false;
    last.clear();
    want = std::max(want, 1);
    const int limit = std::max(batch, 1);
    bool firstBatch = true;
    int taken = 0;
    std::vector<ValueRow> rows;
    while (taken < want) {
        rows.clear();
        // The prefix applies to the starting position only. Later batches continue from `last` by
        // the whole order; comparing just the prefix would jump over the remaining rows that tie
        // on it.
        bool ok = firstBatch ? read(dir, anchor, anchorRow, limit, rows, prefix)
                             : read(dir, Anchor::After, &last, limit, rows);
        if (!ok) {
            exhausted = true;
            return false;
        }
        firstBatch = false;
        bool stop = false;
        const std::size_t used = visitBatch(rows, visit, want, taken, last, stop);
        // A batch below the limit means that no rows lie beyond it, but if the want was met
        // partway through, the rest of the batch is still to come and `exhausted` stays false.
        // It's also false when a full batch ends exactly at the last row: with three rows and a
        // want of 3, only the next call, finding nothing, reports the end.
        if (stop || int(rows.size()) < limit) {
            // Every row of a short batch was looked at: nothing further that way.
            exhausted = stop || used == rows.size();
            break;
        }
    }
    return true;
}

// Collects the rows that the hook takes, or all of them without a hook. If the hook skips 4 of the
// first 10 rows for a want of 10, a second batch supplies the other 4. out.last is the last row
// visited, taken or not, so the next page doesn't look at skipped rows again.
bool View::page(Direction dir, Anchor anchor, const ValueRow *anchorRow, int want, Page &out, int prefix)
{
    auto visit = [&](std::vector<ValueRow> &batch, std::size_t i) {
        RowAction a = hook_ ? hook_(batch[i]) : RowAction::Take;
        if (a == RowAction::Take)
            out.rows.push_back(batch[i]);
        return a;
    };
    return walk(dir, anchor, anchorRow, want, want, visit, out.last, out.exhausted, prefix);
}

bool View::first(int want, Page &out)
{
    out = {};
    return page(Direction::Forward, Anchor::None, nullptr, want, out);
}

bool View::last(int want, Page &out)
{
    out = {};
    bool ok = page(Direction::Backward, Anchor::None, nullptr, want, out);
    // Only the rows are reversed. out.last remains the row visited last, the one nearest the
    // start, which is the right anchor for a following previous().
    std::reverse(out.rows.begin(), out.rows.end());
    return ok;
}

bool View::next(const ValueRow &after, int want, Page &out)
{
    const ValueRow from = after;   // may be out.last
    out = {};
    return page(Direction::Forward, Anchor::After, &from, want, out);
}

bool View::previous(const ValueRow &before, int want, Page &out)
{
    const ValueRow from = before;   // may be out.last
    out = {};
    // After is relative to the direction of travel, so going backward it selects the rows before
    // the anchor.
    bool ok = page(Direction::Backward, Anchor::After, &from, want, out);
    std::reverse(out.rows.begin(), out.rows.end());
    return ok;
}

// Pages from the first row at or after the anchor, comparing only the order parts up to `column`.
// With the order NAME, CITY, ID and the column NAME, only the anchor's name counts, and its other
// values may be blank. A column outside the effective order gives false without an error.
bool View::locate(int column, const ValueRow &anchor, int want, Page &out)
{
    const ValueRow from = anchor;
    out = {};
    error_ = {};
    int prefix = prefixThrough(column);
    if (prefix < 0)
        return false;
    return page(Direction::Forward, Anchor::AtOrAfter, &from, want, out, prefix);
}

// Reads a row whole by its unique key, whatever columns the view is set to read, so it can
// complete a row read in part. False with an empty error() means that the row is gone or the table
// has no unique key. `row` and `out` may be the same object, because the key values are copied
// before `out` is assigned.
bool View::readByKey(const ValueRow &row, ValueRow &out)
{
    error_ = {};
    if (!unique_)
        return false;
    std::string sql = "SELECT " + table_.columnList() + " FROM " + table_.name + " WHERE ";
    std::vector<db::Value> params;
    for (std::size_t i = 0; i < unique_->parts.size(); ++i) {
        int col = unique_->parts[i].column;
        const std::string &name = table_.columns.at(col).name;
        sql += i ? " AND " : "";
        if (std::holds_alternative<db::Null>(row.at(col))) {
            sql += name + " IS NULL";
        } else {
            sql += name + " = ?";
            params.push_back(row.at(col));
        }
    }
    std::unique_ptr<db::Cursor> c = query(sql, params);
    if (!c)
        return false;
    bool found = c->next();
    if (found)
        out = readRow(*c, table_);
    // Steps the cursor to its end, so that a failure after the first row is still seen by the
    // check below.
    while (found && c->next()) {
    }
    if (c->error()) {
        error_ = c->error();
        return false;
    }
    return found;
}

// Rows are appended in whatever order the database gives them, not in that of `keys`. A key
// without a row yields nothing and a repeated key yields one row, so callers must match the
// results by the key column.
bool View::readByKeys(const KeyDef &key, const std::vector<db::Value> &keys, const std::vector<int> &columns,
                      std::vector<ValueRow> &out)
{
    error_ = {};
    if (keys.empty())
        return true;
    if (!key.unique || key.parts.size() != 1)
        throw std::logic_error(table_.name + ": key " + key.name + " is not one unique column");
    std::string where = table_.columns.at(key.parts[0].column).name + " IN (";
    for (std::size_t i = 0; i < keys.size(); ++i)
        where += i ? ", ?" : "?";
    return readWhere(key, columns, where + ")", keys, out);
}

bool View::readByKeys(const KeyDef &key, const std::vector<std::vector<db::Value>> &keys,
                      const std::vector<int> &columns, std::vector<ValueRow> &out)
{
    error_ = {};
    if (keys.empty())
        return true;
    if (!key.unique || key.parts.empty())
        throw std::logic_error(table_.name + ": key " + key.name + " is not unique");
    if (key.parts.size() == 1) {
        std::vector<db::Value> single;
        single.reserve(keys.size());
        for (const std::vector<db::Value> &k : keys)
            single.push_back(k.at(0));
        return readByKeys(key, single, columns, out);
    }
    // Two values of a two-part key give (A = ? AND B = ?) OR (A = ? AND B = ?), with parameters
    // running key by key. A NULL among the values matches no row, since the comparison is always
    // "=".
    std::string term = "(";
    for (std::size_t p = 0; p < key.parts.size(); ++p)
        term += (p ? " AND " : "") + table_.columns.at(key.parts[p].column).name + " = ?";
    term += ")";
    std::string where;
    std::vector<db::Value> params;
    params.reserve(keys.size() * key.parts.size());
    for (const std::vector<db::Value> &k : keys) {
        if (k.size() != key.parts.size())
            throw std::logic_error(table_.name + ": a value for every part of key " + key.name);
        where += where.empty() ? term : " OR " + term;
        params.insert(params.end(), k.begin(), k.end());
    }
    return readWhere(key, columns, where, params, out);
}

bool View::readWhere(const KeyDef &key, const std::vector<int> &columns, const std::string &where,
                     const std::vector<db::Value> &params, std::vector<ValueRow> &out)
{
    // Filled in two steps: 0 first marks a column as wanted, then the loop over the table replaces
    // it with the cursor position. With key column 0 and requested column 3 of five, it ends as 0,
    // -1, -1, 1, -1. The key columns are always included, so that callers can tell the rows apart.
    std::vector<int> at(table_.columns.size(), -1);   // cursor column per table column
    for (const KeyPart &p : key.parts)
        at.at(p.column) = 0;
    for (int c : columns)
        if (c >= 0 && c < int(at.size()))
            at[c] = 0;
    std::string sql = "SELECT ";
    int next = 0;
    for (std::size_t i = 0; i < at.size(); ++i)
        if (at[i] >= 0) {
            sql += (next ? ", " : "") + table_.columns[i].name;
            at[i] = next++;
        }
    sql += " FROM " + table_.name + " WHERE " + where;
    lastSql_ = sql;
    std::unique_ptr<db::Cursor> c = query(sql, params);
    if (!c)
        return false;
    while (c->next()) {
        ValueRow row;
        row.reserve(at.size());
        for (std::size_t i = 0; i < at.size(); ++i) {
            const Type t = table_.columns[i].type;
            // Rows keep the full width of the table, so column numbers index them directly;
            // columns not read hold cleared values.
            row.push_back(at[i] < 0 ? cleared(t) : readValue(*c, at[i], t));
        }
        out.push_back(std::move(row));
    }
    if (c->error()) {
        error_ = c->error();
        return false;
    }
    return true;
}

// Returns null with error_ set on failure. A statement that can't be prepared leaves its error on
// the connection, one that can't be run leaves it on the statement. The statement belongs to the
// connection's cache and must not be deleted here.
std::unique_ptr<db::Cursor> View::query(const std::string &sql, const std::vector<db::Value> &params)
{
    db::Statement *st = db_.prepareCached(sql);
    if (!st) {
        error_ = db_.error();
        return nullptr;
    }
    std::unique_ptr<db::Cursor> c = st->query(params);
    if (!c)
        error_ = st->error();
    return c;
}

// Gives the same kind of value for each type as readValue(), so a column not read looks like an
// empty one rather than one of another type.
db::Value View::cleared(Type t)
{
    switch (t) {
    case Type::CString:
    case Type::String: return std::string();
    case Type::Real: return 0.0;
    case Type::Date: return db::Null{};
    default: return int64_t(0);
    }
}

namespace {

// A date as the engines give it: ISO text, or from a hand-built statement a
// day number or a dd.mm.yyyy text (as Record::setText reads them).
db::Value dateValue(const std::string &s)
{
    // Day 0 stands for "no date yet", and each form is tried only while it holds. The number must
    // fill the whole text, so that step turns "45000" into a day but rejects "45000x", which ends
    // as NULL.
    int32_t day = db::dayFromIso(s);
    if (day == 0 && s.find_first_of("./") != std::string::npos)
        day = date::parseDmy(s).value_or(0);
    if (day == 0 && !s.empty()) {
        int64_t n = 0;
        auto r = std::from_chars(s.data(), s.data() + s.size(), n);
        if (r.ec == std::errc() && r.ptr == s.data() + s.size() && n > 0 && n < INT32_MAX)
            day = int32_t(n);
    }
    return day > 0 ? db::Value(db::DayNumber{day}) : db::Value(db::Null{});
}

} // namespace

db::Value View::readValue(const db::Cursor &c, int col, Type t)
{
    switch (t) {
    case Type::CString:
    case Type::String: return c.text(col);
    // Only dates keep NULL. Numbers turn it into 0, in line with ColumnDef::nullable(), on which
    // the anchor conditions rely.
    case Type::Real: return c.isNull(col) ? 0.0 : c.real(col);
    case Type::Date: return c.isNull(col) ? db::Value(db::Null{}) : dateValue(c.text(col));
    default: return c.isNull(col) ? int64_t(0) : c.integer(col);
    }
}

ValueRow View::readRow(const db::Cursor &c, const TableDef &t)
{
    ValueRow row;
    row.reserve(t.columns.size());
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        row.push_back(readValue(c, int(i), t.columns[i].type));
    return row;
}

ValueRow View::rowFrom(const db::Cursor &c) const
{
    if (cursorColumn_.empty())
        return readRow(c, table_);
    // The columns not read as a cleared buffer holds them, the others over them.
    ValueRow row = clearedRow_;
    for (std::size_t i = 0; i < table_.columns.size(); ++i)
        if (const int col = cursorColumn_[i]; col >= 0)
            row[i] = readValue(c, col, table_.columns[i].type);
    return row;
}

void View::toRecord(const ValueRow &row, Record &r)
{
    // Clearing first leaves no values of an earlier row behind when `row` is shorter than the
    // table.
    r.clear();
    std::size_t n = std::min(row.size(), r.def().columns.size());
    for (std::size_t i = 0; i < n; ++i)
        r.set(int(i), row[i]);
}

// Turns a buffer into a row indexed by table column, the form that anchors and keys take. A zero
// date becomes NULL on the way, as it would when read from the database.
ValueRow View::fromRecord(const Record &r)
{
    ValueRow row;
    row.reserve(r.def().columns.size());
    for (std::size_t i = 0; i < r.def().columns.size(); ++i)
        row.push_back(r.get(int(i)));
    return row;
}

} // namespace file
