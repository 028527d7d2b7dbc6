#pragma once
// Rows of one table queued as multi-row INSERTs, kRows rows a statement,
// in the connection's queued writes (PostgreSQL's pipeline).
//
// Only for a run whose first failure aborts the transaction (PostgreSQL):
// every later statement is refused unexecuted, so a statement of many rows
// tells the same first failure, with the same driver text, that one row a
// statement would. Nothing else may be queued between the rows of a batch
// whose failure must be told before it: flush() first.

#include "platform/db/Connection.h"
#include "platform/file/TableDef.h"

#include <string>
#include <vector>

namespace travo {

class InsertBatch {
public:
    static constexpr int kRows = 100;

    InsertBatch(db::Connection &db, const file::TableDef &def, db::Connection::ErrorHandler onError);
    InsertBatch(const InsertBatch &) = delete;
    InsertBatch &operator=(const InsertBatch &) = delete;

    // One row, the table's insert values in column order.
    void add(std::vector<db::Value> values);
    // Queues the rows not yet queued.
    void flush();

private:
    std::string statement(int rows) const;

    db::Connection &db_;
    const file::TableDef &def_;
    db::Connection::ErrorHandler onError_;
    std::string full_;               // the statement of kRows rows
    std::vector<db::Value> pending_;
    int rows_ = 0;
};

} // namespace travo
