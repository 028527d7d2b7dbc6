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
// After a stop the caller goes on with its next step: the rejected
// statement yields no rows.

#include "platform/db/Connection.h"

#include <string>
#include <string_view>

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
void stopWithClipboard(ui::Seams &seams, std::string_view statement, const db::Error &error);
// Variant 2: if there is an error, the stop message shows the error code
// and the driver message.
void stopWithCode(ui::Seams &seams, const db::Error &error);
// Variant 3: the trace line label + driver message + " " + statement (both
// without trailing blanks), e.g. label "ERROR EN SENTENCIA SQL CTZ ".
std::string sqlErrorLine(std::string_view label, const db::Error &error, std::string_view statement);

// Send and handle in one call; each returns whether the statement was taken.
bool sendOrStopWithClipboard(ui::Seams &seams, file::FileManager &table, std::string_view statement);
bool sendOrStopWithCode(ui::Seams &seams, file::FileManager &table, std::string_view statement);
// On a rejection adds sqlErrorLine(label, ...) to the trace and sets errorFlag.
bool sendOrTrace(TraceFile &trace, std::string_view label, file::FileManager &table,
                 std::string_view statement, bool &errorFlag);

} // namespace travo
