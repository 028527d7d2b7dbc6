#pragma once
// Bulk inserts of record buffers through each table's INSERT (TableDef),
// from the connection's statement cache on SQLite, queued in the pipeline
// on PostgreSQL. The first failure is kept; later rows are still sent (and
// the caller rolls the whole load back).

#include "platform/db/Connection.h"
#include "platform/file/Record.h"

#include <map>
#include <memory>
#include <string>

namespace host::demo {

class RowWriter {
public:
    explicit RowWriter(db::Connection &db);
    ~RowWriter();
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    // Inserts the record's row into its table.
    void write(const file::Record &record);
    // Waits for every queued row; false when any row failed so far.
    bool flush();

    bool ok() const { return error_.empty(); }
    const std::string &error() const { return error_; }
    long long rows() const { return rows_; }

private:
    void fail(const std::string &table, const std::string &message);

    db::Connection &db_;
    std::string error_;
    long long rows_ = 0;
    long long queued_ = 0;
};

} // namespace host::demo
