#include "host/lookups/LookupList.h"

#include "host/session/Session.h"
#include "platform/date/Date.h"
#include "platform/file/FileManager.h"
#include "platform/text/Picture.h"
#include "platform/text/Text.h"

#include <algorithm>

namespace host {

namespace {

using file::Type;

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
        try { return int64_t(std::stoll(raw)); } catch (...) { return int64_t(0); }
    }
}

std::string displayText(const file::ColumnDef &c, const std::string &raw)
{
    if (c.type == Type::Date) {
        if (auto d = date::fromIso(raw)) return date::formatDmy(*d);
        return {};
    }
    return text::clip(raw);
}

} // namespace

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
    for (const auto &f : spec_.filters) {
        int col = def_->column(f.column);
        if (col < 0) {
            error_ = "unknown column " + f.column + " of " + spec_.table;
            return;
        }
        filterCols_.push_back(col);
    }
    for (const auto &p : key->parts) {
        if (std::find(filterCols_.begin(), filterCols_.end(), p.column) != filterCols_.end())
            continue;   // fixed by equality: it orders nothing
        freeParts_.push_back(p.column);
        freeAscending_.push_back(p.ascending);
    }
    if (freeParts_.empty()) {
        error_ = "key " + key->name + " of " + spec_.table + " has nothing to order by";
        return;
    }
    locatorCol_ = freeParts_.front();
    valid_ = true;
}

std::string LookupList::bufferLocator() const
{
    file::FileManager *fm = session_.access(spec_.table);
    if (!fm || locatorCol_ < 0)
        return {};
    return text::clip(fm->buffer().text(locatorCol_));
}

bool LookupList::restart(std::string_view locator)
{
    locator_ = text::clip(locator);
    rows_.clear();
    atEnd_ = false;
    error_.clear();
    return valid() && readPage(true);
}

bool LookupList::fetchMore()
{
    if (!valid() || atEnd_)
        return false;
    return readPage(false);
}

bool LookupList::readPage(bool first)
{
    const auto &cols = def_->columns;
    // Selected: shown columns, primary key, free key parts (by position).
    std::vector<int> selected = shownCols_;
    selected.insert(selected.end(), primaryCols_.begin(), primaryCols_.end());
    selected.insert(selected.end(), freeParts_.begin(), freeParts_.end());

    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < selected.size(); ++i)
        sql += (i ? ", " : "") + cols[selected[i]].name;
    sql += " FROM " + def_->name;

    std::vector<std::string> where;
    std::vector<db::Value> params;
    for (std::size_t i = 0; i < filterCols_.size(); ++i) {
        where.push_back(cols[filterCols_[i]].name + " = ?");
        params.push_back(paramFor(cols[filterCols_[i]], text::clip(spec_.filters[i].value)));
    }
    if (!locator_.empty()) {
        const auto &c = cols[locatorCol_];
        where.push_back(c.name + (freeAscending_.front() ? " >= ?" : " <= ?"));
        params.push_back(paramFor(c, locator_));
    }
    if (!first && !rows_.empty()) {
        // After the last row read: (p1 > a) OR (p1 = a AND p2 > b) ...
        const Row &last = rows_.back();
        std::string after;
        for (std::size_t i = 0; i < freeParts_.size(); ++i) {
            std::string term;
            for (std::size_t j = 0; j < i; ++j) {
                term += cols[freeParts_[j]].name + " = ? AND ";
                params.push_back(paramFor(cols[freeParts_[j]], last.order[j]));
            }
            term += cols[freeParts_[i]].name + (freeAscending_[i] ? " > ?" : " < ?");
            params.push_back(paramFor(cols[freeParts_[i]], last.order[i]));
            after += (i ? " OR (" : "(") + term + ")";
        }
        where.push_back("(" + after + ")");
    }
    for (std::size_t i = 0; i < where.size(); ++i)
        sql += (i ? " AND " : " WHERE ") + where[i];
    sql += " ORDER BY ";
    for (std::size_t i = 0; i < freeParts_.size(); ++i)
        sql += (i ? ", " : "") + cols[freeParts_[i]].name + (freeAscending_[i] ? "" : " DESC");
    sql += " LIMIT " + std::to_string(pageSize);

    auto cur = session_.db().query(sql, params);
    if (!cur) {
        error_ = session_.db().error().message;
        atEnd_ = true;
        return false;
    }
    int read = 0;
    while (cur->next()) {
        Row r;
        int c = 0;
        for (int col : shownCols_)
            r.shown.push_back(displayText(cols[col], cur->text(c++)));
        for (std::size_t i = 0; i < primaryCols_.size(); ++i)
            r.primary.push_back(cur->text(c++));
        for (std::size_t i = 0; i < freeParts_.size(); ++i)
            r.order.push_back(cur->text(c++));
        rows_.push_back(std::move(r));
        ++read;
    }
    if (cur->error()) {
        error_ = cur->error().message;
        atEnd_ = true;
        return false;
    }
    atEnd_ = read < pageSize;
    return read > 0;
}

bool LookupList::choose(std::size_t index)
{
    if (!valid() || index >= rows_.size())
        return false;
    file::FileManager *fm = session_.access(spec_.table);
    file::Record &buf = fm->buffer();
    buf.clear();
    const Row &r = rows_[index];
    for (std::size_t i = 0; i < primaryCols_.size(); ++i)
        buf.setText(primaryCols_[i], r.primary[i]);
    const file::KeyDef *primary = def_->primaryKey();
    if (!primary) primary = spec_.key.empty() ? nullptr : def_->key(spec_.key);
    return primary && fm->fetch(*primary);
}

} // namespace host
