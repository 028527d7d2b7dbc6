#pragma once
// Sending hand-built SQL through a table and handling a rejection.
//
// A statement goes to the database as the pass-through statement of a
// table: rows of a SELECT are then read with table.next() into that table's
// record buffer (through WQBS every column arrives as text). A rejected
// statement is handled in one of three ways, each caller naming its own:
//   - stop with the statement put on the clipboard,
//   - stop with the error code,
//   - (order generation) a trace line and the run's error flag.
// After a stop the caller goes on with its next step (the rejected
// statement yields no rows), unless the user chose to end the application
// there: then the procedure runs no further statement, write or message.

#include "platform/db/Connection.h"

#include <string>
#include <string_view>
#include <vector>

namespace file { class FileManager; }
namespace ui { class Seams; }

namespace travo {

class TraceFile;

// Sends the statement (trailing blanks removed) through the table; false
// when the database rejected it, table.error() telling why.
bool sendSql(file::FileManager &table, std::string_view statement);

// The platform's text for a failed operation: empty when there is no error.
std::string errorText(const db::Error &error);
// The error code as shown to the user: the SQLSTATE on PostgreSQL, the
// result code on SQLite; empty when there is no error.
std::string errorCodeText(const db::Error &error);

// Variant 1: if there is an error, the statement goes to the clipboard and
// the stop message shows error text, statement and driver message.
// True when the user answered by ending the application. A lost connection
// is left to the window, which tells it after the action (go on: false).
bool stopWithClipboard(ui::Seams &seams, std::string_view statement, const db::Error &error);
// Variant 2: if there is an error, the stop message shows the error code
// and the driver message. True when the user ended the application. A lost
// connection is left to the window, as above.
bool stopWithCode(ui::Seams &seams, const db::Error &error);
// Variant 3: the trace line label + driver message + " " + statement (both
// without trailing blanks), e.g. label "ERROR EN SENTENCIA SQL CTZ ".
std::string sqlErrorLine(std::string_view label, const db::Error &error, std::string_view statement);

// Send and handle in one call; each returns whether the statement was
// taken, and sets *ended when the user ended the application at the stop.
bool sendOrStopWithClipboard(ui::Seams &seams, file::FileManager &table, std::string_view statement,
                             bool *ended = nullptr);
bool sendOrStopWithCode(ui::Seams &seams, file::FileManager &table, std::string_view statement,
                        bool *ended = nullptr);
// On a rejection adds sqlErrorLine(label, ...) to the trace and sets errorFlag.
bool sendOrTrace(TraceFile &trace, std::string_view label, file::FileManager &table,
                 std::string_view statement, bool &errorFlag);

// The tables the order generation and the order deletion write, beside the
// other writers (their exclusion is by quotation and turn: see
// data/QuotationLocks).
const std::vector<std::string> &orderWriteTables();

} // namespace travo
