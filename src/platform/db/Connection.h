#pragma once
// Database connections over the engines' C APIs.
//
// Statements use '?' placeholders on every engine (the PostgreSQL driver
// numbers them). Text statements (exec/query without parameters) are sent as
// they stand: that is how hand-built SQL reaches the database.
// Every failure is reported where it happens: the call returns false / a
// null cursor, and error() describes it until the next call.

#include "platform/db/Dates.h"
#include "platform/db/Value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace db {

enum class Engine { Sqlite, Postgres };
enum class UrlKind { Sqlite, Postgres, Invalid };
// Whether open() may create a missing SQLite file.
enum class OpenMode { Create, Existing };

struct Error {
    int code = 0;           // 0 = no error; SQLite result code, or PostgreSQL SQLSTATE folded to an int
    std::string sqlState;   // PostgreSQL SQLSTATE ("23505"); on SQLite empty but for "25P02" (below)
    std::string message;    // the driver's message
    explicit operator bool() const { return code != 0; }
};

// The line to the server is gone: a connection exception (SQLSTATE class
// 08) or the server ending the session (57P01 shutdown, 57P02 crash,
// 57P03 cannot connect now).
bool isConnectionLoss(const Error &e);

// Rows of one result, read forward once.
class Cursor {
public:
    Cursor() = default;
    virtual ~Cursor() = default;
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;
    // Moves to the next row; false at the end or on an error (see error()).
    virtual bool next() = 0;
    virtual int columnCount() const = 0;
    virtual std::string columnName(int col) const = 0;
    virtual bool isNull(int col) const = 0;
    // Column text as the engine gives it; empty for NULL. Dates come as ISO YYYY-MM-DD.
    virtual std::string text(int col) const = 0;
    virtual int64_t integer(int col) const = 0;
    virtual double real(int col) const = 0;
    virtual const Error &error() const = 0;
    // A date column as a day number (0 for NULL or no date).
    int32_t day(int col) const { return dayFromIso(text(col)); }
};

// A prepared statement, reusable with new parameters.
class Statement {
public:
    Statement() = default;
    virtual ~Statement() = default;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    // Runs a statement without rows; false on error.
    virtual bool exec(const std::vector<Value> &params) = 0;
    // Runs a query; null on error. The cursor must be released before the
    // statement runs again.
    virtual std::unique_ptr<Cursor> query(const std::vector<Value> &params) = 0;
    // Rows changed by the last exec.
    virtual int64_t changes() const = 0;
    virtual const Error &error() const = 0;
};

class Connection {
public:
    Connection() = default;
    virtual ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // "sqlite:PATH" (also ":memory:" or a bare path ending in
    // .db/.sqlite/.sqlite3) or a libpq connection string / postgresql://
    // URL; anything else is refused. A SQLite file is opened only when it is
    // a database: a folder that does not exist, an empty file or one of
    // another kind is refused without being touched, and with
    // OpenMode::Existing so is a missing file. A file the user may not
    // write opens read-only: reads work, writes fail with a Spanish message.
    // Null with a message on failure.
    static std::unique_ptr<Connection> open(const std::string &url, std::string *errorMessage = nullptr,
                                            OpenMode mode = OpenMode::Create);
    // The database file an URL opens on SQLite; empty for PostgreSQL and
    // for an in-memory database. open() follows the same rule.
    static std::string sqliteFile(const std::string &url);
    // Which engine an URL is for, or Invalid (an unknown scheme, a plain
    // word or path that is neither).
    static UrlKind urlKind(const std::string &url);
    // The URL as it may be shown (messages, titles, traces): passwords of
    // URLs and connection strings as "***".
    static std::string shownUrl(const std::string &url);

    virtual Engine engine() const = 0;

    // What the connection can do, for the callers that work differently by it.
    // Whether enqueue() sends writes without waiting for their answers (a
    // pipeline); otherwise each queued write runs at once.
    virtual bool supportsPipeline() const = 0;
    // Whether a failed statement aborts the open transaction, so that every
    // later statement of it is refused until the rollback (PostgreSQL); on
    // SQLite only the statement fails, unless the engine gave the whole
    // transaction up (transactionAborted()).
    virtual bool failureAbortsTransaction() const = 0;
    // Where the database is, as the database itself tells: "sqlite:FILE"
    // or "postgresql:HOST:PORT/NAME"; empty when it does not answer.
    virtual std::string identity() = 0;
    virtual bool exec(const std::string &sql, const std::vector<Value> &params = {}) = 0;
    virtual std::unique_ptr<Cursor> query(const std::string &sql, const std::vector<Value> &params = {}) = 0;
    virtual std::unique_ptr<Statement> prepare(const std::string &sql) = 0;
    // prepare() for the statement cache. Its statements' failures are read
    // from their runs, so an engine may leave the text's check to the first
    // run where the check alone would be a round trip of its own (PostgreSQL
    // through a transaction pooler, where nothing is named on the server).
    virtual std::unique_ptr<Statement> prepareForCache(const std::string &sql) { return prepare(sql); }

    // The connection's one statement cache: the statement prepared for sql
    // (prepareForCache), kept by the connection for the texts that repeat
    // (pages, keyed reads, inserts). Bounded: past kStatementCacheLimit texts
    // the least recently used one is dropped. Null (with error()) when the
    // database refused the text; through a pooler a refused text is told by
    // its runs instead. Every user of the same text shares the statement, so a cursor of
    // it is read to its end or dropped before anything else may run it.
    Statement *prepareCached(const std::string &sql);
    static constexpr std::size_t kStatementCacheLimit = 128;
    std::size_t cachedStatements() const { return cache_.size(); }

    // The rows of a long SELECT text, read a batch at a time so that memory
    // does not grow with the result. Inside an open transaction on
    // PostgreSQL the text runs as a server-side cursor fetched `batchRows`
    // at a time, and other statements may run on the connection between
    // rows; SQLite's cursor streams by itself (its other statements step
    // beside it). Outside a transaction PostgreSQL fetches the whole result
    // as query() does, unless `outside` asks for a held cursor: the server
    // keeps the result (computed at once) for the walk, and the statements
    // run between rows are as independent of it as after a whole read (they
    // may write, fail, begin or end transactions). Null (with error()) when
    // the text was refused. `params` bind the text's '?' placeholders.
    enum class Outside { FetchWhole, HeldCursor };
    virtual std::unique_ptr<Cursor> stream(const std::string &sql, int batchRows = 2000,
                                           Outside outside = Outside::FetchWhole,
                                           const std::vector<Value> &params = {});

    virtual int64_t changes() const = 0;
    virtual const Error &error() const = 0;

    // Transactions. begin() waits at most timeoutMs for the locks it needs:
    // on SQLite it takes the write lock at once (BEGIN IMMEDIATE); on
    // PostgreSQL it locks the named tables against the other transactions
    // that begin on any of them, with begin() or beginWriting() (readers,
    // statements outside such transactions and VACUUM are not kept out,
    // nor keep it out). Two transactions that both begin on the same
    // tables therefore run one after the other. False (with
    // error()) when the wait runs out (lockNotHad(error())) or the
    // tables may not be written (no right, a read-only database).
    virtual bool begin(int timeoutMs, const std::vector<std::string> &lockTables = {}) = 0;
    // A transaction beside the other writers of the named tables: on
    // PostgreSQL it keeps out a transaction begun on them with begin() but
    // no other writer, and every lock it then waits for (a row another
    // writer holds, lockingSelect()) is waited for at most timeoutMs as
    // well. Name the tables in the order the begin() transactions name
    // them, so that neither waits for the other while holding what the
    // other wants. On SQLite as begin().
    virtual bool beginWriting(int timeoutMs, const std::vector<std::string> &tables) { (void)tables; return begin(timeoutMs); }
    // Inside a writing transaction: waits until no other open transaction
    // has taken its turn on `table`, and keeps the next ones waiting until
    // this one ends (on PostgreSQL an advisory lock of its own, within the
    // transaction's lock limit; readers and the other writers of the table
    // do not wait for it). False with error() when not had. On SQLite the
    // transaction's write lock holds the whole file already.
    virtual bool takeTurn(const std::string &table) { (void)table; return true; }
    // A SELECT that also locks the rows it reads against other writers until
    // the transaction ends (FOR UPDATE on PostgreSQL; on SQLite the
    // transaction's write lock holds the whole file already).
    virtual std::string lockingSelect(const std::string &select) const { return select; }
    // A read-only transaction whose statements all see the database as it
    // stood when it began (a snapshot), whatever commits meanwhile, and
    // which waits for no writer nor keeps one waiting: on PostgreSQL
    // REPEATABLE READ READ ONLY, on SQLite a deferred transaction (WAL
    // readers keep their snapshot). Ended by commit() or rollback(). A
    // connection without one of its own begins as begin() does.
    virtual bool beginReading() { return begin(0); }
    virtual bool commit() = 0;
    virtual bool rollback() = 0;
    // True from a successful begin() until commit() or rollback(), even
    // once the engine has given the transaction up.
    virtual bool inTransaction() const = 0;
    // An open transaction that can only be rolled back: PostgreSQL after a
    // failed statement; SQLite after the engine rolled it back by itself (a
    // full disk, an I/O error, no memory...). Every further statement of it
    // is then refused, with SQLSTATE "25P02" on both engines, rather than
    // run on its own; commit() fails and says it was rolled back.
    virtual bool transactionAborted() const = 0;

    // Queued writes: statements sent without waiting for each answer
    // (PostgreSQL pipeline mode); on SQLite they run at once. Each failure
    // calls onError in the order the statements were queued. flush() waits
    // for every answer and returns false if any statement failed.
    using ErrorHandler = std::function<void(const Error &)>;
    virtual void enqueue(const std::string &sql, const std::vector<Value> &params, ErrorHandler onError) = 0;
    virtual bool flush() = 0;

    // Whether the database takes no writes on this connection: on SQLite a
    // file opened read-only (its permissions, its folder's, a read-only
    // mount); on PostgreSQL a server in recovery or sessions read-only by
    // default. Read when asked; a transaction cannot begin on it.
    virtual bool readOnly() const = 0;
    // The one text telling a user that the database takes no writes.
    static constexpr const char *kReadOnlyText =
        "La base de datos es de solo lectura: no se puede guardar ningún cambio";

    // Table and column names of the database (lower case on PostgreSQL).
    virtual bool tableExists(const std::string &table) = 0;

    // A lost line to the server (PostgreSQL; SQLite never loses its file).
    // Once a statement finds the line gone, every call fails at once with
    // an error isConnectionLoss() tells, until reconnect() opens the line
    // again: nothing runs on a line the caller has not seen come back.
    // A transaction open when the line went is cut: the server rolled it
    // back, and after a reconnect its statements and its commit() still
    // fail (never resumed in autocommit) until commit() or rollback() ends
    // it; rollback() then succeeds.
    virtual bool lineLost() const { return false; }
    // Opens the line again with the parameters it was opened with (for a
    // list of hosts, the first that answers as the URL asks); true when the
    // line is up, also when it never went. The cached and prepared
    // statements of the old line are gone with it.
    virtual bool reconnect() { return true; }
    // Times the line was opened again.
    virtual uint64_t reconnects() const { return 0; }
    // Whether a transaction was cut since the line was last opened again.
    virtual bool transactionCut() const { return false; }

protected:
    // Drops every cached statement (a driver calls it before its handle goes).
    void clearStatementCache();

private:
    struct Cached {
        std::unique_ptr<Statement> statement;
        std::list<std::string>::iterator use;   // place in uses_
    };
    std::unordered_map<std::string, Cached> cache_;
    std::list<std::string> uses_;               // most recently used first
    uint64_t cacheLine_ = 0;                    // reconnects() the cache was filled on
};

// Whether an error is a lock that was not had in time (PostgreSQL's lock
// timeout, SQLite's busy or locked database): the rows were in use.
bool lockNotHad(const Error &e);

// How a Transaction takes its tables: Exclusive as begin(), Writers as
// beginWriting().
enum class TableLock { Exclusive, Writers };

// A read in one snapshot (beginReading()), ended when it goes.
class ReadTransaction {
public:
    explicit ReadTransaction(Connection &c) : c_(c), active_(c.beginReading()) {}
    ~ReadTransaction() { if (active_) c_.rollback(); }
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;
    bool active() const { return active_; }
private:
    Connection &c_;
    bool active_;
};

// Commits only when told; rolls back in its destructor otherwise.
class Transaction {
public:
    Transaction(Connection &c, int timeoutMs, const std::vector<std::string> &lockTables = {},
                TableLock lock = TableLock::Exclusive)
        : c_(c), active_(lock == TableLock::Writers ? c.beginWriting(timeoutMs, lockTables)
                                                    : c.begin(timeoutMs, lockTables)) {}
    ~Transaction() { if (active_) c_.rollback(); }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    bool active() const { return active_; }
    bool commit() { bool ok = active_ && c_.commit(); active_ = false; return ok; }
    bool rollback() { bool ok = active_ && c_.rollback(); active_ = false; return ok; }
private:
    Connection &c_;
    bool active_;
};

} // namespace db
