/*
 * Pages through the rows of one table for a lookup window, finds those that fit a typed text and
 * loads the chosen record into the table's buffer. The constructor turns the spec's names into
 * column numbers and prepares the view; valid_ is set only when all of that succeeded. restart()
 * decides how to position on the text and fetchMore() continues after the last row read, both
 * passing their page to take(), which stores the rows and notes the end. choose() then fetches the
 * full record by its key.
 */
#include "host/lookups/LookupList.h"

#include "host/lookups/LookupMatcher.h"
#include "host/session/Session.h"
#include "platform/date/Date.h"
#include "platform/db/SqlText.h"
#include "platform/file/FileManager.h"
#include "platform/text/Picture.h"
#include "platform/text/Text.h"

#include <algorithm>

namespace host {

namespace {

using file::Type;

bool isText(const file::ColumnDef &c) { return c.type == Type::CString || c.type == Type::String; }

// Turns text into the kind of value the column holds. Text that is no ISO date becomes Null, and
// for the remaining types the cast to int64_t drops any fraction.
db::Value paramFor(const file::ColumnDef &c, const std::string &raw)
{
    switch (c.type) {
    case Type::CString:
    case Type::String:
        return raw;
    case Type::Real:
        return text::leadingNumber(raw);   // whatever the user's locale
    case Type::Date:
        if (auto d = date::fromIso(raw)) return db::DayNumber{*d};
        return db::Null{};
    default:
        return int64_t(text::leadingNumber(raw));
    }
}

// A value as the list shows it: texts clipped, dates dd.mm.yyyy.
std::string valueText(const db::Value &v)
{
    if (auto *s = std::get_if<std::string>(&v))
        return text::clip(*s);
    if (auto *i = std::get_if<int64_t>(&v))
        return std::to_string(*i);
    if (auto *d = std::get_if<double>(&v))
        return db::formatReal(*d);
    if (auto *dn = std::get_if<db::DayNumber>(&v))
        return date::formatDmy(dn->days);
    // A value of none of these kinds, such as Null, is shown as empty text.
    return {};
}

// Unlike valueText(), this gives an empty string for numbers and dates, so the row hooks compare
// text values only.
std::string textOf(const db::Value &v)
{
    auto *s = std::get_if<std::string>(&v);
    return s ? *s : std::string();
}

// Goes after each LIKE, so that a backslash in the pattern can mark % or _ as an ordinary
// character.
constexpr const char *kEscape = " ESCAPE '\\'";

} // namespace

// A failed check sets error_ and returns with valid_ still unset; restart(), fetchMore() and
// choose() then refuse to work. Use spec_ in the body, since spec has been moved from.
LookupList::LookupList(Session &session, LookupSpec spec) : session_(session), spec_(std::move(spec))
{
    file::FileManager *fm = session_.access(spec_.table);
    if (!fm) {
        error_ = "unknown table " + spec_.table;
        return;
    }
    def_ = &fm->def();
    const file::KeyDef *key = spec_.key.empty() ? def_->primaryKey() : def_->key(spec_.key);
    const file::KeyDef *primary = def_->primaryKey();
    // Without a primary key the chosen key identifies the rows. choose() makes the same
    // substitution, and the two must agree because primaryCols_ supplies the values for its fetch.
    if (!primary) primary = key;
    if (!key) {
        error_ = "unknown key " + spec_.key + " of " + spec_.table;
        return;
    }
    for (const auto &c : spec_.columns) {
        int col = def_->column(c.column);
        if (col < 0) {
            error_ = "unknown column " + c.column + " of " + spec_.table;
            return;
        }
        shownCols_.push_back(col);
    }
    for (const auto &p : primary->parts)
        primaryCols_.push_back(p.column);
    std::vector<file::View::Range> ranges;
    for (const auto &f : spec_.filters) {
        int col = def_->column(f.column);
        if (col < 0) {
            error_ = "unknown column " + f.column + " of " + spec_.table;
            return;
        }
        ranges.push_back({col, paramFor(def_->columns[col], text::clip(f.value))});
    }
    // The locator is the first key part no filter fixes. For a key on company and code with a
    // filter on company, that is code; without the filter it is company.
    for (const auto &p : key->parts) {
        bool fixed = std::any_of(ranges.begin(), ranges.end(), [&](const auto &r) { return r.column == p.column; });
        if (!fixed) {
            locatorCol_ = p.column;   // fixed by equality parts order nothing
            break;
        }
    }
    if (locatorCol_ < 0) {
        error_ = "key " + key->name + " of " + spec_.table + " has nothing to order by";
        return;
    }
    if (!spec_.searchColumn.empty()) {
        searchCol_ = def_->column(spec_.searchColumn);
        if (searchCol_ < 0) {
            error_ = "unknown column " + spec_.searchColumn + " of " + spec_.table;
            return;
        }
    } else {
        // By default the second shown column is searched, or the locator column when only one is
        // shown.
        searchCol_ = shownCols_.size() > 1 ? shownCols_[1] : locatorCol_;
    }
    view_ = std::make_unique<file::View>(session_.db(), *def_);
    view_->setRanges(std::move(ranges));
    view_->setOrder(file::orderOf(*key));
    // The row hook reads the search column and choose() the key columns, so both are requested
    // even if not displayed.
    std::vector<int> needed = shownCols_;
    needed.insert(needed.end(), primaryCols_.begin(), primaryCols_.end());
    needed.push_back(searchCol_);
    view_->setColumns(needed, file::View::Projection::Needed);
    valid_ = true;
}

std::string LookupList::bufferLocator() const
{
    file::FileManager *fm = session_.access(spec_.table);
    if (!fm || locatorCol_ < 0)
        return {};
    return text::clip(fm->buffer().text(locatorCol_));
}

// The page must stay a reference: callers fill it within the second argument of the same call, and
// a copy could be made before that.
bool LookupList::take(const file::View::Page &page, bool ok)
{
    if (!ok) {
        error_ = view_->error().message;
        // Stops the view from asking for more after a failed read; rows read earlier stay.
        atEnd_ = true;
        return false;
    }
    for (const file::ValueRow &v : page.rows) {
        Row r;
        for (int col : shownCols_)
            r.shown.push_back(valueText(v.at(col)));
        for (int col : primaryCols_)
            r.primary.push_back(valueText(v.at(col)));
        // Indexed by table column number, unlike shown and primary, which follow their own column
        // lists.
        r.values = v;
        rows_.push_back(std::move(r));
    }
    if (!page.last.empty())
        lastRead_ = page.last;
    atEnd_ = page.exhausted;
    return !page.rows.empty();
}

bool LookupList::restart(std::string_view typed)
{
    rows_.clear();
    lastRead_.clear();
    atEnd_ = false;
    error_.clear();
    searching_ = false;
    if (!valid())
        return false;
    file::View &v = *view_;
    // The filter and hook of the previous search must go first, or they would narrow this one.
    v.setFilter({});
    v.setRowHook({});
    const LookupMatcher match(typed);
    file::View::Page page;
    if (match.empty())
        return take(page, v.first(pageSize, page));

    const auto &cols = def_->columns;
    const int code = locatorCol_, name = searchCol_;
    // One matching row is looked up first, then filter and hook are removed and the list is read
    // from that row on. Typing B2 over A1, B1, B2, B21, C1 lists B2, B21 and C1. Without a match
    // the name search below takes over.
    if (isText(cols[code])) {
        // A code beginning with the text: the whole list from there on.
        v.setFilter("UPPER(" + cols[code].name + ") LIKE ?" + kEscape, {match.codePattern()});
        v.setRowHook([match, code](const file::ValueRow &r) {
            return match.codeMatches(textOf(r[code])) ? file::View::RowAction::Take : file::View::RowAction::Skip;
        });
        file::View::Page found;
        const bool ok = v.first(1, found);
        v.setFilter({});
        v.setRowHook({});
        if (!ok)
            return take(found, false);
        if (!found.rows.empty())
            return take(page, v.page(file::View::Direction::Forward, file::View::Anchor::AtOrAfter, &found.rows[0],
                                     pageSize, page));
    } else if (text::parseNumber(match.folded())) {
        // A numeric code: from the first one at or after the number.
        file::ValueRow anchor(cols.size());
        // Only the code cell of the anchor is filled. With codes 100, 200 and 300, typing 150
        // starts the list at 200. A number typed for a numeric code never reaches the name search.
        anchor[code] = paramFor(cols[code], match.folded());
        return take(page, v.locate(code, anchor, pageSize, page));
    }

    // Otherwise the rows with a word of the name (or code) beginning with it.
    searching_ = true;
    std::string filter;
    std::vector<db::Value> params;
    std::vector<int> searched = {code};
    if (name != code)
        searched.push_back(name);
    for (int col : searched) {
        // A numeric code is left out of the LIKE filter, so only the name is searched then.
        if (!isText(cols[col]))
            continue;
        filter += (filter.empty() ? "" : " OR ") + std::string("UPPER(") + cols[col].name + ") LIKE ?" + kEscape;
        params.push_back(match.namePattern());
    }
    if (filter.empty())
        return take(page, true);
    v.setFilter(filter, params);
    // Captured by value because the hook outlives this call: fetchMore() reads further pages of
    // the same search.
    v.setRowHook([match, code, name](const file::ValueRow &r) {
        bool hit = match.nameMatches(textOf(r[code])) || match.nameMatches(textOf(r[name]));
        return hit ? file::View::RowAction::Take : file::View::RowAction::Skip;
    });
    return take(page, v.first(pageSize, page));
}

bool LookupList::fetchMore()
{
    if (!valid() || atEnd_ || lastRead_.empty())
        return false;
    file::View::Page page;
    return take(page, view_->next(lastRead_, pageSize, page));
}

bool LookupList::choose(std::size_t index)
{
    if (!valid() || index >= rows_.size())
        return false;
    file::FileManager *fm = session_.access(spec_.table);
    file::Record &buf = fm->buffer();
    // Cleared first, so that the fetch starts from the key values alone and nothing of an earlier
    // record remains beside them.
    buf.clear();
    const Row &r = rows_[index];
    for (int col : primaryCols_)
        buf.set(col, r.values.at(col));
    const file::KeyDef *primary = def_->primaryKey();
    if (!primary) primary = spec_.key.empty() ? nullptr : def_->key(spec_.key);
    return primary && fm->fetch(*primary);
}

} // namespace host
