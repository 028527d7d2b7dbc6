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

// A table as the database holds it: its columns in their order and the
// names of its indexes, as the engine lists them (PostgreSQL folds them to
// lower case). `exists` is false, with both lists empty, when the name
// finds no table on the connection's search path.
struct TableFound {
    bool exists = false;
    std::vector<std::string> columns;
    std::vector<std::string> indexes;
};
// False (with the driver's message in *error) when the catalogue cannot be read.
bool inspectTable(db::Connection &db, const std::string &table, TableFound *found, std::string *error = nullptr);

// The tables the connection sees without a schema name (on PostgreSQL
// those of its search path), as the engine names them. False (with
// *error) on a failed read.
bool existingTables(db::Connection &db, std::vector<std::string> *tables, std::string *error = nullptr);

// The statements that make an existing table into t, keeping its rows:
// a new table in t's column order under a passing name, the rows copied
// column by column (columns t adds take their defaults), the old table
// dropped, the new one renamed, then t's indexes. `keep` are the columns
// both share. Meant for a transaction of the caller's.
std::vector<std::string> rebuildTableSql(const TableDef &t, const std::vector<std::string> &keep, db::Engine engine);

} // namespace file
