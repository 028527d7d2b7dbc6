/*
 * Wraps a database connection for tests. exec and query pass through rejected(), which logs the
 * text and asks failWhen, before they reach the inner connection. The flag own_ tells error()
 * whose failure to report, the one made up here or the inner connection's; exec, query, prepare,
 * begin, commit and rollback each set it anew. Prepared and enqueued statements are forwarded
 * without being logged or offered to failWhen.
 */
#pragma once
// A connection that records the text statements sent through it and can
// make chosen ones fail, forwarding everything else to a real connection.

#include "platform/db/Connection.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class RecordingConnection : public db::Connection {
public:
    explicit RecordingConnection(std::unique_ptr<db::Connection> inner) : inner_(std::move(inner)) {}

    // Text statements (exec/query), in the order sent.
    std::vector<std::string> sent;
    // A statement for which this answers true is rejected without reaching the database.
    std::function<bool(const std::string &)> failWhen;
    // begin() is refused (as on a read-only file) while this is set.
    bool failBegin = false;

    db::Engine engine() const override { return inner_->engine(); }
    bool supportsPipeline() const override { return inner_->supportsPipeline(); }
    bool failureAbortsTransaction() const override { return inner_->failureAbortsTransaction(); }
    std::string identity() override { return inner_->identity(); }
    bool exec(const std::string &sql, const std::vector<db::Value> &params = {}) override
    {
        if (rejected(sql))
            return false;
        return inner_->exec(sql, params);
    }
    std::unique_ptr<db::Cursor> query(const std::string &sql, const std::vector<db::Value> &params = {}) override
    {
        if (rejected(sql))
            return nullptr;
        return inner_->query(sql, params);
    }
    std::unique_ptr<db::Statement> prepare(const std::string &sql) override
    {
        // An earlier made-up rejection would otherwise hide the inner connection's error if this
        // prepare fails.
        own_ = false;
        return inner_->prepare(sql);
    }
    int64_t changes() const override { return inner_->changes(); }
    const db::Error &error() const override { return own_ ? ownError_ : inner_->error(); }
    bool begin(int timeoutMs, const std::vector<std::string> &lockTables = {}) override
    {
        // Assigned both ways: a refused begin reports ownError_ and opens no transaction on the
        // inner connection, while one that goes through drops an earlier rejection.
        own_ = failBegin;
        if (own_) {
            ownError_ = {8, "", "attempt to write a readonly database"};
            return false;
        }
        return inner_->begin(timeoutMs, lockTables);
    }
    bool beginReading() override { return inner_->beginReading(); }
    bool commit() override { own_ = false; return inner_->commit(); }
    bool rollback() override { own_ = false; return inner_->rollback(); }
    bool inTransaction() const override { return inner_->inTransaction(); }
    bool transactionAborted() const override { return inner_->transactionAborted(); }
    bool readOnly() const override { return inner_->readOnly(); }
    void enqueue(const std::string &sql, const std::vector<db::Value> &params, ErrorHandler onError) override
    {
        inner_->enqueue(sql, params, std::move(onError));
    }
    bool flush() override { return inner_->flush(); }
    bool tableExists(const std::string &table) override { return inner_->tableExists(table); }

    // Matches the whole text exactly, parameters aside. Rejected statements count too, since they
    // are logged before failWhen is asked.
    int count(const std::string &sql) const
    {
        int n = 0;
        for (const std::string &s : sent)
            n += s == sql;
        return n;
    }

private:
    // Logs the statement before deciding on it. With no failWhen set nothing is rejected, and a
    // statement let through clears own_, so error() answers from the inner connection again.
    bool rejected(const std::string &sql)
    {
        sent.push_back(sql);
        own_ = failWhen && failWhen(sql);
        if (own_)
            ownError_ = {1, "", "rechazada para la prueba"};
        return own_;
    }

    std::unique_ptr<db::Connection> inner_;
    bool own_ = false;
    db::Error ownError_;
};

} // namespace testsupport
