#pragma once
// PostgreSQL driver over libpq: '?' placeholders numbered, whole results
// fetched, queued writes sent in pipeline mode.
//
// Through a transaction pooler (pgbouncer's pool_mode = transaction) the
// server connection may be another one at each transaction, so nothing the
// driver keeps on it may outlive the transaction that made it. The option
// pooler=transaction of the connection string (or URL parameter) says the
// line goes through one: statements are then not named on the server (each
// run sends its text), and a stream outside a transaction is read whole
// instead of through a held cursor. The line's settings (client encoding,
// DateStyle) are set once, as the pooler keeps them for each client.

#include "platform/db/Connection.h"

#include <memory>

namespace db {

namespace pg { struct Session; }

class PgConnection : public Connection {
public:
    // Statements queued before the queue is sent on its own.
    static constexpr size_t kQueueLimit = 1000;

    // How the line reaches the server.
    enum class Pooling { Direct, Transaction };

    // A libpq connection string or postgresql:// URL, with the program's own
    // option pooler=direct|transaction. Null with a message (naming the
    // server without its password) on failure.
    static std::unique_ptr<PgConnection> open(const std::string &conninfo, std::string *errorMessage = nullptr);
    // Splits the option pooler off a connection string or URL: what is left
    // is libpq's (which knows no such keyword). False with a message for a
    // value other than direct or transaction.
    static bool takePoolerOption(const std::string &conninfo, std::string *libpqConninfo, Pooling *pooling,
                                 std::string *errorMessage = nullptr);
    Pooling pooling() const;
    ~PgConnection() override;

    Engine engine() const override { return Engine::Postgres; }
    bool supportsPipeline() const override { return true; }
    bool failureAbortsTransaction() const override { return true; }
    std::string identity() override;
    bool exec(const std::string &sql, const std::vector<Value> &params = {}) override;
    std::unique_ptr<Cursor> query(const std::string &sql, const std::vector<Value> &params = {}) override;
    std::unique_ptr<Statement> prepare(const std::string &sql) override;
    std::unique_ptr<Statement> prepareForCache(const std::string &sql) override;
    std::unique_ptr<Cursor> stream(const std::string &sql, int batchRows = 2000,
                                   Outside outside = Outside::FetchWhole,
                                   const std::vector<Value> &params = {}) override;
    int64_t changes() const override;
    const Error &error() const override;

    bool begin(int timeoutMs, const std::vector<std::string> &lockTables = {}) override;
    bool beginWriting(int timeoutMs, const std::vector<std::string> &tables) override;
    bool takeTurn(const std::string &table) override;
    std::string lockingSelect(const std::string &select) const override { return select + " FOR UPDATE"; }
    bool beginReading() override;
    bool commit() override;
    bool rollback() override;
    bool inTransaction() const override;
    bool transactionAborted() const override;
    bool readOnly() const override;

    void enqueue(const std::string &sql, const std::vector<Value> &params, ErrorHandler onError) override;
    bool flush() override;

    bool tableExists(const std::string &table) override;

    bool lineLost() const override;
    bool reconnect() override;
    uint64_t reconnects() const override;
    bool transactionCut() const override;

    // The connection string without its password (nor the pooler option), for messages.
    static std::string describe(const std::string &conninfo);

private:
    explicit PgConnection(std::shared_ptr<pg::Session> s);
    bool beginLocking(int timeoutMs, const std::vector<std::string> &tables, bool exclusive, bool boundedThroughout);
    // Whether a transaction may begin now (the line usable, none open);
    // error() says why not.
    bool mayBegin();
    // Sends the text that opens a transaction; true once it is open. On a
    // refusal ends whatever the text began. `returnsRows`: the text ends
    // with a query.
    bool openTransaction(const std::string &sql, bool returnsRows);
    // The same for a writing transaction's text, whose first query asks
    // transaction_read_only: a transaction that may not write is ended
    // and refused as read-only.
    bool openWritingTransaction(const std::string &sql);
    std::shared_ptr<pg::Session> s_;
};

} // namespace db
