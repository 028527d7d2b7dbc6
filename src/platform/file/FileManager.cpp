#include "platform/file/FileManager.h"

#include "platform/date/Date.h"

#include <algorithm>
#include <cctype>

namespace file {

namespace {

constexpr int kPageRows = 100;

bool isNullable(const ColumnDef &c) { return c.type == Type::Date; }

// Reads result column `col` for a field of type t: texts as text, numbers
// typed, dates as their text (ISO or a day number; Record::setText takes both).
db::Value readValue(db::Cursor &cur, int col, Type t)
{
    if (cur.isNull(col))
        return db::Null{};
    switch (t) {
    case Type::Real: return cur.real(col);
    case Type::Long:
    case Type::Short:
    case Type::Byte: return cur.integer(col);
    default: return cur.text(col);
    }
}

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

// The first n result columns of the current row, as fields of t.
std::vector<db::Value> readRow(db::Cursor &cur, const TableDef &t, std::size_t n)
{
    std::vector<db::Value> row;
    row.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        row.push_back(readValue(cur, int(i), t.columns[i].type));
    return row;
}

db::Error ownError(std::string message)
{
    db::Error e;
    e.code = -1;
    e.message = std::move(message);
    return e;
}

} // namespace

struct FileManager::Impl {
    enum class Mode { None, Walk, Rows };

    std::map<std::string, std::unique_ptr<db::Statement>> statements;
    std::string columnList;                 // "A, B, C" in record order

    Mode mode = Mode::None;
    std::vector<std::vector<db::Value>> rows;  // the page / result in hand
    std::size_t pos = 0;

    // Key walk: the order (key parts, then primary-key parts as tie-breakers)
    // and where the next page starts.
    std::vector<KeyPart> order;
    bool uniqueOrder = true;
    std::vector<db::Value> bound;           // empty: from the beginning
    bool inclusive = true;
    bool exhausted = false;
    int64_t offset = 0;                     // only for an order that is not unique

    db::Statement *statement(db::Connection &db, const std::string &sql, db::Error &error)
    {
        auto it = statements.find(sql);
        if (it != statements.end())
            return it->second.get();
        std::unique_ptr<db::Statement> s = db.prepare(sql);
        if (!s) {
            error = db.error();
            if (!error)
                error = ownError("cannot prepare " + sql);
            return nullptr;
        }
        return statements.emplace(sql, std::move(s)).first->second.get();
    }

    // Runs a statement that answers no rows; null, with error set, when it fails.
    // failing names the step for an engine that gives no message ("update of " + table + " failed").
    db::Statement *execute(db::Connection &db, const std::string &sql, const std::vector<db::Value> &params,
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
    for (const ColumnDef &c : buffer_.def().columns) {
        if (!impl_->columnList.empty())
            impl_->columnList += ", ";
        impl_->columnList += c.name;
    }
}

FileManager::~FileManager() = default;

namespace {

// "A = ? AND B IS NULL" for the parts of a key, with their values.
void appendEquals(const TableDef &t, const std::vector<KeyPart> &parts, const std::vector<db::Value> &values,
                  std::string &sql, std::vector<db::Value> &params)
{
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            sql += " AND ";
        const ColumnDef &c = t.columns[parts[i].column];
        if (std::holds_alternative<db::Null>(values[i])) {
            sql += c.name + " IS NULL";
        } else {
            sql += c.name + " = ?";
            params.push_back(values[i]);
        }
    }
}

// Condition "part i comes after value v in key order" (or at it, when
// inclusive). NULL dates sort first ascending and last descending, on both engines.
void appendAfter(const ColumnDef &c, bool ascending, const db::Value &v, bool inclusive,
                 std::string &sql, std::vector<db::Value> &params)
{
    bool null = std::holds_alternative<db::Null>(v);
    if (null) {
        if (ascending)
            sql += inclusive ? "1 = 1" : c.name + " IS NOT NULL";
        else
            sql += inclusive ? c.name + " IS NULL" : "1 = 0";
        return;
    }
    const char *op = ascending ? (inclusive ? " >= ?" : " > ?") : (inclusive ? " <= ?" : " < ?");
    if (!ascending && isNullable(c)) {
        sql += "(" + c.name + op + " OR " + c.name + " IS NULL)";
    } else {
        sql += c.name + op;
    }
    params.push_back(v);
}

} // namespace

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
    error_ = {};
    const TableDef &t = def();
    std::vector<db::Value> values;
    for (const KeyPart &p : key.parts)
        values.push_back(buffer_.get(p.column));
    std::string sql = "SELECT " + impl_->columnList + " FROM " + t.name + " WHERE ";
    std::vector<db::Value> params;
    appendEquals(t, key.parts, values, sql, params);
    if (!key.unique) {
        sql += " ORDER BY ";
        const KeyDef *pk = t.primaryKey();
        bool first = true;
        for (const KeyPart &p : pk ? pk->parts : key.parts) {
            sql += (first ? "" : ", ") + t.columns[p.column].name;
            first = false;
        }
    }
    sql += " LIMIT 1";
    db::Statement *st = impl_->statement(db_, sql, error_);
    if (!st)
        return false;
    std::unique_ptr<db::Cursor> cur = st->query(params);
    if (!cur) {
        error_ = st->error();
        return false;
    }
    if (!cur->next()) {
        error_ = cur->error();
        return false;
    }
    std::vector<db::Value> row = readRow(*cur, t, t.columns.size());
    buffer_.clear();
    for (std::size_t i = 0; i < row.size(); ++i)
        buffer_.set(int(i), row[i]);
    return true;
}

void FileManager::set(const KeyDef &key)
{
    Impl &m = *impl_;
    const TableDef &t = def();
    error_ = {};
    m.mode = Impl::Mode::Walk;
    m.rows.clear();
    m.pos = 0;
    m.order = key.parts;
    m.uniqueOrder = key.unique;
    if (!key.unique) {
        if (const KeyDef *pk = t.primaryKey()) {
            for (const KeyPart &p : pk->parts) {
                bool present = false;
                for (const KeyPart &o : m.order)
                    present = present || o.column == p.column;
                if (!present)
                    m.order.push_back({p.column, true});
            }
            m.uniqueOrder = true;
        }
    }
    m.bound.clear();
    m.inclusive = true;
    m.exhausted = false;
    m.offset = 0;
    // A cleared key starts at the beginning; otherwise the walk starts at the
    // buffer's values of the key's own parts (rows with equal values all come,
    // whatever their tie-breakers). A cleared descending part means the start
    // of that part's order, so the bound ends before it.
    auto cleared = [](const db::Value &v) {
        return std::holds_alternative<db::Null>(v)
               || (std::holds_alternative<std::string>(v) && std::get<std::string>(v).empty())
               || (std::holds_alternative<int64_t>(v) && std::get<int64_t>(v) == 0)
               || (std::holds_alternative<double>(v) && std::get<double>(v) == 0);
    };
    bool anySet = false;
    bool truncated = false;
    for (const KeyPart &p : key.parts) {
        db::Value v = buffer_.get(p.column);
        bool isClear = cleared(v);
        anySet = anySet || !isClear;
        if (!p.ascending && isClear)
            truncated = true;
        if (!truncated)
            m.bound.push_back(std::move(v));
    }
    if (!anySet)
        m.bound.clear();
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
    const TableDef &t = def();
    if (m.mode == Impl::Mode::None) {
        error_ = {};
        return false;
    }
    if (m.pos >= m.rows.size() && m.mode == Impl::Mode::Walk && !m.exhausted) {
        // Next page of the key walk.
        std::string sql = "SELECT " + impl_->columnList + " FROM " + t.name;
        std::vector<db::Value> params;
        if (!m.bound.empty()) {
            sql += " WHERE ";
            std::size_t n = m.bound.size();
            bool rowValue = true;
            for (std::size_t i = 0; i < n; ++i)
                rowValue = rowValue && m.order[i].ascending == m.order[0].ascending
                           && !isNullable(t.columns[m.order[i].column]);
            if (rowValue) {
                // One row-value comparison: both engines turn it into an index range.
                std::string cols, marks;
                for (std::size_t i = 0; i < n; ++i) {
                    cols += (i ? ", " : "") + t.columns[m.order[i].column].name;
                    marks += i ? ", ?" : "?";
                    params.push_back(m.bound[i]);
                }
                const char *op = m.order[0].ascending ? (m.inclusive ? " >= " : " > ") : (m.inclusive ? " <= " : " < ");
                sql += "(" + cols + ")" + op + "(" + marks + ")";
            } else {
                // Mixed directions or NULL dates: part by part, with a plain bound
                // on the first part so that the index range still applies.
                if (!std::holds_alternative<db::Null>(m.bound[0])) {
                    appendAfter(t.columns[m.order[0].column], m.order[0].ascending, m.bound[0], true, sql, params);
                    sql += " AND ";
                }
                sql += "(";
                for (std::size_t i = 0; i < n; ++i) {
                    if (i)
                        sql += " OR ";
                    sql += "(";
                    if (i) {
                        std::vector<KeyPart> eqParts(m.order.begin(), m.order.begin() + i);
                        std::vector<db::Value> eqValues(m.bound.begin(), m.bound.begin() + i);
                        appendEquals(t, eqParts, eqValues, sql, params);
                        sql += " AND ";
                    }
                    appendAfter(t.columns[m.order[i].column], m.order[i].ascending, m.bound[i],
                                m.inclusive && i + 1 == n, sql, params);
                    sql += ")";
                }
                sql += ")";
            }
        }
        sql += " ORDER BY ";
        for (std::size_t i = 0; i < m.order.size(); ++i) {
            const ColumnDef &c = t.columns[m.order[i].column];
            sql += (i ? ", " : "") + c.name + (m.order[i].ascending ? "" : " DESC");
            if (isNullable(c) && db_.engine() == db::Engine::Postgres)
                sql += m.order[i].ascending ? " NULLS FIRST" : " NULLS LAST";
        }
        sql += " LIMIT " + std::to_string(kPageRows);
        if (!m.uniqueOrder)
            sql += " OFFSET " + std::to_string(m.offset);

        m.rows.clear();
        m.pos = 0;
        error_ = {};
        db::Statement *st = m.statement(db_, sql, error_);
        std::unique_ptr<db::Cursor> cur = st ? st->query(params) : nullptr;
        if (st && !cur)
            error_ = st->error();
        if (cur) {
            while (cur->next())
                m.rows.push_back(readRow(*cur, t, t.columns.size()));
            error_ = cur->error();
        }
        if (error_) {
            m.rows.clear();
            m.exhausted = true;
            report("next");
            return false;
        }
        if (int(m.rows.size()) < kPageRows) {
            m.exhausted = true;
        } else if (m.uniqueOrder) {
            // Continue after the last row of this page.
            const std::vector<db::Value> &last = m.rows.back();
            m.bound.clear();
            for (const KeyPart &p : m.order) {
                db::Value v = last[p.column];
                if (auto *text = std::get_if<std::string>(&v); text && t.columns[p.column].type == Type::Date) {
                    std::optional<int32_t> day = date::fromIso(*text);
                    v = day ? db::Value(db::DayNumber{*day}) : db::Value(db::Null{});
                }
                m.bound.push_back(std::move(v));
            }
            m.inclusive = false;
        } else {
            m.offset += kPageRows;
        }
    }
    if (m.pos >= m.rows.size()) {
        error_ = {};
        return false;
    }
    buffer_.clear();
    const std::vector<db::Value> &row = m.rows[m.pos++];
    std::size_t n = std::min(row.size(), t.columns.size());
    for (std::size_t i = 0; i < n; ++i)
        buffer_.set(int(i), row[i]);
    error_ = {};
    return true;
}

namespace {

// " WHERE A = ? AND B = ?" for the primary key, with the buffer's values.
void appendKeyMatch(const TableDef &t, const KeyDef &pk, const Record &buffer, std::string &sql,
                    std::vector<db::Value> &params)
{
    sql += " WHERE ";
    for (std::size_t i = 0; i < pk.parts.size(); ++i) {
        sql += (i ? " AND " : "") + t.columns[pk.parts[i].column].name + " = ?";
        params.push_back(buffer.get(pk.parts[i].column));
    }
}

// The table's primary key; null, with error set, when it has none.
const KeyDef *primaryKey(const TableDef &t, db::Error &error)
{
    const KeyDef *pk = t.primaryKey();
    if (!pk)
        error = ownError(t.name + " has no primary key");
    return pk;
}

} // namespace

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
    std::string sql = "INSERT INTO " + t.name + " (" + impl_->columnList + ") VALUES (";
    std::vector<db::Value> params;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        sql += i ? ", ?" : "?";
        params.push_back(buffer_.get(int(i)));
    }
    sql += ")";
    return impl_->execute(db_, sql, params, error_, "insert into ", t.name) != nullptr;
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
    const KeyDef *pk = primaryKey(t, error_);
    if (!pk)
        return false;
    std::string sql = "UPDATE " + t.name + " SET ";
    std::vector<db::Value> params;
    bool first = true;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        bool inKey = false;
        for (const KeyPart &p : pk->parts)
            inKey = inKey || p.column == int(i);
        if (inKey)
            continue;
        sql += (first ? "" : ", ") + t.columns[i].name + " = ?";
        first = false;
        params.push_back(buffer_.get(int(i)));
    }
    if (first)
        return true;   // nothing but the key: nothing to change
    appendKeyMatch(t, *pk, buffer_, sql, params);
    db::Statement *st = impl_->execute(db_, sql, params, error_, "update of ", t.name);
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
    const KeyDef *pk = primaryKey(t, error_);
    if (!pk)
        return false;
    std::string sql = "DELETE FROM " + t.name;
    std::vector<db::Value> params;
    appendKeyMatch(t, *pk, buffer_, sql, params);
    db::Statement *st = impl_->execute(db_, sql, params, error_, "delete from ", t.name);
    return st && st->changes() > 0;
}

bool FileManager::sql(const std::string &statement)
{
    Impl &m = *impl_;
    const TableDef &t = def();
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
    std::unique_ptr<db::Cursor> cur = db_.query(text);
    if (!cur) {
        error_ = db_.error();
        if (!error_)
            error_ = ownError("statement failed");
        return false;
    }
    // All rows are read now, so the caller may use this connection while it
    // walks them (the engines differ in what they allow beside an open cursor).
    std::size_t n = std::min<std::size_t>(std::max(cur->columnCount(), 0), t.columns.size());
    while (cur->next())
        m.rows.push_back(readRow(*cur, t, n));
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
    db::Statement *st = impl_->statement(db_, sql, error_);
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

} // namespace file
