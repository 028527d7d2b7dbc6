#pragma once
// Bulk inserts of record buffers through each table's INSERT (TableDef),
// from the connection's statement cache on SQLite, queued in the pipeline
// on PostgreSQL. The first failure is kept; later rows are still sent (and
// the caller rolls the whole load back).
//
// writeMissing() keeps the rows a table holds already: a data set loaded
// into a database made by a plain init adds to init's administrator, places
// and counters instead of colliding with them.

#include "platform/db/Connection.h"
#include "platform/file/Record.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace host::demo {

class RowWriter {
public:
    explicit RowWriter(db::Connection &db);
    ~RowWriter();
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    // Inserts the record's row into its table.
    void write(const file::Record &record);
    // Inserts the row unless its table holds one with the same primary key
    // (read once per table, before its first row here); false when kept.
    bool writeMissing(const file::Record &record);
    // Sends a statement of the caller's (an update) in the rows' stream.
    void send(const std::string &sql, const std::vector<db::Value> &params);
    // Waits for every queued row; false when any row failed so far.
    bool flush();

    db::Connection &connection() { return db_; }
    bool ok() const { return error_.empty(); }
    const std::string &error() const { return error_; }
    long long rows() const { return rows_; }

private:
    void fail(const std::string &table, const std::string &message);
    std::set<std::string> &presentKeys(const file::TableDef &def);

    // Primary keys of the rows each table held before writeMissing, by table.
    std::map<std::string, std::set<std::string>> present_;

    db::Connection &db_;
    std::string error_;
    long long rows_ = 0;
    long long queued_ = 0;
};

} // namespace host::demo
