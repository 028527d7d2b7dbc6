#pragma once
// The order every writer of quotations takes its locks in, so that two of
// them on one quotation wait for each other instead of deadlocking: the
// tables CTZ, CTZI and CTZC beside the other writers
// (db::TableLock::Writers), then the quotations' CTZ rows in key order,
// then the rows written. Writers of different quotations never wait for
// each other. The order generation and the order deletion, which number
// and remove orders, also go one at a time: once their quotations are
// locked they take their turn (takeOrderTurn) before they read or write
// anything else. With the writers' bounded wait, a lock not had in time
// ends the transaction as busy (db::lockNotHad).

#include "platform/db/Connection.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace travo {

// The tables, as the answers name them.
const std::vector<std::string> &quotationTables();

// The turn of the generations and deletions of orders (Connection::takeTurn
// on OCP), inside their transaction; false with `error` when not had.
bool takeOrderTurn(db::Connection &db, db::Error &error);

// Whether the engine locks rows apart from its transactions (PostgreSQL);
// SQLite's write lock holds the whole file already.
bool locksRows(const db::Connection &db);

// Locks the CTZ rows of `keys` (clipped, in key order, each once) until the
// transaction ends; a key with no row locks nothing. False with `error`
// when a lock was not had or the read refused.
bool lockQuotations(db::Connection &db, std::vector<std::string> keys, db::Error &error);

// Locks, in key order, the CTZ rows of the quotations `selection` (a
// " SELECT * FROM CTZ, ... WHERE ..." over CTZ among others) returns rows
// of, and gives their keys, clipped, in `locked`. Where the engine does
// not lock rows (locksRows) nothing is read and `locked` stays empty.
bool lockSelectedQuotations(db::Connection &db, const std::string &selection,
                            std::unordered_set<std::string> &locked, db::Error &error);

} // namespace travo
