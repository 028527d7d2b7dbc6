#include "platform/file/FileManager.h"

#include "platform/file/View.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace file {

namespace {

constexpr int kPageRows = 100;
// Rows a streamed statement fetches at a time on PostgreSQL.
constexpr int kStreamBatch = 500;

bool startsWithWord(std::string_view s, std::string_view word)
{
    if (s.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[i])) != word[i])
            return false;
    return s.size() == word.size() || !(std::isalnum(static_cast<unsigned char>(s[word.size()])) || s[word.size()] == '_');
}

// Statements whose answer is rows.
bool returnsRows(std::string_view sql)
{
    std::size_t i = 0;
    while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '('))
        ++i;
    sql.remove_prefix(i);
    for (std::string_view w : {"SELECT", "WITH", "VALUES", "PRAGMA", "EXPLAIN", "SHOW", "TABLE"})
        if (startsWithWord(sql, w))
            return true;
    return false;
}

db::Error ownError(std::string message)
{
    db::Error e;
    e.code = -1;
    e.message = std::move(message);
    return e;
}

bool cleared(const db::Value &v)
{
    return std::holds_alternative<db::Null>(v)
           || (std::holds_alternative<std::string>(v) && std::get<std::string>(v).empty())
           || (std::holds_alternative<int64_t>(v) && std::get<int64_t>(v) == 0)
           || (std::holds_alternative<double>(v) && std::get<double>(v) == 0);
}

} // namespace

struct FileManager::Impl {
    enum class Mode { None, Walk, Rows, Stream };

    Mode mode = Mode::None;
    std::vector<ValueRow> rows;   // the page / result in hand
    std::size_t pos = 0;

    // A streamed statement: its cursor and the columns it fills.
    std::unique_ptr<db::Cursor> cursor;
    std::size_t cursorColumns = 0;

    // Key walk: the view in key order and where the next page starts.
    std::unique_ptr<View> walk;
    ValueRow start;               // the buffer's values when set() ran
    int prefix = 0;               // key parts the start compares; 0: from the beginning
    bool started = false;
    bool exhausted = false;

    // The statement for sql from the connection's cache; null with error set.
    static db::Statement *statement(db::Connection &db, const std::string &sql, db::Error &error)
    {
        db::Statement *st = db.prepareCached(sql);
        if (!st) {
            error = db.error();
            if (!error)
                error = ownError("cannot prepare " + sql);
        }
        return st;
    }

    // Runs a statement that answers no rows; null, with error set, when it fails.
    // failing names the step for an engine that gives no message ("update of " + table + " failed").
    static db::Statement *execute(db::Connection &db, const std::string &sql, const std::vector<db::Value> &params,
                                  db::Error &error, const char *failing, const std::string &table)
    {
        db::Statement *st = statement(db, sql, error);
        if (st && !st->exec(params)) {
            error = st->error();
            if (!error)
                error = ownError(failing + table + " failed");
            return nullptr;
        }
        return st;
    }
};

FileManager::FileManager(db::Connection &db, Record &buffer, ErrorSink *errors)
    : db_(db), buffer_(buffer), errors_(errors), impl_(std::make_unique<Impl>())
{
}

FileManager::~FileManager() = default;

// Column n of a statement's row into field n; the row has the statement's
// columns that the table has.
static ValueRow statementRow(const db::Cursor &cur, const TableDef &t, std::size_t columns)
{
    ValueRow row;
    row.reserve(columns);
    for (std::size_t i = 0; i < columns; ++i)
        row.push_back(View::readValue(cur, int(i), t.columns[i].type));
    return row;
}

void FileManager::endSql()
{
    Impl &m = *impl_;
    m.cursor.reset();
    if (m.mode == Impl::Mode::Rows || m.mode == Impl::Mode::Stream) {
        std::vector<ValueRow>().swap(m.rows);
        m.pos = 0;
        m.mode = Impl::Mode::None;
    }
}

void FileManager::report(const char *operation)
{
    if (error_ && errors_)
        errors_->fileError(def().name, operation, error_);
}

bool FileManager::fetch(const KeyDef &key)
{
    if (tryFetch(key))
        return true;
    report("fetch");
    return false;
}

bool FileManager::fetch(std::string_view keyName)
{
    const KeyDef *k = def().key(keyName);
    if (!k) {
        error_ = ownError("unknown key " + std::string(keyName) + " of " + def().name);
        report("fetch");
        return false;
    }
    return fetch(*k);
}

bool FileManager::tryFetch(const KeyDef &key)
{
    return fetchBy(key, false);
}

bool FileManager::tryFetchLocked()
{
    const KeyDef *pk = def().primaryKey();
    if (!pk)
        throw std::logic_error("FileManager::tryFetchLocked: " + def().name + " has no primary key");
    return fetchBy(*pk, true);
}

bool FileManager::fetchBy(const KeyDef &key, bool locked)
{
    error_ = {};
    const TableDef &t = def();
    std::vector<db::Value> values;
    bool anyNull = false;
    for (const KeyPart &p : key.parts) {
        values.push_back(buffer_.get(p.column));
        anyNull = anyNull || std::holds_alternative<db::Null>(values.back());
    }
    if (locked && (anyNull || t.selectByKeySql().empty()))
        throw std::logic_error("FileManager::tryFetchLocked: the key of " + t.name + " is not set");
    if (key.primary && !anyNull && !t.selectByKeySql().empty()) {
        db::Statement *st =
            Impl::statement(db_, locked ? db_.lockingSelect(t.selectByKeySql()) : t.selectByKeySql(), error_);
        if (!st)
            return false;
        std::unique_ptr<db::Cursor> cur = st->query(values);
        if (!cur) {
            error_ = st->error();
            return false;
        }
        if (!cur->next()) {
            error_ = cur->error();
            return false;
        }
        ValueRow row = View::readRow(*cur, t);
        while (cur->next()) {
        }
        View::toRecord(row, buffer_);
        return true;
    }
    // Any other key: the first row with those values, in primary-key order.
    View v(db_, t);
    std::vector<View::Range> ranges;
    for (std::size_t i = 0; i < key.parts.size(); ++i)
        ranges.push_back({key.parts[i].column, values[i]});
    v.setRanges(std::move(ranges));
    View::Page page;
    if (!v.first(1, page)) {
        error_ = v.error();
        return false;
    }
    if (page.rows.empty())
        return false;
    View::toRecord(page.rows.front(), buffer_);
    return true;
}

void FileManager::set(const KeyDef &key)
{
    Impl &m = *impl_;
    error_ = {};
    m.cursor.reset();
    m.mode = Impl::Mode::Walk;
    m.rows.clear();
    m.pos = 0;
    m.walk = std::make_unique<View>(db_, def());
    m.walk->setOrder(orderOf(key));
    m.started = false;
    m.exhausted = false;
    // A cleared key starts at the beginning; otherwise the walk starts at the
    // buffer's values of the key's own parts (rows with equal values all come,
    // whatever their tie-breakers). A cleared descending part means the start
    // of that part's order, so the comparison ends before it.
    m.start = View::fromRecord(buffer_);
    m.prefix = 0;
    bool anySet = false;
    bool truncated = false;
    for (const KeyPart &p : key.parts) {
        bool isClear = cleared(m.start[p.column]);
        anySet = anySet || !isClear;
        if (!p.ascending && isClear)
            truncated = true;
        if (!truncated)
            ++m.prefix;
    }
    if (!anySet)
        m.prefix = 0;
}

void FileManager::set(std::string_view keyName)
{
    const KeyDef *k = def().key(keyName);
    if (!k) {
        impl_->mode = Impl::Mode::None;
        error_ = ownError("unknown key " + std::string(keyName) + " of " + def().name);
        report("set");
        return;
    }
    set(*k);
}

bool FileManager::next()
{
    Impl &m = *impl_;
    if (m.mode == Impl::Mode::None) {
        error_ = {};
        return false;
    }
    if (m.mode == Impl::Mode::Stream) {
        if (m.cursor && m.cursor->next()) {
            View::toRecord(statementRow(*m.cursor, def(), m.cursorColumns), buffer_);
            error_ = {};
            return true;
        }
        error_ = m.cursor ? m.cursor->error() : db::Error{};
        // The walk is over: the cursor goes (and with it what it holds on
        // the server).
        m.cursor.reset();
        m.mode = Impl::Mode::None;
        return false;
    }
    if (m.pos >= m.rows.size() && m.mode == Impl::Mode::Walk && !m.exhausted) {
        // Next page of the key walk.
        View &v = *m.walk;
        View::Page page;
        bool ok;
        if (m.started)
            ok = v.next(m.rows.back(), kPageRows, page);
        else if (m.prefix == 0)
            ok = v.first(kPageRows, page);
        else
            ok = v.page(View::Direction::Forward, View::Anchor::AtOrAfter, &m.start, kPageRows, page, m.prefix);
        m.started = true;
        m.pos = 0;
        if (!ok) {
            error_ = v.error();
            m.rows.clear();
            m.exhausted = true;
            report("next");
            return false;
        }
        m.exhausted = page.exhausted || page.rows.empty();
        if (!page.rows.empty())
            m.rows = std::move(page.rows);
        else
            m.rows.clear();
    }
    if (m.pos >= m.rows.size()) {
        // A statement's rows are let go once walked: a long result is not
        // kept for the rest of the run.
        if (m.mode == Impl::Mode::Rows && m.pos > 0) {
            std::vector<ValueRow>().swap(m.rows);
            m.pos = 0;
        }
        error_ = {};
        return false;
    }
    View::toRecord(m.rows[m.pos++], buffer_);
    error_ = {};
    return true;
}

// The table's primary key; null, with error set, when it has none.
static const KeyDef *primaryKey(const TableDef &t, db::Error &error)
{
    const KeyDef *pk = t.primaryKey();
    if (!pk)
        error = ownError(t.name + " has no primary key");
    return pk;
}

bool FileManager::insert()
{
    if (tryInsert())
        return true;
    report("insert");
    return false;
}

bool FileManager::tryInsert()
{
    error_ = {};
    const TableDef &t = def();
    return Impl::execute(db_, t.insertSql(), t.insertValues(buffer_), error_, "insert into ", t.name) != nullptr;
}

bool FileManager::update()
{
    if (tryUpdate())
        return true;
    report("update");
    return false;
}

bool FileManager::tryUpdate()
{
    error_ = {};
    const TableDef &t = def();
    if (!primaryKey(t, error_))
        return false;
    if (t.updateSql().empty())
        return true;   // nothing but the key: nothing to change
    db::Statement *st = Impl::execute(db_, t.updateSql(), t.updateValues(buffer_), error_, "update of ", t.name);
    return st && st->changes() > 0;
}

bool FileManager::remove()
{
    if (tryRemove())
        return true;
    report("remove");
    return false;
}

bool FileManager::tryRemove()
{
    error_ = {};
    const TableDef &t = def();
    if (!primaryKey(t, error_))
        return false;
    db::Statement *st = Impl::execute(db_, t.deleteSql(), t.keyValues(buffer_), error_, "delete from ", t.name);
    return st && st->changes() > 0;
}

bool FileManager::sql(const std::string &statement, Rows rows)
{
    Impl &m = *impl_;
    const TableDef &t = def();
    m.cursor.reset();
    m.mode = Impl::Mode::Rows;
    m.rows.clear();
    m.pos = 0;
    error_ = {};
    std::string text(text::clipView(statement));
    if (!returnsRows(text)) {
        if (!db_.exec(text)) {
            error_ = db_.error();
            if (!error_)
                error_ = ownError("statement failed");
            return false;
        }
        return true;
    }
    const bool streamed = rows == Rows::Streamed;
    std::unique_ptr<db::Cursor> cur = streamed
                                          ? db_.stream(text, kStreamBatch, db::Connection::Outside::HeldCursor)
                                          : db_.query(text);
    if (!cur) {
        error_ = db_.error();
        if (!error_)
            error_ = ownError("statement failed");
        return false;
    }
    std::size_t n = std::min<std::size_t>(std::max(cur->columnCount(), 0), t.columns.size());
    if (streamed) {
        m.mode = Impl::Mode::Stream;
        m.cursor = std::move(cur);
        m.cursorColumns = n;
        return true;
    }
    // All rows are read now, so the caller may use this connection while it
    // walks them (the engines differ in what they allow beside an open cursor).
    while (cur->next())
        m.rows.push_back(statementRow(*cur, t, n));
    if (cur->error()) {
        error_ = cur->error();
        m.rows.clear();
        return false;
    }
    return true;
}

int64_t FileManager::records()
{
    error_ = {};
    std::string sql = "SELECT COUNT(*) FROM " + def().name;
    db::Statement *st = Impl::statement(db_, sql, error_);
    if (!st)
        return 0;
    std::unique_ptr<db::Cursor> cur = st->query({});
    if (!cur) {
        error_ = st->error();
        return 0;
    }
    if (!cur->next()) {
        error_ = cur->error();
        return 0;
    }
    return cur->integer(0);
}

bool FileManager::hasRows()
{
    error_ = {};
    const std::string sql = "SELECT 1 FROM " + def().name + " LIMIT 1";
    db::Statement *st = Impl::statement(db_, sql, error_);
    if (!st)
        return false;
    std::unique_ptr<db::Cursor> cur = st->query({});
    if (!cur) {
        error_ = st->error();
        return false;
    }
    if (cur->next())
        return true;
    error_ = cur->error();
    return false;
}

} // namespace file
