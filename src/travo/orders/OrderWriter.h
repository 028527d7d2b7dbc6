#pragma once
// The writes of one generation run and what went wrong in it.
//
// RunFailures keeps the run's failures: whether it failed or was stopped,
// the first failure (the cause the user is told) and the trace lines. A
// failure that only says an earlier one aborted the transaction is not
// traced again.
//
// OrderWriter sends the run's inserts (OCP, OCPI, OCPC) and updates (CTZ,
// CTZI) through statements prepared once, one by one (direct) or queued
// without waiting for each answer (pipelined, where the connection has a
// pipeline). Where a failure aborts the transaction the queued orders and
// items go many rows a statement (InsertBatch). Both ways write the same
// rows in the same order and trace the same lines; queued failures are
// told at sync().

#include "travo/orders/InsertBatch.h"

#include "host/session/Session.h"
#include "platform/db/Connection.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace travo {

class TraceFile;

class RunFailures {
public:
    RunFailures(db::Connection &db, TraceFile &trace) : db_(db), trace_(trace) {}

    bool failed() const { return error_; }
    bool stopped() const { return stopped_; }
    void fail() { error_ = true; }
    // The run stops for that reason, which becomes the cause and is traced.
    void stop(const std::string &why);
    // Whether every later statement would be refused too: the run was
    // stopped, or it failed where a failure aborts the transaction (or the
    // engine gave the transaction up by itself), so it stops at its next
    // step and the trace keeps the failure itself. Otherwise only the
    // statement was refused, and the run goes on to trace every failure.
    bool aborted() const;

    // The first failure of the run, as the trace tells it (with the
    // driver's text where the trace line has none): the user is told it.
    const std::string &cause() const { return cause_; }
    void noteCause(const std::string &line);
    void traceFailure(const std::string &line);
    // A rejected statement: the run fails, and the line is traced unless
    // it only follows an earlier failure.
    void traceSqlError(std::string_view label, const db::Error &e, std::string_view statement);
    // A write's failure handler: the run fails, and onError runs for a
    // failure that is the statement's own.
    db::Connection::ErrorHandler guarded(std::function<void(const db::Error &)> onError);

    TraceFile &trace() { return trace_; }

private:
    db::Connection &db_;
    TraceFile &trace_;
    bool error_ = false;
    bool stopped_ = false;
    std::string cause_;
};

class OrderWriter {
public:
    OrderWriter(host::Session &session, RunFailures &failures, bool pipelined);
    ~OrderWriter();
    OrderWriter(const OrderWriter &) = delete;
    OrderWriter &operator=(const OrderWriter &) = delete;

    // Prepares the statements; false with the text of the refused one.
    bool prepare(std::string &refused);

    void insertItem(std::vector<db::Value> row);
    void insertOrder(std::vector<db::Value> row);
    void insertCostLine(std::vector<db::Value> row);
    void markQuotation(const std::string &cnsctz);
    void markItem(const std::string &cnsctz, const std::string &item);
    // Pending queued writes answered: their failures are traced/counted now.
    void sync();

    // Items whose insert failed; traced after the orders' failures.
    int itemFailures() const { return itemFailures_; }

private:
    struct Prepared {
        std::string sql;
        std::unique_ptr<db::Statement> stmt;
    };
    void send(Prepared &p, std::vector<db::Value> params, std::function<void(const db::Error &)> onError);
    std::function<void(const db::Error &)> itemFailed();
    std::function<void(const db::Error &)> orderFailed();
    std::string lit(std::string_view v) const;

    host::Session &s_;
    db::Connection &db_;
    RunFailures &failures_;
    const bool pipelined_;
    int itemFailures_ = 0;
    Prepared ocpInsert_, ocpiInsert_, ocpcInsert_, ctzUpdate_, ctziUpdate_;
    // Nothing else that can fail is queued among a batch's rows (cost
    // lines are, among the quotation updates, so they go one by one).
    std::unique_ptr<InsertBatch> ocpBatch_, ocpiBatch_;
};

} // namespace travo
