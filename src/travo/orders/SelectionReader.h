#pragma once
// Reads the rows of one hand-built SELECT forward through the connection's
// streaming query (db::Connection::stream), so that memory does not grow
// with the result and other statements may run on the connection between
// reads inside the generation's transaction.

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
    db::Connection &db_;
    std::string statement_;
    std::unique_ptr<db::Cursor> cursor_;
    bool exhausted_ = false;
    db::Error error_;
};

} // namespace travo
