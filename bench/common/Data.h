#pragma once
// The benchmarks' data: `travo-batch init --scale Q` into a database of
// the store, kept under a name for copies.

#include "common/Databases.h"

#include <memory>
#include <string>

namespace bench {

class Options;

// The store the options name: --engine sqlite|postgres, --work DIR (SQLite
// files, default /tmp/travo-bench), --pg-url URL (default
// $TRAVO_TEST_PG_URL). Null, with the error printed, when it cannot be used.
std::unique_ptr<Databases> openDatabases(const Options &o, const char *program);

struct LoadResult {
    bool ok = false;
    bool reused = false;       // the database was there already (--keep)
    double seconds = 0;        // wall time of travo-batch init
    long maxRssKb = 0;
    std::string error;
};

// Loads Q generated quotations into database `name` with travo-batch (found
// beside this program), unless a database of that name exists already.
// The load goes into a temporary name first, so a broken load never passes
// for a prepared one.
LoadResult prepareScaled(Databases &dbs, const std::string &name, int quotations);

// Rows the order generation selects in database `name` (with extra
// conditions " AND ..."); -1 on failure.
long long countAwarded(Databases &dbs, const std::string &name, const std::string &company,
                       const std::string &warehouse, const std::string &conditions);

// One number from a query on database `name`; -1 on failure.
long long countRows(Databases &dbs, const std::string &name, const std::string &sql);

} // namespace bench
