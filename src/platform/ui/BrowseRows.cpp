#include "platform/ui/BrowseRows.h"

#include "platform/date/Date.h"
#include "platform/text/Picture.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <stdexcept>

namespace ui {

namespace {

// Rows a streamed read hands on at a time (its lookups read per batch). A
// batch is a round trip (FETCH and lookups) in the reader's transaction:
// 50,000 rows of a status list take 20 of them, not 200.
constexpr int kStreamBatch = 5000;

// Without a picture the value's type picks the form, a date becoming day-month-year text. With
// one, a date is formatted as its day number. Null matches no branch and gives empty text.
QString display(const db::Value &v, const std::string &picture)
{
    std::string out;
    if (auto *s = std::get_if<std::string>(&v))
        out = picture.empty() ? *s : text::format(*s, picture);
    else if (auto *d = std::get_if<double>(&v))
        out = picture.empty() ? text::numberText(*d) : text::format(*d, picture);
    else if (auto *i = std::get_if<int64_t>(&v))
        out = picture.empty() ? std::to_string(*i) : text::format(double(*i), picture);
    else if (auto *dn = std::get_if<db::DayNumber>(&v))
        out = picture.empty() ? date::formatDmy(dn->days) : text::format(double(dn->days), picture);
    return QString::fromStdString(out).trimmed();
}

} // namespace

BrowseRows::BrowseRows(db::Connection &db, file::Record &buffer, const BrowseHooks &hooks)
    : db_(db), buffer_(buffer), hooks_(hooks), view_(db, buffer.def())
{
    // One reference per column, in table order, so refs_ is indexed by column number. The
    // references reach into the buffer, which must outlive this object.
    for (std::size_t i = 0; i < buffer.def().columns.size(); ++i)
        refs_.push_back(buffer.field(int(i)));
    view_.setLeadingBound(false);
}

// Record::set and Record::get, with the text fields reached directly: rows
// go in and out of the buffer a column at a time.
void BrowseRows::setColumn(int col, const db::Value &v)
{
    const file::FieldRef &f = refs_[col];
    const std::string *s = std::get_if<std::string>(&v);
    // Trailing padding is clipped first, then the text is cut to the field's width, so a longer
    // value cannot overrun the field.
    if (s && f.text) {
        f.text->assignCut(text::clipView(*s), std::size_t(f.width));
        return;
    }
    // The values a column of its type reads, straight into the buffer; the
    // rest (conversions, ranges) through the record.
    if (f.type == file::Type::Real) {
        if (auto *d = std::get_if<double>(&v)) {
            *f.real = *d;
            return;
        }
    } else if (f.type == file::Type::Long) {
        auto *i = std::get_if<int64_t>(&v);
        // The field has 32 bits: 2147483647 is stored directly, while 2147483648 goes on to the
        // record's own conversion below.
        if (i && *i >= INT32_MIN && *i <= INT32_MAX) {
            *f.integer = int32_t(*i);
            return;
        }
    } else if (f.type == file::Type::Date) {
        // No date is 0 in the buffer and Null as a value; getColumn() makes the reverse change.
        if (std::holds_alternative<db::Null>(v)) {
            *f.integer = 0;
            return;
        }
        auto *dn = std::get_if<db::DayNumber>(&v);
        if (dn && dn->days >= 0) {
            *f.integer = dn->days;
            return;
        }
    }
    buffer_.set(col, v);
}

// setColumn with the value a cleared buffer holds, as Record::clear leaves it.
void BrowseRows::clearColumn(int col)
{
    file::clearField(refs_[col]);
}

db::Value BrowseRows::getColumn(int col) const
{
    const file::FieldRef &f = refs_[col];
    switch (f.type) {
    case file::Type::CString:
    case file::Type::String: return f.text->clipped();
    case file::Type::Real: return *f.real;
    case file::Type::Long: return int64_t(*f.integer);
    case file::Type::Date: return *f.integer == 0 ? db::Value(db::Null{}) : db::Value(db::DayNumber{*f.integer});
    default: return buffer_.get(col);
    }
}

void BrowseRows::fail()
{
    if (failed)
        failed();
}

// ---------------------------------------------------------------- set-up

void BrowseRows::addField(std::string name, std::function<db::Value()> get,
                          std::function<void(const db::Value &)> put)
{
    fields_.push_back({std::move(name), std::move(get), std::move(put)});
}

BrowseRows::Source BrowseRows::resolve(std::string_view field) const
{
    Source s;
    // Computed fields are searched first, so one with the same name as a table column hides that
    // column. Both indexes stay negative for an unknown name.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (text::sameName(fields_[i].name, field)) {
            s.extra = int(i);
            return s;
        }
    s.column = table().column(field);
    return s;
}

// Keys found by value: equal values hash alike.
std::size_t BrowseRows::KeyHash::operator()(const KeyValues &k) const
{
    std::size_t h = k.size();
    for (const db::Value &v : k) {
        std::size_t x = v.index();
        if (auto *s = std::get_if<std::string>(&v))
            x ^= std::hash<std::string>{}(*s);
        else if (auto *i = std::get_if<int64_t>(&v))
            x ^= std::hash<int64_t>{}(*i);
        else if (auto *d = std::get_if<double>(&v))
            x ^= std::hash<double>{}(*d);
        else if (auto *dn = std::get_if<db::DayNumber>(&v))
            x ^= std::hash<int32_t>{}(dn->days);
        h = h * 1000003u ^ x;
    }
    return h;
}

void BrowseRows::Lookup::clearTarget() const
{
    for (const file::FieldRef &f : refs)
        file::clearField(f);
}

void BrowseRows::addLookup(file::Record &target, const file::KeyDef &key, std::vector<std::string> from,
                           std::vector<std::string> columns)
{
    const file::TableDef &t = target.def();
    Lookup l;
    l.target = &target;
    for (const std::string &f : from) {
        l.from.push_back(table().column(f));
        if (l.from.back() < 0)
            throw std::logic_error("browse over " + table().name + ": unknown lookup field " + f);
    }
    bool usable = key.unique && !key.parts.empty() && key.parts.size() == l.from.size();
    for (const file::KeyPart &p : key.parts)
        usable = usable && t.columns.at(p.column).type != file::Type::Date;
    if (!usable)
        throw std::logic_error("browse over " + table().name + ": lookup key " + key.name +
                               " is not a unique key of its fields");
    l.keyDef = &key;
    for (const file::KeyPart &p : key.parts) {
        l.key.push_back(p.column);
        l.columns.push_back(p.column);
    }
    for (const std::string &name : columns) {
        int c = t.column(name);
        if (c < 0)
            throw std::logic_error("browse over " + table().name + ": unknown lookup column " + name);
        l.columns.push_back(c);
    }
    if (columns.empty())
        for (std::size_t i = 0; i < t.columns.size(); ++i)
            l.columns.push_back(int(i));
    // In table order, as a keyed read fills the buffer.
    std::sort(l.columns.begin(), l.columns.end());
    l.columns.erase(std::unique(l.columns.begin(), l.columns.end()), l.columns.end());
    l.view = std::make_unique<file::View>(db_, t);
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        l.refs.push_back(target.field(int(i)));
    lookups_.push_back(std::move(l));
}

namespace {

// A text as a text field of `width` characters holds it and gives it back
// (Record::set then get): its trailing blanks dropped, cut to the width,
// dropped again.
std::string_view heldText(std::string_view s, int width)
{
    s = text::clipView(s);
    if (s.size() > std::size_t(width))
        s = text::clipView(s.substr(0, text::utf8Prefix(s, std::size_t(width))));
    return s;
}

} // namespace

// The key as a keyed read binds it, `target.key = buffer.from`: a text into
// text fields held as the narrower of the two holds it; anything else
// through both records.
db::Value BrowseRows::keyPart(const Lookup &l, std::size_t part, const db::Value &v)
{
    const file::FieldRef &from = refs_[l.from[part]], &key = l.refs[l.key[part]];
    const std::string *s = std::get_if<std::string>(&v);
    if (s && from.text && key.text)
        return std::string(heldText(*s, std::min(from.width, key.width)));
    buffer_.set(l.from[part], v);
    l.target->set(l.key[part], buffer_.get(l.from[part]));
    return l.target->get(l.key[part]);
}

BrowseRows::KeyValues BrowseRows::keyOf(const Lookup &l, const RowValues &row)
{
    KeyValues k;
    k.reserve(l.key.size());
    for (std::size_t p = 0; p < l.key.size(); ++p)
        k.push_back(keyPart(l, p, row.at(l.from[p])));
    return k;
}

const BrowseColumn &BrowseRows::addColumn(BrowseColumn column)
{
    Source s = resolve(column.field);
    if (s.column < 0 && s.extra < 0)
        throw std::logic_error("browse over " + table().name + ": unknown field " + column.field);
    // Only a column with no alignment of its own gets one here: right for a number picture, left
    // for the others.
    if (!column.align) {
        const auto kind = text::Picture::parse(column.picture).kind;
        column.align = (kind == text::Picture::Kind::Number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    // columns_ and sources_ are parallel: the same index gives a column's look and the place its
    // value comes from.
    columns_.push_back(std::move(column));
    sources_.push_back(s);
    for (Row &r : rows_)
        r.display.clear();
    return columns_.back();
}

void BrowseRows::addRange(int column, std::function<db::Value()> value)
{
    // The function is stored, not its result: apply() and putNone() call it again, so a range
    // follows the program's current value.
    ranges_.emplace_back(column, std::move(value));
}

void BrowseRows::setFilterSql(std::string sql, std::vector<db::Value> params)
{
    filterSql_ = std::move(sql);
    filterParams_ = std::move(params);
}

void BrowseRows::markNeeded(std::vector<bool> &read) const
{
    auto mark = [&read](int c) {
        if (c >= 0 && c < int(read.size()))
            read[c] = true;
    };
    for (const Source &s : sources_)
        mark(s.column);
    if (const file::KeyDef *k = view_.uniqueKey())
        for (const file::KeyPart &p : k->parts)
            mark(p.column);
    for (const auto &r : ranges_)
        mark(r.first);
    for (const Lookup &l : lookups_)
        for (int c : l.from)
            mark(c);
}

// ---------------------------------------------------------------- the statement

void BrowseRows::apply(const SortOrder &order, const std::vector<file::View::Range> &links,
                       const std::vector<bool> *read)
{
    std::vector<file::View::Range> ranges;
    for (auto &[column, value] : ranges_)
        ranges.push_back({column, value()});
    ranges.insert(ranges.end(), links.begin(), links.end());
    view_.setRanges(std::move(ranges));
    view_.setFilter(filterSql_, filterParams_);
    view_.setOrder(order);
    std::vector<int> needed;
    if (read)
        for (std::size_t i = 0; i < read->size(); ++i)
            if ((*read)[i])
                needed.push_back(int(i));
    view_.setColumns(std::move(needed), read ? file::View::Projection::Needed : file::View::Projection::All);
    reading_ = view_.projecting();
    readNow_.clear();
    unreadNow_.clear();
    if (reading_)
        for (std::size_t i = 0; i < table().columns.size(); ++i)
            (view_.reads(int(i)) ? readNow_ : unreadNow_).push_back(int(i));
}

// ---------------------------------------------------------------- reading

// A listed row: the buffer's columns (as the hooks left them) and the
// computed fields. A row read with part of the columns keeps the others
// cleared, as read.
BrowseRows::Row BrowseRows::makeRow(RowValues &read)
{
    Row row;
    row.values = std::move(read);
    row.partial = reading_;
    // The values read, where the buffer still holds them; a text is copied
    // only where the buffer cut it or a hook changed it.
    auto take = [&](int c) {
        const file::FieldRef &f = refs_[c];
        db::Value &v = row.values[c];
        if (f.text) {
            const std::string *s = std::get_if<std::string>(&v);
            const std::string_view held = text::clipView(f.text->str());
            // If the field was cut to 10 characters and the database gave 12, the texts differ and
            // the 10 held are stored. Equal texts keep the string already moved in, which saves a
            // copy.
            if (!s || std::string_view(*s) != held)
                v = std::string(held);
        } else {
            v = getColumn(c);
        }
    };
    if (reading_)
        for (int c : readNow_)
            take(c);
    else
        for (std::size_t i = 0; i < row.values.size(); ++i)
            take(int(i));
    row.extras.reserve(fields_.size());
    // A field without a getter still gets an empty value, so extras keeps the same indexes as
    // fields_.
    for (const Field &f : fields_)
        row.extras.push_back(f.get ? f.get() : db::Value());
    return row;
}

// The key values of rows batch[from..], as a keyed read would bind them,
// then one statement per lookup for all of them.
bool BrowseRows::readLookups(const std::vector<RowValues> &batch, std::size_t from)
{
    for (Lookup &l : lookups_)
        l.found.clear();
    for (Lookup &l : lookups_) {
        // Each key once, in the order the rows first name it.
        std::vector<KeyValues> keys;
        keys.reserve(batch.size() - from);
        for (std::size_t r = from; r < batch.size(); ++r) {
            KeyValues k = keyOf(l, batch[r]);
            if (l.found.emplace(k, RowValues()).second)
                keys.push_back(std::move(k));
        }
        l.found.clear();
        for (int c : l.from)
            buffer_.set(c, batch[from].at(c));
        // The target's buffer is left as the keys went through it: putLookups
        // clears it before it puts the row's.
        if (keys.empty())
            continue;
        std::vector<RowValues> rows;
        if (!l.view->readByKeys(*l.keyDef, keys, l.columns, rows)) {
            lookupError_ = l.view->error();
            for (Lookup &each : lookups_)
                each.clearTarget();
            return false;
        }
        // Found by the key as the target's buffer holds it.
        for (RowValues &row : rows) {
            KeyValues k;
            k.reserve(l.key.size());
            for (int c : l.key) {
                const std::string *t = std::get_if<std::string>(&row[c]);
                if (t && l.refs[c].text) {
                    k.emplace_back(std::string(heldText(*t, l.refs[c].width)));
                    continue;
                }
                l.target->set(c, row[c]);
                k.push_back(l.target->get(c));
            }
            l.found.emplace(std::move(k), std::move(row));
        }
    }
    return true;
}

void BrowseRows::putLookups()
{
    for (Lookup &l : lookups_) {
        l.clearTarget();
        // The buffer as the hooks left it.
        KeyValues k;
        k.reserve(l.key.size());
        for (std::size_t p = 0; p < l.key.size(); ++p)
            k.push_back(keyPart(l, p, getColumn(l.from[p])));
        auto it = l.found.find(k);
        // The found row's columns include the key, held as just set.
        if (it == l.found.end()) {
            l.clearTarget();
            continue;
        }
        // Texts straight into their fields, as Record::set puts them.
        for (int c : l.columns) {
            const db::Value &v = it->second[c];
            const std::string *t = std::get_if<std::string>(&v);
            if (t && l.refs[c].text)
                l.refs[c].text->assignCut(text::clipView(*t), std::size_t(l.refs[c].width));
            else
                l.target->set(c, v);
        }
    }
}

// Listed rows in a direction; the last row read (listed or not) becomes the
// cursor paging goes on from that way.
bool BrowseRows::read(file::View::Direction dir, file::View::Anchor anchor, const RowValues *from, int want,
                      std::vector<Row> &out, bool &exhausted, int prefix,
                      const std::function<void(std::vector<Row> &)> &take)
{
    lookupError_ = {};
    const std::size_t start = out.size();
    bool looked = lookups_.empty();
    auto visit = [&](std::vector<RowValues> &batch, std::size_t i) {
        if (i == 0)
            looked = lookups_.empty();
        const RowValues &r = batch[i];
        if (reading_) {
            // The columns not read hold cleared values: cleared in place.
            for (int c : readNow_)
                setColumn(c, r[c]);
            for (int c : unreadNow_)
                clearColumn(c);
        } else {
            for (std::size_t c = 0; c < r.size(); ++c)
                setColumn(int(c), r[c]);
        }
        RecordAction a = hooks_.validateRecord ? hooks_.validateRecord() : RecordAction::Ok;
        if (a == RecordAction::OutOfRange)
            return file::View::RowAction::Stop;
        if (a == RecordAction::Filtered)
            return file::View::RowAction::Skip;
        // Looked up from the first listed row on, so that the other
        // tables' buffers change only where a per-row read would.
        if (!looked) {
            looked = true;
            if (!readLookups(batch, i))
                fail();
        }
        if (!lookups_.empty())
            putLookups();
        if (hooks_.setQueueRecord)
            hooks_.setQueueRecord();
        out.push_back(makeRow(batch[i]));
        if (take && i + 1 == batch.size()) {
            take(out);
            out.clear();
        }
        return file::View::RowAction::Take;
    };
    RowValues cursor;
    // A streamed read looks its lookups up a few pages at a time.
    bool ok = want < 0 ? view_.stream(dir, anchor, from, std::max(pageSize_, kStreamBatch), visit, cursor, exhausted,
                                      prefix)
                       : view_.walk(dir, anchor, from, std::max(1, want - int(start)),
                                    std::max(pageSize_, want - int(start)), visit, cursor, exhausted, prefix);
    if (take && !out.empty()) {
        take(out);
        out.clear();
    }
    pageError_ = view_.error();
    if (!ok)
        fail();
    if (!cursor.empty()) {
        if (dir == file::View::Direction::Forward)
            tailCursor_ = std::move(cursor);
        else
            headCursor_ = std::move(cursor);
    }
    return ok;
}

void BrowseRows::forgetCursors()
{
    headCursor_.clear();
    tailCursor_.clear();
}

BrowseRows::Loaded BrowseRows::readEnd(bool fromStart)
{
    // Cursors of the previous list would otherwise survive a read that finds nothing.
    forgetCursors();
    Loaded l;
    bool exhausted = false;
    read(fromStart ? file::View::Direction::Forward : file::View::Direction::Backward, file::View::Anchor::None,
         nullptr, pageSize_, l.rows, exhausted);
    // A backward read yields the last row first, while the list is kept in ascending position.
    if (!fromStart)
        std::reverse(l.rows.begin(), l.rows.end());
    // read() has set the cursor on the far side only; the near side takes the outermost listed
    // row.
    if (!l.rows.empty()) {
        if (fromStart)
            headCursor_ = l.rows.front().values;
        else
            tailCursor_ = l.rows.back().values;
    }
    // The end the read started from is reached by definition; the other one only if the walk ran
    // out of rows, as with 5 rows and a page of 20.
    l.atStart = fromStart || exhausted;
    l.atEnd = !fromStart || exhausted;
    l.select = fromStart ? 0 : int(l.rows.size()) - 1;
    return l;
}

// Loads a page from the anchor on and about half a page before it. When nothing lies at or after
// the anchor it returns false, leaving `out` untouched but the old cursors forgotten.
bool BrowseRows::readAround(const RowValues &anchor, bool inclusive, int prefix, Loaded &out)
{
    std::vector<Row> fwd, back;
    bool fwdEnd = false, backEnd = false;
    forgetCursors();
    read(file::View::Direction::Forward, inclusive ? file::View::Anchor::AtOrAfter : file::View::Anchor::After,
         &anchor, pageSize_, fwd, fwdEnd, prefix);
    if (fwd.empty())
        return false;
    // The backward read starts from the first row really found, not from the anchor, which may be
    // no existing row or match on a prefix only. This way the two halves neither overlap nor leave
    // a gap.
    RowValues from = fwd.front().values;
    read(file::View::Direction::Backward, file::View::Anchor::After, &from, std::max(1, pageSize_ / 2), back,
         backEnd);
    // With no listed row in front, paging up starts from the first row of the list.
    if (back.empty())
        headCursor_ = std::move(from);
    std::reverse(back.begin(), back.end());
    // The first row found follows those in front of it: with 10 rows before, it is selected at
    // index 10.
    out.select = int(back.size());
    back.insert(back.end(), std::make_move_iterator(fwd.begin()), std::make_move_iterator(fwd.end()));
    out.rows = std::move(back);
    out.atStart = backEnd;
    out.atEnd = fwdEnd;
    return true;
}

std::vector<BrowseRows::Row> BrowseRows::readForward(bool &exhausted)
{
    std::vector<Row> fwd;
    // A copy is passed because read() replaces tailCursor_ with the new position.
    RowValues from = tailCursor_;
    read(file::View::Direction::Forward, file::View::Anchor::After, &from, pageSize_, fwd, exhausted);
    return fwd;
}

std::vector<BrowseRows::Row> BrowseRows::readRest(const std::function<void(std::vector<Row> &)> &take)
{
    std::vector<Row> rest;
    RowValues from = tailCursor_;
    bool exhausted = false;
    read(file::View::Direction::Forward, file::View::Anchor::After, &from, -1, rest, exhausted, -1, take);
    return rest;
}

// The rows come nearest first, the order prepend() expects; they are not reversed here.
std::vector<BrowseRows::Row> BrowseRows::readBackward(bool &exhausted)
{
    std::vector<Row> back;
    RowValues from = headCursor_;
    read(file::View::Direction::Backward, file::View::Anchor::After, &from, pageSize_, back, exhausted);
    return back;
}

// ---------------------------------------------------------------- the rows

void BrowseRows::assign(std::vector<Row> rows)
{
    rows_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

void BrowseRows::append(std::vector<Row> rows)
{
    for (Row &r : rows)
        rows_.push_back(std::move(r));
}

void BrowseRows::prepend(std::vector<Row> rows)
{
    // Pushing one at a time to the front turns the order round: c, b, a put before d gives a, b,
    // c, d. Indexes of the rows already held grow by the number added.
    for (Row &r : rows)
        rows_.push_front(std::move(r));
}

// Brings a stored row back into the buffer and the program's computed fields without calling the
// hooks or reading lookups. The index is not checked, so it must be that of a held row.
void BrowseRows::putRow(int row)
{
    const Row &r = rows_[std::size_t(row)];
    for (std::size_t i = 0; i < r.values.size(); ++i)
        setColumn(int(i), r.values[i]);
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].put)
            fields_[i].put(r.extras[i]);
}

void BrowseRows::putNone()
{
    // The ranges are set after clearing, so with no row the buffer still holds the values that the
    // list is limited to.
    buffer_.clear();
    for (auto &[column, value] : ranges_)
        buffer_.set(column, value());
    for (const Field &f : fields_)
        if (f.put)
            f.put(db::Value());
}

// The row's other columns, by its unique key. When the row has changed since
// its page was read, the list shows it as it is now; when it is gone, it
// stays as read.
bool BrowseRows::completeRow(int row, bool &changed)
{
    changed = false;
    Row &r = rows_[std::size_t(row)];
    RowValues full;
    bool found = view_.readByKey(r.values, full);
    // Not found and failed both come back as false; only a failure sets the view's error, and then
    // the row stays partial.
    if (!found && view_.error()) {
        lookupError_ = view_.error();
        return false;
    }
    // A row that is gone is marked complete too, so it will not count as partly read any longer.
    r.partial = false;
    if (!found)
        return true;
    // Only table columns on show are compared. Computed fields are not worked out again, and a
    // change in a hidden column replaces the value without reporting `changed`.
    bool shownSame = std::all_of(sources_.begin(), sources_.end(), [&](const Source &s) {
        return s.column < 0 || full.at(s.column) == r.values.at(s.column);
    });
    r.values = std::move(full);
    if (!shownSame) {
        r.display.clear();
        changed = true;
    }
    return true;
}

// Looks a field up by name, shown or not. A row outside the list or an unknown name gives Null
// rather than an exception.
db::Value BrowseRows::value(int row, std::string_view field) const
{
    if (row < 0 || row >= int(rows_.size()))
        return db::Null{};
    Source s = resolve(field);
    if (s.extra >= 0)
        return rows_[row].extras.at(s.extra);
    if (s.column >= 0)
        return rows_[row].values.at(s.column);
    return db::Null{};
}

QString BrowseRows::cellText(int row, int column) const
{
    if (row < 0 || row >= int(rows_.size()) || column < 0 || column >= int(columns_.size()))
        return {};
    // Each cell formatted when first asked for: most cells of a page are
    // never drawn, and sizing the columns asks for a few of them only.
    const Row &r = rows_[row];
    if (r.display.size() != columns_.size()) {
        r.display.clear();
        r.display.resize(columns_.size());
    }
    QString &t = r.display[std::size_t(column)];
    if (t.isNull())
        t = cellText(r, column);
    return t;
}

QString BrowseRows::cellText(const Row &r, int column) const
{
    if (column < 0 || column >= int(columns_.size()))
        return {};
    const Source &s = sources_[std::size_t(column)];
    const db::Value &v = s.extra >= 0 ? r.extras[s.extra] : r.values[s.column];
    return display(v, columns_[std::size_t(column)].picture);
}

// The raw value behind a cell, without its picture. Neither index is checked, and the reference
// points into the held row, so it must not be kept across a change of the list.
const db::Value &BrowseRows::shownValue(int row, int column) const
{
    const Row &r = rows_[std::size_t(row)];
    const Source &s = sources_[std::size_t(column)];
    return s.extra >= 0 ? r.extras[s.extra] : r.values[s.column];
}

bool BrowseRows::isTableField(std::string_view field) const
{
    if (field.empty())
        return false;
    // Follows the precedence of resolve(): a computed field hides a table column of the same name,
    // so such a name is not a table field.
    for (const Field &f : fields_)
        if (text::sameName(f.name, field))
            return false;
    return table().column(field) >= 0;
}

bool BrowseRows::readsField(std::string_view field) const
{
    const Source s = resolve(field);
    return s.column < 0 || !reading_ || view_.reads(s.column);
}

} // namespace ui
