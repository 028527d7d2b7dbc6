#include "platform/db/SqliteConnection.h"

#include "platform/db/Dates.h"
#include "platform/db/SqlText.h"

#include <sqlite3.h>

#include <unordered_map>

namespace db {
namespace sqlite {

using StmtPtr = std::shared_ptr<sqlite3_stmt>;

StmtPtr own(sqlite3_stmt *s)
{
    return StmtPtr(s, [](sqlite3_stmt *p) { sqlite3_finalize(p); });
}

// The handle and its statement cache, shared with the cursors and
// statements handed out, so that they stay valid whatever the order of
// destruction.
struct Core {
    sqlite3 *db = nullptr;
    std::unordered_map<std::string, StmtPtr> cache;
    static constexpr size_t kCacheLimit = 256;

    ~Core()
    {
        cache.clear();
        sqlite3_close_v2(db);
    }

    // A statement for sql, from the cache when one is free. A statement in
    // use is not in the cache, so a second cursor over the same text gets a
    // statement of its own. *more is set when sql holds further statements.
    int acquire(const std::string &sql, StmtPtr &out, bool *more)
    {
        if (more)
            *more = false;
        if (auto it = cache.find(sql); it != cache.end()) {
            out = std::move(it->second);
            cache.erase(it);
            return SQLITE_OK;
        }
        sqlite3_stmt *s = nullptr;
        const char *tail = nullptr;
        const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                          &s, &tail);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(s);
            return rc;
        }
        out = own(s);
        if (more && tail) {
            for (const char *p = tail; p < sql.data() + sql.size(); ++p)
                if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') {
                    *more = true;
                    break;
                }
        }
        return SQLITE_OK;
    }

    void release(const std::string &sql, StmtPtr s)
    {
        if (!s)
            return;
        sqlite3_reset(s.get());
        sqlite3_clear_bindings(s.get());
        // Hand-built texts seldom repeat; when they have filled the cache it
        // starts again rather than keeping the first ones for ever.
        if (cache.size() >= kCacheLimit)
            cache.clear();
        cache.emplace(sql, std::move(s));
    }
};

int bindAll(sqlite3 *db, sqlite3_stmt *s, const std::vector<Value> &params, std::string *message)
{
    const int expected = s ? sqlite3_bind_parameter_count(s) : 0;
    if (static_cast<int>(params.size()) != expected) {
        *message = std::to_string(params.size()) + " parameters given, " + std::to_string(expected) + " expected";
        return SQLITE_RANGE;
    }
    for (int i = 0; i < expected; ++i) {
        const Value &v = params[static_cast<size_t>(i)];
        int rc = SQLITE_OK;
        if (const auto *n = std::get_if<int64_t>(&v)) {
            rc = sqlite3_bind_int64(s, i + 1, *n);
        } else if (const auto *d = std::get_if<double>(&v)) {
            rc = sqlite3_bind_double(s, i + 1, *d);
        } else if (const auto *t = std::get_if<std::string>(&v)) {
            rc = sqlite3_bind_text64(s, i + 1, t->data(), t->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (const auto *day = std::get_if<DayNumber>(&v)) {
            const std::string iso = isoFromDay(day->days);
            rc = iso.empty() ? sqlite3_bind_null(s, i + 1)
                             : sqlite3_bind_text(s, i + 1, iso.data(), static_cast<int>(iso.size()), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(s, i + 1);
        }
        if (rc != SQLITE_OK) {
            *message = sqlite3_errmsg(db);
            return rc;
        }
    }
    return SQLITE_OK;
}

Error makeError(sqlite3 *db, int rc)
{
    return Error{rc & 0xff, {}, sqlite3_errmsg(db)};
}

// Steps through every row; SQLITE_DONE when the statement ran to its end.
int runToEnd(sqlite3_stmt *s)
{
    if (!s)
        return SQLITE_DONE;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    return rc;
}

class SqliteCursor : public Cursor {
public:
    // cacheKey empty: the statement belongs to a db::Statement and is only
    // reset when the cursor goes.
    SqliteCursor(std::shared_ptr<Core> core, StmtPtr stmt, std::string cacheKey, bool hasRow)
        : core_(std::move(core)), stmt_(std::move(stmt)), key_(std::move(cacheKey)), pending_(hasRow), done_(!hasRow)
    {
    }
    ~SqliteCursor() override
    {
        if (!stmt_)
            return;
        if (!key_.empty())
            core_->release(key_, std::move(stmt_));
        else
            sqlite3_reset(stmt_.get());
    }

    bool next() override
    {
        onRow_ = false;
        if (pending_) {
            pending_ = false;
            onRow_ = true;
            return true;
        }
        if (done_)
            return false;
        const int rc = sqlite3_step(stmt_.get());
        if (rc == SQLITE_ROW) {
            onRow_ = true;
            return true;
        }
        done_ = true;
        if (rc != SQLITE_DONE)
            error_ = makeError(core_->db, rc);
        return false;
    }
    int columnCount() const override { return stmt_ ? sqlite3_column_count(stmt_.get()) : 0; }
    std::string columnName(int col) const override
    {
        const char *n = valid(col) ? sqlite3_column_name(stmt_.get(), col) : nullptr;
        return n ? n : "";
    }
    bool isNull(int col) const override { return !onRow_ || !valid(col) || sqlite3_column_type(stmt_.get(), col) == SQLITE_NULL; }
    std::string text(int col) const override
    {
        if (!onRow_ || !valid(col))
            return {};
        sqlite3_stmt *s = stmt_.get();
        switch (sqlite3_column_type(s, col)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return std::to_string(sqlite3_column_int64(s, col));
        case SQLITE_FLOAT:
            return formatReal(sqlite3_column_double(s, col));
        default: {
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s, col));
            return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string();
        }
        }
    }
    int64_t integer(int col) const override { return onRow_ && valid(col) ? sqlite3_column_int64(stmt_.get(), col) : 0; }
    double real(int col) const override { return onRow_ && valid(col) ? sqlite3_column_double(stmt_.get(), col) : 0.0; }
    const Error &error() const override { return error_; }

private:
    bool valid(int col) const { return stmt_ && col >= 0 && col < sqlite3_column_count(stmt_.get()); }

    std::shared_ptr<Core> core_;
    StmtPtr stmt_;
    std::string key_;
    bool pending_;
    bool done_;
    bool onRow_ = false;
    Error error_;
};

class SqliteStatement : public Statement {
public:
    SqliteStatement(std::shared_ptr<Core> core, StmtPtr stmt) : core_(std::move(core)), stmt_(std::move(stmt)) {}

    bool exec(const std::vector<Value> &params) override
    {
        if (!bind(params))
            return false;
        const int rc = runToEnd(stmt_.get());
        if (rc != SQLITE_DONE) {
            error_ = makeError(core_->db, rc);
            sqlite3_reset(stmt_.get());
            return false;
        }
        changes_ = sqlite3_changes64(core_->db);
        sqlite3_reset(stmt_.get());
        return true;
    }
    std::unique_ptr<Cursor> query(const std::vector<Value> &params) override
    {
        if (!bind(params))
            return nullptr;
        const int rc = stmt_ ? sqlite3_step(stmt_.get()) : SQLITE_DONE;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            error_ = makeError(core_->db, rc);
            sqlite3_reset(stmt_.get());
            return nullptr;
        }
        if (rc == SQLITE_DONE && !sqlite3_stmt_readonly(stmt_.get()))
            changes_ = sqlite3_changes64(core_->db);
        return std::make_unique<SqliteCursor>(core_, stmt_, std::string(), rc == SQLITE_ROW);
    }
    int64_t changes() const override { return changes_; }
    const Error &error() const override { return error_; }

private:
    bool bind(const std::vector<Value> &params)
    {
        error_ = {};
        if (!stmt_) {
            error_ = Error{SQLITE_MISUSE, {}, "empty statement"};
            return false;
        }
        sqlite3_reset(stmt_.get());
        sqlite3_clear_bindings(stmt_.get());
        std::string message;
        if (const int rc = bindAll(core_->db, stmt_.get(), params, &message); rc != SQLITE_OK) {
            error_ = Error{rc, {}, message};
            return false;
        }
        return true;
    }

    std::shared_ptr<Core> core_;
    StmtPtr stmt_;
    Error error_;
    int64_t changes_ = 0;
};

} // namespace sqlite

using namespace sqlite;

std::unique_ptr<SqliteConnection> SqliteConnection::open(const std::string &path, std::string *errorMessage)
{
    auto core = std::make_shared<Core>();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &core->db, flags, nullptr);
    auto failed = [&](const char *what) {
        if (errorMessage)
            *errorMessage = "cannot open SQLite database '" + path + "': " + what + " " +
                            (core->db ? sqlite3_errmsg(core->db) : sqlite3_errstr(rc));
        return nullptr;
    };
    if (rc != SQLITE_OK)
        return failed("open:");
    sqlite3_busy_timeout(core->db, kDefaultBusyTimeoutMs);
    // journal_mode answers with a row; the file's header is read here, so a
    // file that is not a database fails now rather than at the first query.
    for (const char *pragma : {"PRAGMA journal_mode=WAL", "PRAGMA foreign_keys=OFF", "PRAGMA synchronous=NORMAL"}) {
        rc = sqlite3_exec(core->db, pragma, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return failed(pragma);
    }
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(std::move(core)));
}

SqliteConnection::SqliteConnection(std::shared_ptr<Core> core) : core_(std::move(core)) {}

SqliteConnection::~SqliteConnection()
{
    if (inTransaction())
        sqlite3_exec(core_->db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteConnection::fail(int rc) { error_ = makeError(core_->db, rc); }
void SqliteConnection::fail(int code, const std::string &message) { error_ = Error{code, {}, message}; }

bool SqliteConnection::execText(const std::string &sql)
{
    StmtPtr s;
    bool more = false;
    int rc = core_->acquire(sql, s, &more);
    if (rc != SQLITE_OK) {
        fail(rc);
        return false;
    }
    if (more) {
        // A script: run it whole, uncached.
        s.reset();
        rc = sqlite3_exec(core_->db, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            fail(rc);
            return false;
        }
        changes_ = sqlite3_changes64(core_->db);
        return true;
    }
    rc = runToEnd(s.get());
    if (rc != SQLITE_DONE) {
        fail(rc);
        core_->release(sql, std::move(s));
        return false;
    }
    changes_ = sqlite3_changes64(core_->db);
    core_->release(sql, std::move(s));
    return true;
}

bool SqliteConnection::exec(const std::string &sql, const std::vector<Value> &params)
{
    error_ = {};
    if (params.empty())
        return execText(sql);
    StmtPtr s;
    int rc = core_->acquire(sql, s, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc);
        return false;
    }
    std::string message;
    if ((rc = bindAll(core_->db, s.get(), params, &message)) != SQLITE_OK) {
        fail(rc, message);
        core_->release(sql, std::move(s));
        return false;
    }
    rc = runToEnd(s.get());
    if (rc == SQLITE_DONE)
        changes_ = sqlite3_changes64(core_->db);
    else
        fail(rc);
    core_->release(sql, std::move(s));
    return rc == SQLITE_DONE;
}

std::unique_ptr<Cursor> SqliteConnection::query(const std::string &sql, const std::vector<Value> &params)
{
    error_ = {};
    StmtPtr s;
    int rc = core_->acquire(sql, s, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc);
        return nullptr;
    }
    std::string message;
    if ((rc = bindAll(core_->db, s.get(), params, &message)) != SQLITE_OK) {
        fail(rc, message);
        core_->release(sql, std::move(s));
        return nullptr;
    }
    rc = s ? sqlite3_step(s.get()) : SQLITE_DONE;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        fail(rc);
        core_->release(sql, std::move(s));
        return nullptr;
    }
    if (rc == SQLITE_DONE && s && !sqlite3_stmt_readonly(s.get()))
        changes_ = sqlite3_changes64(core_->db);
    return std::make_unique<SqliteCursor>(core_, std::move(s), sql, rc == SQLITE_ROW);
}

std::unique_ptr<Statement> SqliteConnection::prepare(const std::string &sql)
{
    error_ = {};
    sqlite3_stmt *s = nullptr;
    const int rc = sqlite3_prepare_v3(core_->db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s,
                                      nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        fail(rc);
        return nullptr;
    }
    if (!s) {
        fail(SQLITE_MISUSE, "empty statement");
        return nullptr;
    }
    return std::make_unique<SqliteStatement>(core_, own(s));
}

bool SqliteConnection::begin(int timeoutMs, const std::vector<std::string> &)
{
    error_ = {};
    if (inTransaction()) {
        fail(SQLITE_MISUSE, "a transaction is already active");
        return false;
    }
    // BEGIN IMMEDIATE takes the database's write lock now, waiting for
    // another writer at most timeoutMs; the tables need no naming.
    sqlite3_busy_timeout(core_->db, timeoutMs > 0 ? timeoutMs : 0);
    const bool ok = execText("BEGIN IMMEDIATE");
    sqlite3_busy_timeout(core_->db, kDefaultBusyTimeoutMs);
    return ok;
}

bool SqliteConnection::commit()
{
    error_ = {};
    if (execText("COMMIT"))
        return true;
    // A failed COMMIT can leave the transaction open; end it so the
    // connection is not left holding the write lock.
    if (inTransaction()) {
        const Error e = error_;
        execText("ROLLBACK");
        error_ = e;
    }
    return false;
}

bool SqliteConnection::rollback()
{
    error_ = {};
    return execText("ROLLBACK");
}

bool SqliteConnection::inTransaction() const { return !sqlite3_get_autocommit(core_->db); }

void SqliteConnection::enqueue(const std::string &sql, const std::vector<Value> &params, ErrorHandler onError)
{
    if (!exec(sql, params)) {
        queueFailed_ = true;
        if (onError)
            onError(error_);
    }
}

bool SqliteConnection::flush()
{
    const bool ok = !queueFailed_;
    queueFailed_ = false;
    return ok;
}

bool SqliteConnection::tableExists(const std::string &table)
{
    auto c = query("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE", {table});
    return c && c->next();
}

} // namespace db
