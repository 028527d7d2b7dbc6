#pragma once
// FileManager: keyed access to one table through its record buffer, and
// pass-through SQL whose rows arrive in that buffer. Keyed reads, inserts,
// updates and deletes send the table's own statements (TableDef) from the
// connection's statement cache; the key walk pages through file::View.
//
// Results: true = done; false = not found / no more rows / failed. After a
// false, error() tells a failure (code != 0) from a plain miss (code 0).
// Failures of fetch/insert/update/remove are also reported to the error
// sink; the try* forms do not report.

#include "platform/db/Connection.h"
#include "platform/file/Record.h"

#include <memory>
#include <string>

namespace file {

// Where file errors go (the error manager the host hands over).
class ErrorSink {
public:
    virtual ~ErrorSink() = default;
    virtual void fileError(const std::string &table, const std::string &operation, const db::Error &error) = 0;
};

class FileManager {
public:
    FileManager(db::Connection &db, Record &buffer, ErrorSink *errors = nullptr);
    ~FileManager();
    FileManager(const FileManager &) = delete;
    FileManager &operator=(const FileManager &) = delete;

    const TableDef &def() const { return buffer_.def(); }
    Record &buffer() { return buffer_; }
    db::Connection &connection() { return db_; }
    void setErrorSink(ErrorSink *errors) { errors_ = errors; }
    ErrorSink *errorSink() const { return errors_; }
    const db::Error &error() const { return error_; }

    // Reads the row whose key fields equal the buffer's; false if none.
    bool fetch(const KeyDef &key);
    bool fetch(std::string_view keyName);
    bool tryFetch(const KeyDef &key);
    // tryFetch by the primary key that also locks the row against other
    // writers until the open transaction ends (Connection::lockingSelect).
    bool tryFetchLocked();

    // Positions on the first row at or after the buffer's key values, in
    // key order; next() then reads forward, a page at a time. set(key) with
    // a cleared key starts at the beginning; a cleared descending part counts
    // as the start of that part's order.
    void set(const KeyDef &key);
    void set(std::string_view keyName);
    bool next();

    bool insert();
    bool tryInsert();
    // Update/remove the row with the buffer's primary-key values.
    bool update();
    bool tryUpdate();
    bool remove();
    bool tryRemove();

    // Pass-through SQL: trailing blanks removed, sent as it stands. Rows of
    // a SELECT are then read by next(), column n into field n (text as
    // text, numbers converted). False when the database rejected it.
    //   Whole: every row is read now; anything may run on the connection
    //     while they are walked.
    //   Streamed: rows are read as next() walks them (a batch at a time on
    //     PostgreSQL, through a server-side cursor: in the open transaction,
    //     or held past it outside one), so memory does not grow with the
    //     result. Other statements may run on the connection between rows.
    //     A cursor declared in a transaction ends with it. The walk is over
    //     at its last row, endSql(), another sql() or set().
    // A failure while streaming ends the walk: next() is false with error().
    enum class Rows { Whole, Streamed };
    bool sql(const std::string &statement, Rows rows = Rows::Whole);
    // Lets go of the statement's rows not walked yet (and of the
    // transaction a streamed walk opened).
    void endSql();

    // Number of rows of the table.
    int64_t records();
    // Whether the table holds any row: reads one row at most, so it costs
    // the same on an empty table as on a large one. False also on failure
    // (error() tells).
    bool hasRows();

private:
    struct Impl;
    bool fetchBy(const KeyDef &key, bool locked);
    // Hands error() to the sink, when there is both.
    void report(const char *operation);
    db::Connection &db_;
    Record &buffer_;
    ErrorSink *errors_;
    db::Error error_;
    std::unique_ptr<Impl> impl_;
};

} // namespace file
