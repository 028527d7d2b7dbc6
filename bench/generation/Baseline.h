#pragma once
// The baseline of the order generation: the same reads, inserts and
// updates as the real run, written plainly over db::Connection with
// prepared statements in one transaction (writes queued in the pipeline on
// PostgreSQL, whose reads wait for their answers either way). No trace, no
// record buffers, no messages.

#include "platform/db/Connection.h"

#include <string>

namespace benchgen {

struct BaselineInput {
    std::string company, warehouse, site;
    // Extra selection conditions, as the run appends them (" AND ...").
    std::string conditions;
};

struct BaselineResult {
    bool ok = false;
    std::string error;
    int orders = 0, items = 0, quotations = 0, costLines = 0;
};

BaselineResult runBaseline(db::Connection &db, const BaselineInput &in);

// What the stored orders hold, as one hash (order keys left out: they carry
// the clock), with the row counts.
struct OrdersDigest {
    long long ocp = 0, ocpi = 0, ocpc = 0, ctz5 = 0, ctzi5 = 0;
    std::string hash;
    std::string str() const;
};
OrdersDigest digestOrders(db::Connection &db);

} // namespace benchgen
