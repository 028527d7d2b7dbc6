#pragma once
// Reads the rows of one hand-built SELECT forward, a batch at a time, so
// that memory does not grow with the result. On SQLite the engine's cursor
// already streams; on PostgreSQL (whose driver fetches a query's whole
// result) the statement runs as a server-side cursor inside the open
// transaction and is fetched in batches. Other statements may run on the
// connection between reads.

#include "platform/db/Connection.h"

#include <memory>
#include <string>

namespace travo {

class SelectionReader {
public:
    static constexpr int kBatch = 2000;

    SelectionReader(db::Connection &db, std::string statement);
    ~SelectionReader();
    SelectionReader(const SelectionReader &) = delete;
    SelectionReader &operator=(const SelectionReader &) = delete;

    // Sends the statement; false when it was rejected (error()).
    bool open();
    // Next row; false at the end or on an error (error() then set).
    bool next();
    // Column text of the current row, 1-based position; empty for NULL or
    // a position beyond the row.
    std::string text(int position) const;
    int columnCount() const;
    const db::Error &error() const { return error_; }

private:
    bool fetch();

    db::Connection &db_;
    std::string statement_;
    std::unique_ptr<db::Cursor> cursor_;
    bool serverCursor_ = false;
    bool declared_ = false;
    bool exhausted_ = false;
    int rowsInBatch_ = 0;
    db::Error error_;
};

} // namespace travo
