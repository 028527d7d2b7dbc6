#pragma once
// The order every writer of quotations takes its locks in, so that two of
// them on one quotation wait for each other instead of deadlocking: the
// tables CTZ, CTZI and CTZC beside the other writers
// (db::TableLock::Writers), then the quotations' CTZ rows in key order,
// then the rows written. With the writers' bounded wait, a lock not had in
// time ends the transaction as busy (db::lockNotHad).

#include "platform/db/Connection.h"

#include <string>
#include <vector>

namespace travo {

// The tables, as the answers name them.
const std::vector<std::string> &quotationTables();

// Locks the CTZ rows of `keys` (clipped, in key order, each once) until the
// transaction ends; a key with no row locks nothing. False with `error`
// when a lock was not had or the read refused.
bool lockQuotations(db::Connection &db, std::vector<std::string> keys, db::Error &error);

} // namespace travo
