#pragma once
// DDL of a table for each engine, generated from its metadata.
//
// Texts are NOT NULL with '' as default (PostgreSQL: VARCHAR(width) with the
// "C" collation, so both engines order by bytes), numbers NOT NULL DEFAULT 0,
// dates nullable (no date = NULL; ISO text on SQLite, DATE on PostgreSQL).
// The primary key becomes PRIMARY KEY, the other keys unique or plain
// indexes named as the key; a plain index carries the primary-key columns
// after its own, the order in which FileManager walks it. Every statement
// is IF NOT EXISTS.

#include "platform/db/Connection.h"
#include "platform/file/TableDef.h"

#include <string>
#include <vector>

namespace file {

std::string columnDdl(const ColumnDef &c, db::Engine engine);
std::string createTableSql(const TableDef &t, db::Engine engine);
std::vector<std::string> createIndexSql(const TableDef &t, db::Engine engine);
// The table, then its indexes.
std::vector<std::string> createStatements(const TableDef &t, db::Engine engine);

// Runs createStatements; false with the failing statement and the driver's
// message in *error.
bool createTable(db::Connection &db, const TableDef &t, std::string *error = nullptr);

} // namespace file
