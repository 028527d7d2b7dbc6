#pragma once
// SQLite driver: WAL journal, foreign keys off; text statements run from
// the connection's statement cache.

#include "platform/db/Connection.h"

#include <memory>

namespace db {

namespace sqlite { struct Core; }

class SqliteConnection : public Connection {
public:
    static constexpr int kDefaultBusyTimeoutMs = 5000;

    // path may be ":memory:". A missing file is made only with create; an
    // existing one must be a SQLite database (checked before SQLite touches
    // it); one the user may not write opens read-only. Null with a message
    // on failure.
    static std::unique_ptr<SqliteConnection> open(const std::string &path, std::string *errorMessage = nullptr,
                                                  bool create = true);
    ~SqliteConnection() override;

    Engine engine() const override { return Engine::Sqlite; }
    bool supportsPipeline() const override { return false; }
    bool failureAbortsTransaction() const override { return false; }
    std::string identity() override;
    bool exec(const std::string &sql, const std::vector<Value> &params = {}) override;
    std::unique_ptr<Cursor> query(const std::string &sql, const std::vector<Value> &params = {}) override;
    std::unique_ptr<Statement> prepare(const std::string &sql) override;
    int64_t changes() const override { return changes_; }
    const Error &error() const override { return error_; }

    bool begin(int timeoutMs, const std::vector<std::string> &lockTables = {}) override;
    bool beginReading() override;
    bool commit() override;
    bool rollback() override;
    bool inTransaction() const override;
    bool transactionAborted() const override;
    bool readOnly() const override;

    void enqueue(const std::string &sql, const std::vector<Value> &params, ErrorHandler onError) override;
    bool flush() override;

    bool tableExists(const std::string &table) override;

private:
    explicit SqliteConnection(std::shared_ptr<sqlite::Core> core);
    bool execText(const std::string &sql);
    bool control(const std::string &sql);
    std::shared_ptr<Statement> statementFor(const std::string &sql);
    void fail(int rc);
    void fail(int code, const std::string &message);

    std::shared_ptr<sqlite::Core> core_;
    Error error_;
    int64_t changes_ = 0;
    bool queueFailed_ = false;
    bool emptyText_ = false;   // the last text prepared held no statement
};

} // namespace db
