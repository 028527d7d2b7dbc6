#include "platform/db/PgConnection.h"

#include "platform/db/Dates.h"
#include "platform/db/SqlText.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace db {
namespace pg {

using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

// A null result stays null and skips PQclear, so wrap(nullptr) can stand for a failed call.
ResultPtr wrap(PGresult *r) { return ResultPtr(r, &PQclear); }

// libpq ends its messages with a newline, which has no place inside the longer texts built from
// them. A null pointer gives an empty string.
std::string trimmed(const char *s)
{
    std::string t = s ? s : "";
    while (!t.empty() && (t.back() == '\n' || t.back() == ' '))
        t.pop_back();
    return t;
}

// state must not be null, because it is also stored as a std::string.
Error stateError(const char *state, std::string message)
{
    return Error{foldSqlState(state), state, std::move(message)};
}

// The error of a failed result, or of the connection when there is none.
Error resultError(PGconn *conn, const PGresult *r)
{
    if (!r)
        return stateError("08006", trimmed(PQerrorMessage(conn)));
    const char *state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    const char *primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    const char *detail = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL);
    std::string message = primary ? primary : trimmed(PQresultErrorMessage(r));
    if (message.empty())
        message = trimmed(PQerrorMessage(conn));
    if (detail && *detail)
        message += std::string(" ") + detail;
    Error e{foldSqlState(state ? state : ""), state ? state : "", message};
    if (!e.code) {
        // No state from the server: the line broke under the statement, or
        // an error of libpq's own.
        e.sqlState = PQstatus(conn) == CONNECTION_BAD ? "08006" : "XX000";
        e.code = foldSqlState(e.sqlState);
    }
    return e;
}

// What every new line is set to; the failure's message, empty when done.
std::string setUpLine(PGconn *conn)
{
    PQsetNoticeProcessor(conn, [](void *, const char *) {}, nullptr);
    if (PQsetClientEncoding(conn, "UTF8") != 0)
        return trimmed(PQerrorMessage(conn));
    ResultPtr r = wrap(PQexec(conn, "SET DateStyle = 'ISO, YMD'"));
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        return resultError(conn, r.get()).message;
    return {};
}

// An empty statement text counts as success. Other statuses, PGRES_PIPELINE_ABORTED among them,
// count as failure, so drain() tests for an aborted answer before it asks here.
bool succeeded(const PGresult *r)
{
    switch (PQresultStatus(r)) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
    case PGRES_EMPTY_QUERY:
        return true;
    default:
        return false;
    }
}

int64_t affected(const PGresult *r)
{
    // PQcmdTuples gives the count as text: "3" after INSERT 0 3, and "" for commands without a
    // count, which leaves n at 0.
    const char *t = PQcmdTuples(const_cast<PGresult *>(r));
    int64_t n = 0;
    if (t)
        std::from_chars(t, t + std::strlen(t), n);
    return n;
}

// Parameter values as text; the server infers each type from its use.
struct Params {
    std::vector<std::string> text;
    std::vector<const char *> values;

    explicit Params(const std::vector<Value> &params)
    {
        // Both vectors get their final size before any c_str() is taken: growing text later could
        // move its strings and leave values pointing at freed memory. The object must also outlive
        // the libpq call that reads data().
        text.resize(params.size());
        values.resize(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            const Value &v = params[i];
            if (const auto *n = std::get_if<int64_t>(&v))
                text[i] = std::to_string(*n);
            else if (const auto *d = std::get_if<double>(&v))
                text[i] = formatReal(*d);
            else if (const auto *s = std::get_if<std::string>(&v))
                text[i] = *s;
            else if (const auto *day = std::get_if<DayNumber>(&v))
                text[i] = isoFromDay(day->days);
            // Day 0 and days out of range give empty text from isoFromDay() and go as NULL. An
            // empty string value is not NULL and is sent as ''.
            const bool null = std::holds_alternative<Null>(v) ||
                              (std::holds_alternative<DayNumber>(v) && text[i].empty());
            values[i] = null ? nullptr : text[i].c_str();
        }
    }
    int count() const { return static_cast<int>(values.size()); }
    const char *const *data() const { return values.empty() ? nullptr : values.data(); }
};

// Everything a connection shares with the statements it hands out.
struct Session {
    Session() = default;
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    PGconn *conn = nullptr;
    // Through a transaction pooler: nothing named on the server.
    bool pooled = false;
    Error error;
    // Rows changed by the last successful command that check() or drain() saw; prepared statements
    // keep their own count.
    int64_t changes = 0;
    Error txFailure;            // first failure inside the open transaction

    // Named statements of enqueue(), by text; bounded so that hand-built
    // texts do not pile up on the server.
    static constexpr size_t kPreparedLimit = 512;
    // Entries stay for the life of the session and leave only when their prepare failed or was
    // skipped. Past the limit, new texts go through the unnamed statement.
    std::unordered_map<std::string, std::string> prepared;
    int nextName = 0;
    std::vector<std::string> toClose;   // statements to deallocate when the line is free
    bool closing = false;               // the connection is going: the server drops its statements itself
    int nextCursor = 0;
    int64_t transactions = 0;   // begin() calls: tells a cursor's transaction from a later one

    // The line: lost once a failure finds it gone, until reconnect().
    bool down = false;
    bool txOpen = false;        // begin() succeeded, commit() or rollback() has not ended it
    bool cut = false;           // the open transaction went with the line
    bool cutSinceReconnect = false;
    uint64_t line = 0;          // reconnects: tells a statement's or cursor's line from a later one

    // The pipeline: what was sent, in order, and what each answer is for.
    struct Item {
        Connection::ErrorHandler onError;
        Error error;
        // The server skipped the statement because an earlier one in the pipeline failed, so there
        // is no error of its own to report.
        bool aborted = false;
    };
    enum class Kind { Prepare, Query, Sync };
    // One expected answer, kept in sending order. The first use of a parameterised text gives
    // Prepare and Query for the same item, later uses only Query. Sync belongs to no item, so its
    // item number is unused.
    struct Event {
        Kind kind;
        size_t item = 0;
        std::string key;
    };
    bool piped = false;
    bool pipeTx = false;        // the pipeline runs inside a transaction
    // Statements were sent inside a transaction with no sync after them; drain() sends one sync
    // for them all.
    bool syncDue = false;
    // Stays set across drains that other calls cause, until flush() reports and clears it.
    bool queueFailed = false;
    std::vector<Item> items;
    std::vector<Event> events;

    ~Session()
    {
        if (conn)
            PQfinish(conn);
    }

    // Prepared statements and enqueue() share this counter, so their names cannot clash on the
    // server.
    std::string newName() { return "travo_s" + std::to_string(++nextName); }

    bool serverInTransaction() const
    {
        // INERROR counts too: a failed transaction remains open until it is ended.
        const PGTransactionStatusType t = PQtransactionStatus(conn);
        return t == PQTRANS_INTRANS || t == PQTRANS_INERROR;
    }

    void noteFailure(const Error &e)
    {
        if (!txFailure && (piped ? pipeTx : serverInTransaction()))
            txFailure = e;
        noteLine(e);
    }

    // After a failure: when the line went with it, it is lost from here on,
    // and so is the transaction open on it.
    void noteLine(const Error &e)
    {
        if (down || (PQstatus(conn) != CONNECTION_BAD && !isConnectionLoss(e)))
            return;
        down = true;
        if (txOpen) {
            cut = true;
            cutSinceReconnect = true;
        }
    }

    // Whether a call may go to the line; error tells why not.
    bool usable()
    {
        if (cut) {
            error = stateError("08006", "se perdió la conexión con la base de datos durante la transacción; "
                                        "no se guardó nada de ella");
            return false;
        }
        if (down) {
            error = stateError("08003", "se perdió la conexión con la base de datos");
            return false;
        }
        return true;
    }

    // Checks a synchronous result; sets error and changes.
    bool check(const PGresult *r)
    {
        if (r && succeeded(r)) {
            // Results with rows leave the count of the last writing command alone.
            if (PQresultStatus(r) == PGRES_COMMAND_OK)
                changes = affected(r);
            return true;
        }
        error = resultError(conn, r);
        noteFailure(error);
        return false;
    }

    void closePending()
    {
        if (piped || down || toClose.empty() || PQtransactionStatus(conn) == PQTRANS_INERROR)
            return;
        for (const std::string &name : toClose)
            wrap(PQexec(conn, ("DEALLOCATE " + name).c_str()));
        toClose.clear();
    }

    void deallocate(const std::string &name)
    {
        if (closing)
            return;
        // Queued first and sent at once if the line allows it, so a statement may be destroyed at
        // any moment, even with a pipeline open.
        toClose.push_back(name);
        closePending();
    }

    void enqueue(const std::string &sql, const std::vector<Value> &params, Connection::ErrorHandler onError);
    void drain();
};

void Session::enqueue(const std::string &sql, const std::vector<Value> &params, Connection::ErrorHandler onError)
{
    if (!piped && !usable()) {
        queueFailed = true;
        if (onError)
            onError(error);
        return;
    }
    if (!piped) {
        pipeTx = serverInTransaction();
        if (!PQenterPipelineMode(conn)) {
            queueFailed = true;
            if (onError)
                onError(resultError(conn, nullptr));
            return;
        }
        piped = true;
    }
    const size_t item = items.size();
    items.push_back(Item{std::move(onError), {}, false});
    auto clientFailure = [&] {
        items[item].error = resultError(conn, nullptr);
    };

    Params p(params);
    bool sent;
    if (params.empty()) {
        // A text statement: sent as it stands, through the unnamed statement.
        sent = PQsendQueryParams(conn, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    } else {
        std::string name;
        if (pooled) {
            // Each statement is parsed with its run, through the unnamed statement.
        } else if (auto it = prepared.find(sql); it != prepared.end()) {
            name = it->second;
        } else if (prepared.size() < kPreparedLimit) {
            name = newName();
            if (!PQsendPrepare(conn, name.c_str(), numberPlaceholders(sql).c_str(), 0, nullptr)) {
                clientFailure();
                return;
            }
            prepared.emplace(sql, name);
            events.push_back(Event{Kind::Prepare, item, sql});
        }
        sent = name.empty()
                   ? PQsendQueryParams(conn, numberPlaceholders(sql).c_str(), p.count(), nullptr, p.data(), nullptr,
                                       nullptr, 0)
                   : PQsendQueryPrepared(conn, name.c_str(), p.count(), p.data(), nullptr, nullptr, 0);
    }
    if (!sent) {
        clientFailure();
        return;
    }
    events.push_back(Event{Kind::Query, item, {}});
    // Outside a transaction every statement stands alone, as on SQLite: a
    // sync after each keeps one failure from undoing its neighbours.
    if (!pipeTx) {
        if (PQpipelineSync(conn))
            events.push_back(Event{Kind::Sync, 0, {}});
    } else {
        syncDue = true;
    }
    if (items.size() >= PgConnection::kQueueLimit)
        drain();
}

void Session::drain()
{
    if (!piped)
        return;
    if (syncDue && PQpipelineSync(conn))
        events.push_back(Event{Kind::Sync, 0, {}});
    syncDue = false;

    bool broken = false;
    for (const Event &ev : events) {
        if (broken) {
            if (ev.kind != Kind::Sync && !items[ev.item].error)
                items[ev.item].error = resultError(conn, nullptr);
            continue;
        }
        ResultPtr r = wrap(PQgetResult(conn));
        if (!r) {
            broken = true;
            if (ev.kind != Kind::Sync && !items[ev.item].error)
                items[ev.item].error = resultError(conn, nullptr);
            continue;
        }
        if (ev.kind == Kind::Sync)
            continue;
        // Each statement's answer ends with a null result.
        while (PGresult *extra = PQgetResult(conn))
            PQclear(extra);
        Item &it = items[ev.item];
        const ExecStatusType st = PQresultStatus(r.get());
        if (ev.kind == Kind::Prepare) {
            if (st != PGRES_COMMAND_OK) {
                prepared.erase(ev.key);
                if (st == PGRES_PIPELINE_ABORTED)
                    it.aborted = true;
                else
                    it.error = resultError(conn, r.get());
            }
            continue;
        }
        if (it.error || it.aborted)
            continue;
        if (st == PGRES_PIPELINE_ABORTED)
            it.aborted = true;
        else if (succeeded(r.get()))
            changes = affected(r.get());
        else
            it.error = resultError(conn, r.get());
    }
    PQexitPipelineMode(conn);
    piped = false;
    events.clear();
    if (broken)
        noteLine(resultError(conn, nullptr));
    std::vector<Item> done = std::move(items);
    items.clear();

    // Handlers run once the line is free again, so they may use the
    // connection.
    const Error aborted = stateError("25P02", "pipeline aborted");
    for (Item &it : done) {
        if (!it.error && !it.aborted)
            continue;
        queueFailed = true;
        if (it.error && !txFailure && pipeTx)
            txFailure = it.error;
        if (it.onError)
            it.onError(it.error ? it.error : aborted);
    }
    closePending();
}

// Walks a result that is already complete in memory. row_ starts at -1, so until the first next(),
// and again past the end, columns read as NULL, empty or 0.
class PgCursor : public Cursor {
public:
    explicit PgCursor(ResultPtr r) : r_(std::move(r)), rows_(PQntuples(r_.get())), cols_(PQnfields(r_.get())) {}

    bool next() override { return ++row_ < rows_; }
    int columnCount() const override { return cols_; }
    std::string columnName(int col) const override
    {
        const char *n = col >= 0 && col < cols_ ? PQfname(r_.get(), col) : nullptr;
        return n ? n : "";
    }
    bool isNull(int col) const override { return !valid(col) || PQgetisnull(r_.get(), row_, col); }
    std::string text(int col) const override
    {
        if (!valid(col))
            return {};
        // libpq gives NULL as a zero-length value, so it comes back as an empty string; isNull()
        // tells the two apart.
        return std::string(PQgetvalue(r_.get(), row_, col), static_cast<size_t>(PQgetlength(r_.get(), row_, col)));
    }
    int64_t integer(int col) const override
    {
        if (isNull(col))
            return 0;
        const char *p = PQgetvalue(r_.get(), row_, col);
        const char *end = p + PQgetlength(r_.get(), row_, col);
        // Booleans arrive as "t" or "f" and become 1 or 0.
        if (end - p == 1 && (*p == 't' || *p == 'f'))
            return *p == 't';
        int64_t n = 0;
        auto res = std::from_chars(p, end, n);
        // The whole text must be used up: "42" returns here, while "1.9" stops at the point, is
        // read again as a double and gives 1.
        if (res.ec == std::errc() && res.ptr == end)
            return n;
        // numeric or float text: cut towards zero, as SQLite does.
        double d = 0;
        std::from_chars(p, end, d);
        return static_cast<int64_t>(d);
    }
    double real(int col) const override
    {
        if (isNull(col))
            return 0.0;
        const char *p = PQgetvalue(r_.get(), row_, col);
        double d = 0;
        std::from_chars(p, p + PQgetlength(r_.get(), row_, col), d);
        return d;
    }
    const Error &error() const override { return error_; }

private:
    bool valid(int col) const { return row_ >= 0 && row_ < rows_ && col >= 0 && col < cols_; }

    ResultPtr r_;
    int rows_;
    int cols_;
    int row_ = -1;
    Error error_;
};

// A statement named on the server, or, through a pooler (empty name), its
// text sent with each run.
class PgStatement : public Statement {
public:
    PgStatement(std::shared_ptr<Session> s, std::string name, std::string text)
        : s_(std::move(s)), name_(std::move(name)), text_(std::move(text)), line_(s_->line)
    {
    }
    // A statement of a line that went went with it.
    ~PgStatement() override
    {
        if (line_ == s_->line && !name_.empty())
            s_->deallocate(name_);
    }

    bool exec(const std::vector<Value> &params) override
    {
        ResultPtr r = run(params);
        if (!r)
            return false;
        if (PQresultStatus(r.get()) == PGRES_COMMAND_OK)
            changes_ = affected(r.get());
        return true;
    }
    std::unique_ptr<Cursor> query(const std::vector<Value> &params) override
    {
        ResultPtr r = run(params);
        if (!r)
            return nullptr;
        if (PQresultStatus(r.get()) == PGRES_COMMAND_OK)
            changes_ = affected(r.get());
        // A command without rows still gives a cursor, with no rows and no columns; null is kept
        // for failure.
        return std::make_unique<PgCursor>(std::move(r));
    }
    int64_t changes() const override { return changes_; }
    const Error &error() const override { return error_; }

private:
    ResultPtr run(const std::vector<Value> &params)
    {
        error_ = {};
        s_->drain();
        if (!s_->usable()) {
            error_ = s_->error;
            return wrap(nullptr);
        }
        if (line_ != s_->line) {
            error_ = stateError("08003", "la sentencia preparada se perdió con la conexión anterior");
            return wrap(nullptr);
        }
        Params p(params);
        ResultPtr r = wrap(name_.empty() ? PQexecParams(s_->conn, text_.c_str(), p.count(), nullptr, p.data(), nullptr,
                                                        nullptr, 0)
                                         : PQexecPrepared(s_->conn, name_.c_str(), p.count(), p.data(), nullptr,
                                                          nullptr, 0));
        if (r && succeeded(r.get()))
            return r;
        error_ = resultError(s_->conn, r.get());
        s_->noteFailure(error_);
        return wrap(nullptr);
    }

    std::shared_ptr<Session> s_;
    std::string name_;
    std::string text_;   // placeholders numbered
    uint64_t line_;
    Error error_;
    int64_t changes_ = 0;
};

// A SELECT run as a server-side cursor of the open transaction, fetched a
// batch at a time; closed when the cursor goes (unless the transaction
// ended first, which closed it).
class PgStreamCursor : public Cursor {
public:
    // held: a cursor WITH HOLD, declared outside a transaction; it lives on
    // the server until closed, which its last row or its end does.
    PgStreamCursor(std::shared_ptr<Session> s, std::string name, int batchRows, bool held)
        : s_(std::move(s)), name_(std::move(name)), batchRows_(batchRows), held_(held),
          transactions_(s_->transactions), line_(s_->line)
    {
    }
    ~PgStreamCursor() override
    {
        batch_.reset();
        close();
    }

    // Reads the next batch; false (with error()) when the server refused.
    bool fetch()
    {
        batch_.reset();
        rowsInBatch_ = 0;
        s_->drain();
        if (!s_->usable() || line_ != s_->line) {
            error_ = line_ != s_->line ? stateError("08003", "el cursor se perdió con la conexión anterior") : s_->error;
            return false;
        }
        const std::string sql = "FETCH FORWARD " + std::to_string(batchRows_) + " FROM " + name_;
        ResultPtr r = wrap(PQexec(s_->conn, sql.c_str()));
        if (!s_->check(r.get())) {
            error_ = s_->error;
            return false;
        }
        batch_ = std::make_unique<PgCursor>(std::move(r));
        return true;
    }

    bool next() override
    {
        while (batch_ && !done_) {
            if (batch_->next()) {
                ++rowsInBatch_;
                return true;
            }
            // A short batch is the last one, which saves a round trip. With batches of 2, five
            // rows come as 2, 2, 1 and stop there; four rows come as 2, 2 and need a third, empty
            // fetch to find the end.
            if (rowsInBatch_ < batchRows_ || !fetch()) {
                done_ = true;
                close();
            }
        }
        return false;
    }
    int columnCount() const override { return batch_ ? batch_->columnCount() : 0; }
    std::string columnName(int col) const override { return batch_ ? batch_->columnName(col) : std::string(); }
    // After the end batch_ is kept, so column names and the count still answer, while values read
    // as NULL.
    bool isNull(int col) const override { return !batch_ || done_ || batch_->isNull(col); }
    std::string text(int col) const override { return batch_ && !done_ ? batch_->text(col) : std::string(); }
    int64_t integer(int col) const override { return batch_ && !done_ ? batch_->integer(col) : 0; }
    double real(int col) const override { return batch_ && !done_ ? batch_->real(col) : 0.0; }
    const Error &error() const override { return error_; }

private:
    // Closes the server's cursor where it still exists: a cursor of a
    // transaction only inside that transaction, a held one in any that has
    // not failed. The connection's error stays as it is.
    void close()
    {
        if (closed_ || s_->closing)
            return;
        closed_ = true;
        if (s_->down || line_ != s_->line)
            return;
        const PGTransactionStatusType t = PQtransactionStatus(s_->conn);
        const bool exists = held_ ? t != PQTRANS_INERROR
                                  : t == PQTRANS_INTRANS && s_->transactions == transactions_;
        if (!exists)
            return;
        s_->drain();
        wrap(PQexec(s_->conn, ("CLOSE " + name_).c_str()));
    }

    std::shared_ptr<Session> s_;
    std::string name_;
    int batchRows_;
    bool held_;
    int64_t transactions_;
    uint64_t line_;
    std::unique_ptr<PgCursor> batch_;
    int rowsInBatch_ = 0;
    bool done_ = false;
    bool closed_ = false;
    Error error_;
};

std::string lowered(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// The advisory lock that stands for writing a table: its number is the
// table's own (its oid, found through the search path, so that tables of
// one name in two schemas are two locks) under the program's class.
std::string advisoryKey(const std::string &table)
{
    return "29810::bigint * 4294967296 + '" + table + "'::regclass::oid::bigint";
}

// The advisory lock of the turn on a table (takeTurn), a class of its own
// beside the writers'.
std::string turnKey(const std::string &table)
{
    return "29811::bigint * 4294967296 + '" + table + "'::regclass::oid::bigint";
}

// Table names cannot be sent as parameters, so begin() writes them into its text and accepts only
// letters, digits, underscores and dots. The dot permits schema.table; an empty name is refused.
bool isPlainName(const std::string &name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'))
            return false;
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A "keyword = value" of a connection string: where it stands and what it says.
struct ConninfoPair {
    size_t begin, end;
    std::string keyword, value;
};

// The pairs of a libpq connection string, read by libpq's rules (values
// quoted with '...' or bare, backslash escapes in both).
std::vector<ConninfoPair> conninfoPairs(const std::string &s)
{
    std::vector<ConninfoPair> pairs;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i]))
            ++i;
        if (i == s.size())
            break;
        ConninfoPair p{i, i, {}, {}};
        while (i < s.size() && s[i] != '=' && !isBlank(s[i]))
            p.keyword += s[i++];
        while (i < s.size() && isBlank(s[i]))
            ++i;
        if (i < s.size() && s[i] == '=')
            ++i;
        while (i < s.size() && isBlank(s[i]))
            ++i;
        if (i < s.size() && s[i] == '\'') {
            for (++i; i < s.size() && s[i] != '\''; ++i) {
                if (s[i] == '\\' && i + 1 < s.size())
                    ++i;
                p.value += s[i];
            }
            if (i < s.size())
                ++i;
        } else {
            for (; i < s.size() && !isBlank(s[i]); ++i) {
                if (s[i] == '\\' && i + 1 < s.size())
                    ++i;
                p.value += s[i];
            }
        }
        p.end = i;
        pairs.push_back(std::move(p));
    }
    return pairs;
}

} // namespace pg

using namespace pg;

bool PgConnection::takePoolerOption(const std::string &conninfo, std::string *libpqConninfo, Pooling *pooling,
                                    std::string *errorMessage)
{
    static const char *const kKeyword = "pooler";
    std::string rest = conninfo;
    std::vector<std::string> values;
    const bool url = conninfo.rfind("postgresql://", 0) == 0 || conninfo.rfind("postgres://", 0) == 0;
    if (url) {
        // URL parameters after '?', joined by '&'.
        if (const size_t q = conninfo.find('?'); q != std::string::npos) {
            std::string kept;
            size_t start = q + 1;
            while (start <= conninfo.size()) {
                size_t end = conninfo.find('&', start);
                if (end == std::string::npos)
                    end = conninfo.size();
                const std::string param = conninfo.substr(start, end - start);
                const size_t eq = param.find('=');
                if (param.substr(0, eq) == kKeyword)
                    values.push_back(eq == std::string::npos ? std::string() : param.substr(eq + 1));
                else if (!param.empty())
                    kept += (kept.empty() ? "" : "&") + param;
                start = end + 1;
            }
            rest = conninfo.substr(0, q) + (kept.empty() ? "" : "?" + kept);
        }
    } else {
        std::string kept;
        size_t from = 0;
        for (const ConninfoPair &p : conninfoPairs(conninfo)) {
            if (p.keyword != kKeyword)
                continue;
            values.push_back(p.value);
            kept += conninfo.substr(from, p.begin - from);
            from = p.end;
        }
        rest = kept + conninfo.substr(from);
    }
    Pooling mode = Pooling::Direct;
    // The last one counts, as for libpq's own keywords.
    if (!values.empty()) {
        const std::string &v = values.back();
        if (v == "transaction") {
            mode = Pooling::Transaction;
        } else if (v != "direct") {
            if (errorMessage)
                *errorMessage = "pooler=" + v + " no se reconoce: use pooler=transaction (a través de un pooler de "
                                "transacciones, como pgbouncer) o pooler=direct";
            return false;
        }
    }
    if (libpqConninfo)
        *libpqConninfo = rest;
    if (pooling)
        *pooling = mode;
    return true;
}

PgConnection::Pooling PgConnection::pooling() const
{
    return s_->pooled ? Pooling::Transaction : Pooling::Direct;
}

std::string PgConnection::describe(const std::string &given)
{
    std::string conninfo = given;
    takePoolerOption(given, &conninfo, nullptr);
    char *err = nullptr;
    PQconninfoOption *opts = PQconninfoParse(conninfo.c_str(), &err);
    if (!opts) {
        PQfreemem(err);
        return "(unreadable connection string)";
    }
    std::string out;
    for (PQconninfoOption *o = opts; o->keyword; ++o) {
        if (!o->val || !*o->val || std::strcmp(o->keyword, "password") == 0)
            continue;
        if (!out.empty())
            out += ' ';
        out += o->keyword;
        out += '=';
        const bool quote = std::strchr(o->val, ' ') || std::strchr(o->val, '\'');
        if (quote)
            out += '\'';
        for (const char *c = o->val; *c; ++c) {
            if (quote && (*c == '\'' || *c == '\\'))
                out += '\\';
            out += *c;
        }
        if (quote)
            out += '\'';
    }
    PQconninfoFree(opts);
    return out;
}

std::unique_ptr<PgConnection> PgConnection::open(const std::string &conninfo, std::string *errorMessage)
{
    auto failed = [&](const std::string &what) -> std::unique_ptr<PgConnection> {
        if (errorMessage)
            *errorMessage = "no se puede conectar con PostgreSQL (" + describe(conninfo) + "): " + what;
        return nullptr;
    };
    std::string libpqConninfo, why;
    Pooling pooling = Pooling::Direct;
    if (!takePoolerOption(conninfo, &libpqConninfo, &pooling, &why))
        return failed(why);
    auto s = std::make_shared<Session>();
    s->pooled = pooling == Pooling::Transaction;
    s->conn = PQconnectdb(libpqConninfo.c_str());
    if (!s->conn)
        return failed("sin memoria");
    if (PQstatus(s->conn) != CONNECTION_OK)
        return failed(trimmed(PQerrorMessage(s->conn)));
    if (const std::string why = setUpLine(s->conn); !why.empty())
        return failed(why);
    return std::unique_ptr<PgConnection>(new PgConnection(std::move(s)));
}

PgConnection::PgConnection(std::shared_ptr<Session> s) : s_(std::move(s)) {}

PgConnection::~PgConnection()
{
    // Answers still due are read before the line closes; their handlers may
    // refer to things already gone, so they are not called.
    for (Session::Item &it : s_->items)
        it.onError = nullptr;
    s_->drain();
    // Set before the cache is cleared, so the statements' destructors send no DEALLOCATE.
    // Statements and cursors still held elsewhere see it too, and the last of them closes the
    // PGconn.
    s_->closing = true;
    clearStatementCache();
}

int64_t PgConnection::changes() const { return s_->changes; }
const Error &PgConnection::error() const { return s_->error; }

bool PgConnection::exec(const std::string &sql, const std::vector<Value> &params)
{
    s_->drain();
    s_->error = {};
    if (!s_->usable())
        return false;
    ResultPtr r = wrap(nullptr);
    if (params.empty()) {
        // A text statement (or script) goes through the simple protocol as it stands.
        r = wrap(PQexec(s_->conn, sql.c_str()));
    } else {
        Params p(params);
        r = wrap(PQexecParams(s_->conn, numberPlaceholders(sql).c_str(), p.count(), nullptr, p.data(), nullptr,
                              nullptr, 0));
    }
    return s_->check(r.get());
}

std::unique_ptr<Cursor> PgConnection::query(const std::string &sql, const std::vector<Value> &params)
{
    s_->drain();
    s_->error = {};
    if (!s_->usable())
        return nullptr;
    Params p(params);
    const std::string text = params.empty() ? sql : numberPlaceholders(sql);
    ResultPtr r = wrap(PQexecParams(s_->conn, text.c_str(), p.count(), nullptr, p.data(), nullptr, nullptr, 0));
    if (!s_->check(r.get()))
        return nullptr;
    return std::make_unique<PgCursor>(std::move(r));
}

std::unique_ptr<Statement> PgConnection::prepare(const std::string &sql)
{
    s_->drain();
    s_->error = {};
    if (!s_->usable())
        return nullptr;
    // Through a pooler the text is still checked here, as the unnamed
    // statement, which the next statement's text replaces.
    const std::string name = s_->pooled ? std::string() : s_->newName();
    std::string text = numberPlaceholders(sql);
    ResultPtr r = wrap(PQprepare(s_->conn, name.c_str(), text.c_str(), 0, nullptr));
    if (!s_->check(r.get()))
        return nullptr;
    return std::make_unique<PgStatement>(s_, name, std::move(text));
}

std::unique_ptr<Statement> PgConnection::prepareForCache(const std::string &sql)
{
    if (!s_->pooled)
        return prepare(sql);
    // The unnamed statement's text goes with every run anyway: its check
    // waits for the first, a pooler's turn fewer per text.
    s_->drain();
    s_->error = {};
    if (!s_->usable())
        return nullptr;
    return std::make_unique<PgStatement>(s_, std::string(), numberPlaceholders(sql));
}

std::unique_ptr<Cursor> PgConnection::stream(const std::string &sql, int batchRows, Outside outside,
                                             const std::vector<Value> &params)
{
    // Outside a transaction a plain server-side cursor would not outlive
    // its statement: the whole result is fetched as by query(), or the
    // cursor is held (the server keeps the result for it past the
    // statement's own transaction). Through a pooler the next fetch might
    // reach another server connection: the result is fetched whole.
    const bool held = !inTransaction();
    if (held && (outside == Outside::FetchWhole || s_->pooled))
        return query(sql, params);
    s_->drain();
    s_->error = {};
    if (!s_->usable())
        return nullptr;
    const std::string name = "travo_stream" + std::to_string(++s_->nextCursor);
    const std::string declare = "DECLARE " + name + (held ? " NO SCROLL CURSOR WITH HOLD FOR " : " NO SCROLL CURSOR FOR ");
    ResultPtr r = wrap(nullptr);
    if (params.empty()) {
        r = wrap(PQexec(s_->conn, (declare + sql).c_str()));
    } else {
        Params p(params);
        r = wrap(PQexecParams(s_->conn, numberPlaceholders(declare + sql).c_str(), p.count(), nullptr, p.data(),
                              nullptr, nullptr, 0));
    }
    if (!s_->check(r.get()))
        return nullptr;
    auto cursor = std::make_unique<PgStreamCursor>(s_, name, batchRows > 0 ? batchRows : 1, held);
    if (!cursor->fetch())
        return nullptr;
    return cursor;
}

bool PgConnection::begin(int timeoutMs, const std::vector<std::string> &lockTables)
{
    // Excludes every transaction begun on one of the tables, this way or
    // with beginWriting(). The limit is for taking the locks only; later
    // statements wait as usual.
    return beginLocking(timeoutMs, lockTables, true, false);
}

bool PgConnection::beginReading()
{
    // The snapshot is taken by the first statement; one is run at once.
    return mayBegin() && openTransaction("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SELECT 1", true);
}

bool PgConnection::mayBegin()
{
    s_->drain();
    s_->error = {};
    if (!s_->usable())
        return false;
    if (s_->serverInTransaction()) {
        s_->error = stateError("25001", "a transaction is already active");
        return false;
    }
    return true;
}

bool PgConnection::openTransaction(const std::string &sql, bool returnsRows)
{
    ResultPtr r = wrap(PQexec(s_->conn, sql.c_str()));
    if (!r || PQresultStatus(r.get()) != (returnsRows ? PGRES_TUPLES_OK : PGRES_COMMAND_OK)) {
        s_->error = resultError(s_->conn, r.get());
        s_->noteLine(s_->error);
        if (!s_->down && PQtransactionStatus(s_->conn) != PQTRANS_IDLE)
            wrap(PQexec(s_->conn, "ROLLBACK"));
        return false;
    }
    s_->txFailure = {};
    s_->txOpen = true;
    ++s_->transactions;
    return true;
}

bool PgConnection::beginWriting(int timeoutMs, const std::vector<std::string> &tables)
{
    // Beside the other writers: excludes only the begin() transactions.
    return beginLocking(timeoutMs, tables, false, true);
}

bool PgConnection::takeTurn(const std::string &table)
{
    s_->drain();
    s_->error = {};
    if (!s_->usable())
        return false;
    if (!inTransaction()) {
        s_->error = stateError("25000", "no transaction is active");
        return false;
    }
    if (!isPlainName(table)) {
        s_->error = stateError("42602", "invalid table name \"" + table + "\"");
        return false;
    }
    return exec("SELECT pg_advisory_xact_lock(" + turnKey(lowered(table)) + ")");
}

// Transactions that name a table exclude each other through an advisory
// lock of that name (exclusive for begin(), shared for beginWriting()),
// taken in name order, so that none waits for another while holding what
// that one wants. No table lock
// stronger than a writer's own is taken: neither readers nor VACUUM,
// ANALYZE or autovacuum (SHARE UPDATE EXCLUSIVE) make a writer wait or
// fail. ROW EXCLUSIVE, what writing the tables takes anyway, checks that
// they exist and may be written now, so a role without the right is
// refused here with its cause. Whether the transaction may write at all (a
// server in recovery, read-only by default) is asked in the same text, as
// its first statement, so that beginning costs one round trip.
bool PgConnection::beginLocking(int timeoutMs, const std::vector<std::string> &lockTables, bool exclusive,
                                bool boundedThroughout)
{
    if (!mayBegin())
        return false;
    for (const std::string &t : lockTables) {
        if (!isPlainName(t)) {
            s_->error = stateError("42602", "invalid table name \"" + t + "\"");
            return false;
        }
    }
    // lock_timeout 0 would mean waiting for ever.
    std::string sql = "BEGIN; SELECT current_setting('transaction_read_only'); SET LOCAL lock_timeout = '" +
                      std::to_string(timeoutMs > 0 ? timeoutMs : 1) + "ms'";
    if (!lockTables.empty()) {
        std::vector<std::string> names;
        for (const std::string &t : lockTables)
            names.push_back(lowered(t));
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        const std::string take = exclusive ? "pg_advisory_xact_lock(" : "pg_advisory_xact_lock_shared(";
        sql += "; SELECT";
        for (size_t i = 0; i < names.size(); ++i)
            sql += (i ? ", " : " ") + take + advisoryKey(names[i]) + ")";
        sql += "; LOCK TABLE ";
        for (size_t i = 0; i < lockTables.size(); ++i)
            sql += (i ? ", " : "") + lockTables[i];
        sql += " IN ROW EXCLUSIVE MODE";
    }
    if (!boundedThroughout)
        sql += "; SET LOCAL lock_timeout TO DEFAULT";
    return openWritingTransaction(sql);
}

bool PgConnection::openWritingTransaction(const std::string &sql)
{
    auto refuse = [&](Error e) {
        s_->error = std::move(e);
        s_->noteLine(s_->error);
        if (!s_->down && PQtransactionStatus(s_->conn) != PQTRANS_IDLE)
            wrap(PQexec(s_->conn, "ROLLBACK"));
        return false;
    };
    if (!PQsendQuery(s_->conn, sql.c_str()))
        return refuse(resultError(s_->conn, nullptr));
    // Every result is read: the first rows say whether the transaction may
    // write; a refusal is the first failed statement's.
    int answered = 0;
    bool mayWrite = true, refused = false;
    Error failure;
    while (PGresult *got = PQgetResult(s_->conn)) {
        ResultPtr r = wrap(got);
        const ExecStatusType st = PQresultStatus(r.get());
        if (st == PGRES_TUPLES_OK && answered++ == 0)
            mayWrite = !(PQntuples(r.get()) == 1 && std::strcmp(PQgetvalue(r.get(), 0, 0), "on") == 0);
        else if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK && !refused) {
            refused = true;
            failure = resultError(s_->conn, r.get());
        }
    }
    if (!mayWrite)
        return refuse(stateError("25006", Connection::kReadOnlyText));
    if (!refused && PQstatus(s_->conn) == CONNECTION_BAD) {
        refused = true;
        failure = resultError(s_->conn, nullptr);
    }
    if (refused)
        return refuse(std::move(failure));
    s_->txFailure = {};
    s_->txOpen = true;
    ++s_->transactions;
    return true;
}

bool PgConnection::commit()
{
    s_->drain();
    s_->error = {};
    // A transaction cut with the line ends here, failed.
    const bool usable = s_->usable();
    s_->cut = false;
    s_->txOpen = false;
    if (!usable)
        return false;
    if (!s_->serverInTransaction()) {
        s_->error = stateError("25000", "no transaction is active");
        return false;
    }
    const bool failedBefore = PQtransactionStatus(s_->conn) == PQTRANS_INERROR;
    ResultPtr r = wrap(PQexec(s_->conn, "COMMIT"));
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
        s_->error = resultError(s_->conn, r.get());
        s_->txOpen = true;   // a COMMIT lost with the line cuts its transaction
        s_->noteLine(s_->error);
        s_->txOpen = s_->cut = false;
        if (!s_->down && PQtransactionStatus(s_->conn) != PQTRANS_IDLE)
            wrap(PQexec(s_->conn, "ROLLBACK"));
        s_->closePending();
        return false;
    }
    // COMMIT of a failed transaction "succeeds" by rolling back.
    if (failedBefore || std::strcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0) {
        const std::string cause = s_->txFailure ? ": " + s_->txFailure.message : std::string();
        s_->error = stateError("25P02", "the transaction failed and was rolled back" + cause);
        s_->closePending();
        return false;
    }
    s_->txFailure = {};
    s_->closePending();
    return true;
}

bool PgConnection::rollback()
{
    s_->drain();
    s_->error = {};
    // The server rolled back a transaction cut with the line.
    if (s_->cut) {
        s_->cut = false;
        s_->txOpen = false;
        return true;
    }
    s_->txOpen = false;
    if (!s_->usable())
        return false;
    if (!s_->serverInTransaction()) {
        s_->error = stateError("25000", "no transaction is active");
        return false;
    }
    ResultPtr r = wrap(PQexec(s_->conn, "ROLLBACK"));
    s_->txFailure = {};
    const bool ok = s_->check(r.get());
    s_->closePending();
    return ok;
}

bool PgConnection::inTransaction() const
{
    return s_->cut || (s_->piped ? s_->pipeTx : s_->serverInTransaction());
}

bool PgConnection::lineLost() const { return s_->down || PQstatus(s_->conn) == CONNECTION_BAD; }

bool PgConnection::reconnect()
{
    s_->error = {};
    if (!lineLost())
        return true;
    // The old line's queue, statements and cursors are gone with it.
    for (Session::Item &it : s_->items)
        if (it.onError)
            it.onError(stateError("08006", "se perdió la conexión con la base de datos"));
    s_->items.clear();
    s_->events.clear();
    s_->piped = s_->pipeTx = s_->syncDue = false;
    s_->prepared.clear();
    s_->toClose.clear();
    s_->down = true;
    PQreset(s_->conn);
    if (PQstatus(s_->conn) != CONNECTION_OK) {
        s_->error = stateError("08001", trimmed(PQerrorMessage(s_->conn)));
        return false;
    }
    if (const std::string why = setUpLine(s_->conn); !why.empty()) {
        s_->error = stateError("08001", why);
        return false;
    }
    s_->down = false;
    s_->cutSinceReconnect = false;
    ++s_->line;
    return true;
}

uint64_t PgConnection::reconnects() const { return s_->line; }

bool PgConnection::transactionCut() const { return s_->cutSinceReconnect; }

bool PgConnection::readOnly() const
{
    if (s_->piped || s_->cut || lineLost())
        return false;
    ResultPtr r = wrap(PQexec(s_->conn, "SELECT current_setting('transaction_read_only')"));
    return r && PQresultStatus(r.get()) == PGRES_TUPLES_OK && PQntuples(r.get()) == 1 &&
           std::strcmp(PQgetvalue(r.get(), 0, 0), "on") == 0;
}

std::string PgConnection::identity()
{
    std::string id;
    if (auto c = query("SELECT current_database(), COALESCE(inet_server_addr()::text, ''), "
                       "COALESCE(inet_server_port(), 0)")) {
        if (c->next())
            id = "postgresql:" + c->text(1) + ":" + c->text(2) + "/" + c->text(0);
    }
    return id;
}

bool PgConnection::transactionAborted() const
{
    return s_->piped ? s_->pipeTx && bool(s_->txFailure) : PQtransactionStatus(s_->conn) == PQTRANS_INERROR;
}

void PgConnection::enqueue(const std::string &sql, const std::vector<Value> &params, ErrorHandler onError)
{
    s_->enqueue(sql, params, std::move(onError));
}

// Reports on everything queued since the last flush(), including statements whose answers an
// earlier exec(), query() or full queue has already read.
bool PgConnection::flush()
{
    s_->drain();
    const bool ok = !s_->queueFailed;
    s_->queueFailed = false;
    return ok;
}

// Looks in the schemas of the search path, without the implicit system ones. The name is lowered
// as PostgreSQL does with unquoted names, and views, partitioned and foreign tables count as well.
bool PgConnection::tableExists(const std::string &table)
{
    auto c = query("SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                   " WHERE c.relname = lower(?) AND c.relkind IN ('r', 'p', 'v', 'm', 'f')"
                   " AND n.nspname = ANY (current_schemas(false))",
                   {table});
    // A failed query also gives false; error() tells it from a missing table.
    return c && c->next();
}

} // namespace db
