/*
 * Wraps a database connection and passes calls on to it, adding to shared counters on the way.
 * Running SQL through exec, query, enqueue or a prepared statement adds to the statement count,
 * while rows are counted as the caller steps a cursor, so rows never fetched do not show. Cursors
 * and prepared statements come back inside counting wrappers that refer to this object's counters,
 * so the connection must outlive them. Transaction control and tableExists are passed on
 * uncounted.
 */
#pragma once
// A connection that counts what passes through it: statements sent and
// rows read back. Lets a benchmark show that a list page reads a page's
// worth of rows, not the table.

#include "platform/db/Connection.h"

#include <memory>
#include <string>
#include <vector>

namespace bench {

struct Counts {
    long long statements = 0;
    long long rows = 0;
};

class CountingConnection : public db::Connection {
public:
    explicit CountingConnection(std::unique_ptr<db::Connection> inner) : inner_(std::move(inner)) {}

    // Wrappers already handed out refer to this same object, so a caller can reset it by
    // assignment between two phases and open cursors go on counting into the new figures.
    Counts counts;
    // When set, each statement's text (and its parameters) is kept here.
    std::vector<std::string> *log = nullptr;

    db::Engine engine() const override { return inner_->engine(); }
    bool supportsPipeline() const override { return inner_->supportsPipeline(); }
    bool failureAbortsTransaction() const override { return inner_->failureAbortsTransaction(); }
    std::string identity() override { return inner_->identity(); }
    bool exec(const std::string &sql, const std::vector<db::Value> &params = {}) override
    {
        record(sql, params);
        // Counted before the call, so a statement that fails counts as well.
        ++counts.statements;
        return inner_->exec(sql, params);
    }
    std::unique_ptr<db::Cursor> query(const std::string &sql, const std::vector<db::Value> &params = {}) override
    {
        record(sql, params);
        ++counts.statements;
        return wrap(inner_->query(sql, params));
    }
    std::unique_ptr<db::Statement> prepare(const std::string &sql) override
    {
        auto s = inner_->prepare(sql);
        // Preparing counts nothing; the wrapper counts at each execution, so a statement prepared
        // once and run ten times adds ten. It keeps its own copy of the SQL because record needs
        // the text at every run.
        return s ? std::make_unique<CountingStatement>(std::move(s), counts, sql, this) : nullptr;
    }
    int64_t changes() const override { return inner_->changes(); }
    const db::Error &error() const override { return inner_->error(); }
    bool begin(int timeoutMs, const std::vector<std::string> &lockTables = {}) override
    {
        return inner_->begin(timeoutMs, lockTables);
    }
    bool beginReading() override { return inner_->beginReading(); }
    bool commit() override { return inner_->commit(); }
    bool rollback() override { return inner_->rollback(); }
    bool inTransaction() const override { return inner_->inTransaction(); }
    bool transactionAborted() const override { return inner_->transactionAborted(); }
    bool readOnly() const override { return inner_->readOnly(); }
    void enqueue(const std::string &sql, const std::vector<db::Value> &params, ErrorHandler onError) override
    {
        ++counts.statements;
        inner_->enqueue(sql, params, std::move(onError));
    }
    bool flush() override { return inner_->flush(); }
    bool tableExists(const std::string &table) override { return inner_->tableExists(table); }

    void record(const std::string &sql, const std::vector<db::Value> &params)
    {
        // Without a log the text is not even built, which keeps the cost out of runs that only
        // count.
        if (!log)
            return;
        // An entry reads like SELECT X  ['01', 24, 1.500000]: text goes in quotes, doubles carry
        // the six decimals of std::to_string, and a value of another kind shows as a question
        // mark.
        std::string t = sql + "  [";
        for (std::size_t i = 0; i < params.size(); ++i) {
            const db::Value &v = params[i];
            t += i ? ", " : "";
            if (auto s = std::get_if<std::string>(&v))
                t += "'" + *s + "'";
            else if (auto n = std::get_if<int64_t>(&v))
                t += std::to_string(*n);
            else if (auto d = std::get_if<double>(&v))
                t += std::to_string(*d);
            else
                t += "?";
        }
        log->push_back(t + "]");
    }

private:
    class CountingCursor : public db::Cursor {
    public:
        CountingCursor(std::unique_ptr<db::Cursor> c, Counts &n) : c_(std::move(c)), n_(n) {}
        bool next() override
        {
            const bool more = c_->next();
            // The bool adds 1 or 0, so the last call, which finds no row, adds nothing: a result
            // of 3 rows read to its end takes 4 calls and counts 3.
            n_.rows += more;
            return more;
        }
        int columnCount() const override { return c_->columnCount(); }
        std::string columnName(int col) const override { return c_->columnName(col); }
        bool isNull(int col) const override { return c_->isNull(col); }
        std::string text(int col) const override { return c_->text(col); }
        int64_t integer(int col) const override { return c_->integer(col); }
        double real(int col) const override { return c_->real(col); }
        const db::Error &error() const override { return c_->error(); }

    private:
        std::unique_ptr<db::Cursor> c_;
        Counts &n_;
    };

    class CountingStatement : public db::Statement {
    public:
        CountingStatement(std::unique_ptr<db::Statement> s, Counts &n, std::string sql, CountingConnection *owner)
            : s_(std::move(s)), n_(n), sql_(std::move(sql)), owner_(owner)
        {
        }
        bool exec(const std::vector<db::Value> &params) override
        {
            owner_->record(sql_, params);
            ++n_.statements;
            return s_->exec(params);
        }
        std::unique_ptr<db::Cursor> query(const std::vector<db::Value> &params) override
        {
            owner_->record(sql_, params);
            ++n_.statements;
            auto c = s_->query(params);
            return c ? std::make_unique<CountingCursor>(std::move(c), n_) : nullptr;
        }
        int64_t changes() const override { return s_->changes(); }
        const db::Error &error() const override { return s_->error(); }

    private:
        std::unique_ptr<db::Statement> s_;
        Counts &n_;
        std::string sql_;
        // Not owned. It is followed at each run to reach the connection's log, so a log set after
        // prepare still receives the text.
        CountingConnection *owner_;
    };

    // Keeps a null cursor null, so a caller's check for a failed query works as it would on the
    // inner connection.
    std::unique_ptr<db::Cursor> wrap(std::unique_ptr<db::Cursor> c)
    {
        return c ? std::make_unique<CountingCursor>(std::move(c), counts) : nullptr;
    }

    std::unique_ptr<db::Connection> inner_;
};

} // namespace bench
