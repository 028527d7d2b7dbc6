#pragma once
// The baseline of the order generation: the same reads, inserts and
// updates as the real run, written plainly over db::Connection with
// prepared statements in one transaction (writes queued in the pipeline on
// PostgreSQL, whose reads wait for their answers either way). No trace, no
// record buffers, no messages.

#include "platform/db/Connection.h"

#include <string>
#include <utility>
#include <vector>

namespace benchgen {

struct BaselineInput {
    std::string company, warehouse, site;
    // Extra selection conditions, as the run appends them (" AND ...").
    std::string conditions;
    // The floor: the same rows stored with the least work the engine needs
    // (the selection read once, the order numbers drawn in one statement;
    // on PostgreSQL the cost lines read once, rows inserted by COPY and
    // updates pipelined over one libpq connection of its own; on SQLite
    // every row written once by a prepared statement, the items as the
    // selection is read, the cost lines read by key, held in memory no more
    // than the baseline holds).
    bool floor = false;
    std::string url;   // the floor's own PostgreSQL connection
};

struct BaselineResult {
    bool ok = false;
    std::string error;
    int orders = 0, items = 0, quotations = 0, costLines = 0;
    // Seconds of each statement of the set-based floor, in order.
    std::vector<std::pair<std::string, double>> steps;
};

BaselineResult runBaseline(db::Connection &db, const BaselineInput &in);

// `v` as an SQL string literal, its quotes doubled.
std::string quoted(const std::string &v);

// The set-based floor: the same rows stored by a handful of set statements
// in one transaction (the selection into a temporary table, the orders'
// groups numbered by their first row, the numbers drawn in one UPDATE ...
// RETURNING, one INSERT ... SELECT per table, one UPDATE ... FROM per
// status; JIT off on PostgreSQL).
BaselineResult runSetFloor(db::Connection &db, const BaselineInput &in);

// What the stored orders hold, as one hash, with the row counts. Order keys
// carry the clock, and which order gets which number (and which line which
// line number) follows the order the selection returned its rows in, which
// a plan may change; so the hash is taken over each order's contents (its
// lines and cost lines sorted by their quotation item, line numbers left
// out) in sorted order, plus the set of order numbers and a check that each
// order's lines are numbered 1..n.
struct OrdersDigest {
    long long ocp = 0, ocpi = 0, ocpc = 0, ctz5 = 0, ctzi5 = 0;
    std::string hash;
    std::string str() const;
};
OrdersDigest digestOrders(db::Connection &db);

} // namespace benchgen
