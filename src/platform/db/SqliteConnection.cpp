#include "platform/db/SqliteConnection.h"

#include "platform/db/Dates.h"
#include "platform/db/SqlText.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <unordered_map>

namespace db {
namespace sqlite {

using StmtPtr = std::shared_ptr<sqlite3_stmt>;

StmtPtr own(sqlite3_stmt *s)
{
    return StmtPtr(s, [](sqlite3_stmt *p) { sqlite3_finalize(p); });
}

// The handle, shared with the cursors and statements handed out, so that
// they stay valid whatever the order of destruction.
struct Core {
    sqlite3 *db = nullptr;
    // begin() opened a transaction that commit() or rollback() has not
    // ended yet. After some failures (a full disk, an I/O error, no memory,
    // a busy database) SQLite rolls such a transaction back by itself and
    // the connection is in autocommit again: from then on every statement
    // is refused until the transaction is ended, so that nothing of it runs
    // on its own, and commit() reports the roll-back.
    bool txOpen = false;
    Error lost;   // why the engine rolled the open transaction back

    bool txRolledBack() const { return txOpen && sqlite3_get_autocommit(db); }

    // After a failed statement: notes whether it ended the open transaction.
    void noteFailure(const Error &e)
    {
        if (!lost && txRolledBack())
            lost = Error{e.code, "25P02", "la base de datos deshizo la transacción (" + e.message + ")"};
    }

    // Whether a statement may run now; false (with *e) while the open
    // transaction is one the engine rolled back.
    bool mayRun(Error *e)
    {
        if (!txRolledBack())
            return true;
        if (!lost)
            lost = Error{SQLITE_ABORT, "25P02", "la base de datos deshizo la transacción"};
        *e = Error{SQLITE_ABORT, "25P02", lost.message + ": la sentencia no se ejecutó"};
        return false;
    }

    Core() = default;
    ~Core() { sqlite3_close_v2(db); }
    Core(const Core &) = delete;
    Core &operator=(const Core &) = delete;
};

// `copyTexts` false binds the texts where they stand (SQLITE_STATIC): only
// for a run that steps the statement to its end and resets it while
// `params` lives, as exec does; a cursor's parameters must be copied, as
// they are read after query() returns. Every run binds every parameter
// again, so a reset statement's stale pointers are never read.
int bindAll(sqlite3 *db, sqlite3_stmt *s, const std::vector<Value> &params, std::string *message, bool copyTexts)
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
            rc = sqlite3_bind_text64(s, i + 1, t->data(), t->size(), copyTexts ? SQLITE_TRANSIENT : SQLITE_STATIC,
                                     SQLITE_UTF8);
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
    if ((rc & 0xff) == SQLITE_READONLY)
        return Error{rc & 0xff, {}, std::string("La base de datos es de solo lectura: no se guardó el cambio (") +
                                        sqlite3_errmsg(db) + ")"};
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
    // `token` marks the statement in use while the cursor may still step it;
    // released at the end of the rows, so that the statement may run again.
    SqliteCursor(std::shared_ptr<Core> core, StmtPtr stmt, std::shared_ptr<void> token, bool hasRow)
        : core_(std::move(core)), stmt_(std::move(stmt)), token_(std::move(token)), pending_(hasRow), done_(!hasRow)
    {
        if (done_ && stmt_) {
            sqlite3_reset(stmt_.get());
            token_.reset();
        }
    }
    ~SqliteCursor() override
    {
        // Reset only while the statement is still this cursor's.
        if (stmt_ && token_)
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
        if (!core_->mayRun(&error_)) {
            done_ = true;
            sqlite3_reset(stmt_.get());
            token_.reset();
            return false;
        }
        const int rc = sqlite3_step(stmt_.get());
        if (rc == SQLITE_ROW) {
            onRow_ = true;
            return true;
        }
        done_ = true;
        if (rc != SQLITE_DONE) {
            error_ = makeError(core_->db, rc);
            core_->noteFailure(error_);
        }
        // Finished: the statement is free (and holds no read lock) again.
        sqlite3_reset(stmt_.get());
        token_.reset();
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
    std::shared_ptr<void> token_;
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
        if (!bind(params, false))
            return false;
        const int rc = runToEnd(stmt_.get());
        if (rc != SQLITE_DONE) {
            error_ = makeError(core_->db, rc);
            sqlite3_reset(stmt_.get());
            core_->noteFailure(error_);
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
            core_->noteFailure(error_);
            return nullptr;
        }
        if (rc == SQLITE_DONE && !sqlite3_stmt_readonly(stmt_.get()))
            changes_ = sqlite3_changes64(core_->db);
        auto token = std::make_shared<char>();
        active_ = token;
        return std::make_unique<SqliteCursor>(core_, stmt_, std::move(token), rc == SQLITE_ROW);
    }
    int64_t changes() const override { return changes_; }
    const Error &error() const override { return error_; }

    // A cursor of this statement may still step it.
    bool busy() const { return !active_.expired(); }
    bool readonly() const { return stmt_ && sqlite3_stmt_readonly(stmt_.get()); }

private:
    bool bind(const std::vector<Value> &params, bool copyTexts = true)
    {
        error_ = {};
        if (!stmt_) {
            error_ = Error{SQLITE_MISUSE, {}, "empty statement"};
            return false;
        }
        if (!core_->mayRun(&error_))
            return false;
        // bindAll binds every parameter or refuses the run, so no value of
        // an earlier run survives: clearing the bindings first is not needed.
        sqlite3_reset(stmt_.get());
        std::string message;
        if (const int rc = bindAll(core_->db, stmt_.get(), params, &message, copyTexts); rc != SQLITE_OK) {
            error_ = Error{rc, {}, message};
            return false;
        }
        return true;
    }

    std::shared_ptr<Core> core_;
    StmtPtr stmt_;
    std::weak_ptr<void> active_;
    Error error_;
    int64_t changes_ = 0;
};

// Whether a text holds more than one statement (or might: a ';' inside a
// literal counts too, and such a text simply runs through sqlite3_exec).
bool isScript(const std::string &sql)
{
    const std::size_t semi = sql.find(';');
    if (semi == std::string::npos)
        return false;
    for (std::size_t i = semi; i < sql.size(); ++i)
        if (sql[i] != ' ' && sql[i] != '\t' && sql[i] != '\r' && sql[i] != '\n' && sql[i] != ';')
            return true;
    return false;
}

} // namespace sqlite

using namespace sqlite;

namespace {

// Why the file at path may not be opened as a database; empty when it may.
// Nothing is created or written here. *readOnly tells a file the user may
// not write, or whose write permissions are all off (root included);
// *folderReadOnly a folder where no file can be made (its permissions, a
// read-only mount), so that SQLite could not make its WAL index either.
std::string fileRefusal(const std::string &path, bool create, bool *readOnly, bool *folderReadOnly)
{
    namespace fs = std::filesystem;
    *readOnly = false;
    *folderReadOnly = false;
    std::error_code ec;
    const fs::path file(path);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec))
        return "no existe la carpeta " + folder.string() + " de la base de datos " + path;
    const fs::file_status st = fs::status(file, ec);
    if (!fs::exists(st))
        return create ? std::string() : "no existe la base de datos " + path;
    if (!fs::is_regular_file(st))
        return path + " no es un archivo de base de datos";
    // The file is not opened here: closing a descriptor of a file SQLite
    // has open in this process would drop its locks. The header is read
    // by SQLite below.
    if (fs::file_size(file, ec) == 0 && !ec)
        return "el archivo " + path + " está vacío: no es una base de datos";
    *readOnly = ::access(path.c_str(), W_OK) != 0 || (st.permissions() & (fs::perms::owner_write |
                                                                             fs::perms::group_write |
                                                                             fs::perms::others_write)) == fs::perms::none;
    *folderReadOnly = ::access(folder.c_str(), W_OK) != 0;
    return {};
}

// A file name as an SQLite URI path ("file:" and the query left to the caller).
std::string uriPath(const std::string &path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

// Whether a WAL journal beside the file holds pages not yet in it.
bool pendingWal(const std::string &path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path + "-wal", ec);
    return !ec && size > 0;
}

} // namespace

std::unique_ptr<SqliteConnection> SqliteConnection::open(const std::string &path, std::string *errorMessage,
                                                         bool create)
{
    bool readOnly = false, folderReadOnly = false;
    if (path != ":memory:") {
        if (std::string why = fileRefusal(path, create, &readOnly, &folderReadOnly); !why.empty()) {
            if (errorMessage)
                *errorMessage = why;
            return nullptr;
        }
    }
    // In a folder that takes no files SQLite cannot make the WAL index it
    // reads through: the file is opened as immutable (no index, no locks)
    // unless a journal there still holds pages the file lacks. Nobody can
    // write it from here anyway, so it opens for looking.
    const bool immutable = folderReadOnly && !pendingWal(path);
    readOnly = readOnly || folderReadOnly;
    auto core = std::make_shared<Core>();
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_NOMUTEX | (immutable ? SQLITE_OPEN_URI : 0);
    const std::string name = immutable ? "file:" + uriPath(path) + "?mode=ro&immutable=1" : path;
    int rc = sqlite3_open_v2(name.c_str(), &core->db, flags, nullptr);
    auto failed = [&](const char *what) {
        if (errorMessage)
            *errorMessage = "no se puede abrir la base de datos SQLite " + path + ": " + what + " " +
                            (core->db ? sqlite3_errmsg(core->db) : sqlite3_errstr(rc));
        return nullptr;
    };
    if (rc != SQLITE_OK)
        return failed("open:");
    sqlite3_busy_timeout(core->db, kDefaultBusyTimeoutMs);
    // The header is read here, so a damaged file fails now rather than at
    // the first query. A read-only file keeps the journal it has: changing
    // it would be a write.
    rc = sqlite3_exec(core->db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_NOTADB) {
        if (errorMessage)
            *errorMessage = "el archivo " + path + " no es una base de datos SQLite";
        return nullptr;
    }
    if (rc != SQLITE_OK)
        return failed("");
    for (const char *pragma : {"PRAGMA journal_mode=WAL", "PRAGMA foreign_keys=OFF", "PRAGMA synchronous=NORMAL"}) {
        if (readOnly && std::strcmp(pragma, "PRAGMA journal_mode=WAL") == 0)
            continue;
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
    clearStatementCache();
}

void SqliteConnection::fail(int rc) { error_ = makeError(core_->db, rc); }
void SqliteConnection::fail(int code, const std::string &message) { error_ = Error{code, {}, message}; }

// The statement for sql from the connection's cache, or one of its own
// when a cursor of the cached one is still reading. Null (with error_) when
// SQLite refused the text.
std::shared_ptr<Statement> SqliteConnection::statementFor(const std::string &sql)
{
    Statement *cached = prepareCached(sql);
    if (!cached)
        return nullptr;
    if (!static_cast<SqliteStatement *>(cached)->busy())
        return std::shared_ptr<Statement>(cached, [](Statement *) {});
    std::unique_ptr<Statement> own = prepare(sql);
    return own ? std::shared_ptr<Statement>(std::move(own)) : nullptr;
}

bool SqliteConnection::execText(const std::string &sql)
{
    if (isScript(sql)) {
        if (!core_->mayRun(&error_))
            return false;
        return control(sql);
    }
    return exec(sql, {});
}

// A script, or the connection's own BEGIN / COMMIT / ROLLBACK (which run
// whatever state the transaction is in).
bool SqliteConnection::control(const std::string &sql)
{
    const int rc = sqlite3_exec(core_->db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc);
        core_->noteFailure(error_);
        return false;
    }
    changes_ = sqlite3_changes64(core_->db);
    return true;
}

bool SqliteConnection::exec(const std::string &sql, const std::vector<Value> &params)
{
    error_ = {};
    if (params.empty() && isScript(sql))
        return execText(sql);
    std::shared_ptr<Statement> st = statementFor(sql);
    if (!st && emptyText_ && params.empty()) {
        // Nothing but blanks or comments: nothing to run.
        error_ = {};
        changes_ = 0;
        return true;
    }
    if (!st)
        return false;
    if (!st->exec(params)) {
        error_ = st->error();
        return false;
    }
    changes_ = st->changes();
    return true;
}

std::unique_ptr<Cursor> SqliteConnection::query(const std::string &sql, const std::vector<Value> &params)
{
    error_ = {};
    std::shared_ptr<Statement> st = statementFor(sql);
    if (!st && emptyText_ && params.empty()) {
        error_ = {};
        return std::make_unique<SqliteCursor>(core_, nullptr, nullptr, false);
    }
    if (!st)
        return nullptr;
    std::unique_ptr<Cursor> c = st->query(params);
    if (!c) {
        error_ = st->error();
        return nullptr;
    }
    if (!static_cast<SqliteStatement *>(st.get())->readonly())
        changes_ = st->changes();
    return c;
}

std::unique_ptr<Statement> SqliteConnection::prepare(const std::string &sql)
{
    error_ = {};
    emptyText_ = false;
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
        emptyText_ = true;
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
    // SQLite would begin on a read-only file and refuse only the first
    // write: a transaction is for writing, so it is refused now.
    if (readOnly()) {
        error_ = makeError(core_->db, SQLITE_READONLY);
        error_.message = kReadOnlyText;
        return false;
    }
    // BEGIN IMMEDIATE takes the database's write lock now, waiting for
    // another writer at most timeoutMs; the tables need no naming.
    sqlite3_busy_timeout(core_->db, timeoutMs > 0 ? timeoutMs : 0);
    const bool ok = control("BEGIN IMMEDIATE");
    sqlite3_busy_timeout(core_->db, kDefaultBusyTimeoutMs);
    core_->txOpen = ok;
    core_->lost = {};
    return ok;
}

bool SqliteConnection::beginReading()
{
    error_ = {};
    if (inTransaction()) {
        fail(SQLITE_MISUSE, "a transaction is already active");
        return false;
    }
    // A deferred transaction takes no lock until it reads; its first read
    // fixes the snapshot it keeps (WAL), taken here at once.
    bool ok = control("BEGIN DEFERRED");
    if (ok) {
        core_->txOpen = true;
        core_->lost = {};
        ok = control("SELECT COUNT(*) FROM sqlite_master");
        if (!ok) {
            const Error e = error_;
            rollback();
            error_ = e;
        }
    }
    return ok;
}

bool SqliteConnection::commit()
{
    error_ = {};
    if (core_->txRolledBack()) {
        Error lost = core_->lost ? core_->lost : Error{SQLITE_ABORT, "25P02", "la base de datos deshizo la transacción"};
        lost.message = "the transaction failed and was rolled back: " + lost.message;
        error_ = lost;
        core_->txOpen = false;
        core_->lost = {};
        return false;
    }
    const bool ok = control("COMMIT");
    // A failed COMMIT can leave the transaction open; end it so the
    // connection is not left holding the write lock.
    if (!ok && !sqlite3_get_autocommit(core_->db)) {
        const Error e = error_;
        control("ROLLBACK");
        error_ = e;
    }
    core_->txOpen = false;
    core_->lost = {};
    return ok;
}

bool SqliteConnection::rollback()
{
    error_ = {};
    // Rolled back by the engine already: the transaction ends here.
    const bool done = core_->txRolledBack();
    core_->txOpen = false;
    core_->lost = {};
    return done || control("ROLLBACK");
}

bool SqliteConnection::inTransaction() const { return core_->txOpen || !sqlite3_get_autocommit(core_->db); }

std::string SqliteConnection::identity()
{
    std::string id;
    if (auto c = query("PRAGMA database_list"))
        while (c->next())
            if (c->text(1) == "main")
                id = "sqlite:" + c->text(2);
    return id;
}

bool SqliteConnection::transactionAborted() const { return core_->txRolledBack(); }

bool SqliteConnection::readOnly() const { return sqlite3_db_readonly(core_->db, "main") == 1; }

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
