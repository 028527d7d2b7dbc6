/*
 * Builds the SQL that pages through a table by key and turns cursor rows into vectors with one
 * value per table column. setOrder() and setRanges() work out the effective order, and read()
 * reverses it for backward travel, adds ranges, filter and anchor to the WHERE clause, and runs
 * the text through run(). The text and its parameters grow side by side, so a '?' and its value
 * have to be added in the same order. The chosen order is kept apart from the effective one,
 * because a change of ranges means deriving the latter again. The table definition is held by
 * reference and has to outlive the object.
 */
#include "platform/ui/BrowseQuery.h"

#include "platform/db/Dates.h"
#include "platform/file/View.h"

#include <algorithm>

namespace ui {

BrowseQuery::BrowseQuery(db::Connection &db, const file::TableDef &table) : db_(db), table_(table)
{
    fullList_ = table_.columnList();
    columnList_ = fullList_;
    // The primary key wins; without one, the first unique key in the table's list serves. unique_
    // points into table_, and stays null when neither exists.
    unique_ = table_.primaryKey();
    if (!unique_)
        for (const file::KeyDef &k : table_.keys)
            if (k.unique) {
                unique_ = &k;
                break;
            }
    // With no order chosen, this still fills effective_ from the tie-breakers, so read() can be
    // called straight away.
    setOrder({});
}

void BrowseQuery::setColumns(std::vector<bool> read)
{
    cursorColumn_.clear();
    columnList_ = fullList_;
    if (read.empty() || std::all_of(read.begin(), read.end(), [](bool b) { return b; }))
        return;
    columnList_.clear();
    int n = 0;
    // For columns A, B, C with flags {true, false, true}, cursorColumn_ becomes {0, -1, 1} and
    // columnList_ "A, C". Flags past the end of `read` count as not read here.
    for (std::size_t i = 0; i < table_.columns.size(); ++i) {
        bool r = i < read.size() && read[i];
        cursorColumn_.push_back(r ? n++ : -1);
        if (r)
            columnList_ += (columnList_.empty() ? "" : ", ") + table_.columns[i].name;
    }
}

// Searches by the key values in `row`, so the unique key's columns must have been among those
// read; a cleared value would look for another row.
bool BrowseQuery::readFull(const RowValues &row, RowValues &out, db::Error &error)
{
    error = {};
    if (!unique_)
        return false;
    std::string sql = "SELECT " + fullList_ + " FROM " + table_.name + " WHERE ";
    std::vector<db::Value> params;
    for (std::size_t i = 0; i < unique_->parts.size(); ++i) {
        int col = unique_->parts[i].column;
        const std::string &name = table_.columns.at(col).name;
        sql += i ? " AND " : "";
        // In SQL "= NULL" matches nothing, so a null key value needs IS NULL and binds no
        // parameter.
        if (std::holds_alternative<db::Null>(row.at(col))) {
            sql += name + " IS NULL";
        } else {
            sql += name + " = ?";
            params.push_back(row.at(col));
        }
    }
    std::unique_ptr<db::Cursor> c = run(sql, params, error);
    if (!c)
        return false;
    bool found = c->next();
    // The statement selects fullList_, so the empty mapping is passed in place of cursorColumn_,
    // which describes the narrower page list.
    if (found)
        out = rowFrom(*c, {});
    // next() returning false can mean the end or a failure; only the cursor's error tells them
    // apart.
    if (c->error()) {
        error = c->error();
        return false;
    }
    return found;
}

void BrowseQuery::setOrder(const SortOrder &order)
{
    order_ = order;
    SortOrder full = withTieBreakers(table_, order_);
    effective_.clear();
    // With a range on column 2, a chosen order of columns 2 and 5 keeps 5 and whatever
    // tie-breakers are not fixed too. An exact repeat adds nothing to the sort and is dropped.
    for (const SortPart &p : full) {
        bool fixed = std::any_of(ranges_.begin(), ranges_.end(), [&](const Range &r) { return r.column == p.column; });
        bool repeated = std::any_of(effective_.begin(), effective_.end(), [&](const SortPart &q) { return q == p; });
        if (!fixed && !repeated)
            effective_.push_back(p);
    }
}

void BrowseQuery::setRanges(std::vector<Range> ranges)
{
    ranges_ = std::move(ranges);
    // The set of fixed columns has changed, so the effective order is derived again from the order
    // as chosen.
    setOrder(order_);
}

void BrowseQuery::setFilter(std::string sql, std::vector<db::Value> params)
{
    filter_ = std::move(sql);
    filterParams_ = std::move(params);
}

std::string BrowseQuery::partExpr(const SortPart &p) const
{
    // paramExpr() wraps the bound value in the same UPPER(), so the anchor is compared in the form
    // the rows are sorted by.
    const std::string &name = table_.columns.at(p.column).name;
    return p.upper ? "UPPER(" + name + ")" : name;
}

std::string BrowseQuery::paramExpr(const SortPart &p) const
{
    return p.upper ? "UPPER(?)" : "?";
}

bool BrowseQuery::nullable(const SortPart &p) const
{
    return table_.columns.at(p.column).type == file::Type::Date;
}

// Rows after `row` in the order of `parts` (each part already carries the
// direction of travel): the usual expansion
//   p0 > v0 OR (p0 = v0 AND p1 > v1) OR ...
// written as one row-value comparison when every part runs the same way and
// none can be NULL, which both engines turn into an index range.
std::string BrowseQuery::anchorCondition(const SortOrder &parts, const RowValues &row, bool inclusive,
                                         std::vector<db::Value> &params) const
{
    // With no parts every row shares one position: nothing lies strictly after it, while an
    // inclusive read needs no condition. A prefix of 0 leads here too.
    if (parts.empty())
        return inclusive ? std::string() : std::string("1=0");
    bool sameWay = std::all_of(parts.begin(), parts.end(), [&](const SortPart &p) {
        return p.ascending == parts.front().ascending && !nullable(p);
    });
    if (sameWay) {
        std::string op = parts.front().ascending ? (inclusive ? ">=" : ">") : (inclusive ? "<=" : "<");
        if (parts.size() == 1) {
            params.push_back(row.at(parts[0].column));
            return partExpr(parts[0]) + " " + op + " " + paramExpr(parts[0]);
        }
        std::string lhs, rhs;
        for (const SortPart &p : parts) {
            lhs += (lhs.empty() ? "" : ", ") + partExpr(p);
            rhs += (rhs.empty() ? "" : ", ") + paramExpr(p);
            params.push_back(row.at(p.column));
        }
        return "(" + lhs + ") " + op + " (" + rhs + ")";
    }

    auto isNull = [&](const SortPart &p) { return std::holds_alternative<db::Null>(row.at(p.column)); };
    // Equal to the anchor's value of p.
    auto eq = [&](const SortPart &p, std::vector<db::Value> &ps) -> std::string {
        if (nullable(p) && isNull(p))
            return partExpr(p) + " IS NULL";
        ps.push_back(row.at(p.column));
        return partExpr(p) + " = " + paramExpr(p);
    };
    // Beyond the anchor's value of p. Ascending dates put no-date first,
    // so travelling descending they come last.
    auto beyond = [&](const SortPart &p, std::vector<db::Value> &ps) -> std::string {
        // A comparison with NULL is not true in SQL, so no-date is spelled out. Going up, any date
        // lies beyond no-date; going down, no-date lies beyond any date and nothing lies beyond
        // no-date.
        if (nullable(p)) {
            if (p.ascending) {
                if (isNull(p))
                    return partExpr(p) + " IS NOT NULL";
                ps.push_back(row.at(p.column));
                return partExpr(p) + " > " + paramExpr(p);
            }
            if (isNull(p))
                return "1=0";
            ps.push_back(row.at(p.column));
            return "(" + partExpr(p) + " < " + paramExpr(p) + " OR " + partExpr(p) + " IS NULL)";
        }
        ps.push_back(row.at(p.column));
        return partExpr(p) + (p.ascending ? " > " : " < ") + paramExpr(p);
    };

    std::string out;
    // For A ascending and B descending after the row (5, 7) this gives "((A > ?) OR (A = ? AND B <
    // ?))" with parameters 5, 5, 7. eq() and beyond() push values as they write their '?', so the
    // call order matters.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string term;
        for (std::size_t j = 0; j < i; ++j)
            term += eq(parts[j], params) + " AND ";
        term += beyond(parts[i], params);
        out += (out.empty() ? "(" : " OR (") + term + ")";
    }
    if (inclusive) {
        std::string term;
        for (std::size_t j = 0; j < parts.size(); ++j)
            term += (j ? " AND " : "") + eq(parts[j], params);
        out += " OR (" + term + ")";
    }
    return "(" + out + ")";
}

bool BrowseQuery::read(Direction dir, Anchor anchor, const RowValues *anchorRow, int limit,
                       std::vector<RowValues> &out, int prefix)
{
    error_ = {};
    // Backward travel flips a copy of the order; the NULLS placement below follows the flipped
    // direction, which makes the result the exact mirror of a forward read.
    SortOrder travel = effective_;
    if (dir == Direction::Backward)
        for (SortPart &p : travel)
            p.ascending = !p.ascending;

    std::string sql = "SELECT " + columnList_ + " FROM " + table_.name;
    std::vector<db::Value> params;
    std::string where;
    for (const Range &r : ranges_) {
        where += (where.empty() ? "" : " AND ") + table_.columns.at(r.column).name + " = ?";
        params.push_back(r.value);
    }
    if (!filter_.empty()) {
        where += (where.empty() ? "(" : " AND (") + filter_ + ")";
        params.insert(params.end(), filterParams_.begin(), filterParams_.end());
    }
    if (anchor != Anchor::None && anchorRow) {
        SortOrder parts = travel;
        // Only the comparison is shortened; ORDER BY below still uses all parts, so rows that tie
        // on the prefix keep their full order.
        if (prefix >= 0 && prefix < int(parts.size()))
            parts.resize(prefix);
        std::string cond = anchorCondition(parts, *anchorRow, anchor == Anchor::AtOrAfter, params);
        if (!cond.empty())
            where += (where.empty() ? "" : " AND ") + cond;
    }
    if (!where.empty())
        sql += " WHERE " + where;
    std::string orderBy;
    for (const SortPart &p : travel) {
        orderBy += (orderBy.empty() ? "" : ", ") + partExpr(p) + (p.ascending ? " ASC" : " DESC");
        if (nullable(p))
            orderBy += p.ascending ? " NULLS FIRST" : " NULLS LAST";
    }
    if (!orderBy.empty())
        sql += " ORDER BY " + orderBy;
    sql += " LIMIT " + std::to_string(std::max(limit, 1));
    lastSql_ = sql;

    std::unique_ptr<db::Cursor> c = run(sql, params, error_);
    if (!c)
        return false;
    // Rows are appended to what `out` already holds, and those read before a cursor error stay
    // there although the result is false.
    while (c->next())
        out.push_back(rowFrom(*c));
    if (c->error()) {
        error_ = c->error();
        return false;
    }
    return true;
}

std::unique_ptr<db::Cursor> BrowseQuery::run(const std::string &sql, const std::vector<db::Value> &params,
                                              db::Error &error)
{
    db::Statement *st = db_.prepareCached(sql);
    if (!st) {
        error = db_.error();
        return nullptr;
    }
    std::unique_ptr<db::Cursor> c = st->query(params);
    if (!c)
        error = st->error();
    return c;
}

RowValues BrowseQuery::rowFrom(const db::Cursor &c) const
{
    return rowFrom(c, cursorColumn_);
}

RowValues BrowseQuery::rowFrom(const db::Cursor &c, const std::vector<int> &columns) const
{
    RowValues row;
    row.reserve(table_.columns.size());
    // The result has a value for each table column whatever was selected, so callers can index it
    // by table column.
    for (std::size_t i = 0; i < table_.columns.size(); ++i) {
        int col = columns.empty() ? int(i) : columns[i];
        file::Type t = table_.columns[i].type;
        row.push_back(col < 0 ? file::View::cleared(t) : file::View::readValue(c, col, t));
    }
    return row;
}

} // namespace ui
