/*
 * Takes row locks on quotations inside the caller's transaction, in ascending key order. Both lock
 * functions build a select on CTZ, let the connection turn it into its locking form and hand it to
 * readAll, which reads every row. They return false with the connection's error, and the caller
 * has to end the transaction to release what was already locked.
 */
#include "travo/data/QuotationLocks.h"

#include "platform/text/Text.h"

#include <algorithm>

namespace travo {

namespace {

// Keys locked a statement at a time.
constexpr std::size_t kKeysPerStatement = 500;

// The cursor is read to its end even when no keys are wanted, since a lock may be taken only as
// its row is returned. An error can come from the query or later from the cursor, so both are
// checked.
bool readAll(db::Connection &db, const std::string &sql, const std::vector<db::Value> &params,
             std::unordered_set<std::string> *keys, db::Error &error)
{
    auto c = db.query(sql, params);
    if (!c) {
        error = db.error();
        return false;
    }
    while (c->next())
        if (keys)
            keys->insert(text::clip(c->text(0)));
    if (c->error()) {
        error = c->error();
        return false;
    }
    return true;
}

} // namespace

const std::vector<std::string> &quotationTables()
{
    static const std::vector<std::string> t = {"CTZ", "CTZI", "CTZC"};
    return t;
}

bool takeOrderTurn(db::Connection &db, db::Error &error)
{
    if (db.takeTurn("OCP"))
        return true;
    error = db.error();
    return false;
}

// An engine without row locks gives the statement back unchanged, and that is the test.
bool locksRows(const db::Connection &db) { return db.lockingSelect("SELECT 1") != "SELECT 1"; }

bool lockQuotations(db::Connection &db, std::vector<std::string> keys, db::Error &error)
{
    // Keys are clipped before sorting so that "7 " and "7" count as one: {"7 ", "", "7"} ends as
    // {"7"}.
    for (std::string &k : keys)
        k = text::clip(k);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    keys.erase(std::remove(keys.begin(), keys.end(), std::string()), keys.end());
    if (keys.size() == 1)
        return readAll(db, db.lockingSelect("SELECT CNSCTZ FROM CTZ WHERE CNSCTZ = ?"), {keys.front()}, nullptr,
                       error);
    // Since the keys are sorted, the ascending order holds across statements too: 1200 keys go as
    // 500, 500 and 200.
    for (std::size_t b = 0; b < keys.size(); b += kKeysPerStatement) {
        const std::size_t e = std::min(b + kKeysPerStatement, keys.size());
        std::string sql = "SELECT CNSCTZ FROM CTZ WHERE CNSCTZ IN (";
        std::vector<db::Value> params;
        for (std::size_t i = b; i < e; ++i) {
            sql += i == b ? "?" : ", ?";
            params.emplace_back(keys[i]);
        }
        sql += ") ORDER BY CNSCTZ";
        if (!readAll(db, db.lockingSelect(sql), params, nullptr, error))
            return false;
    }
    return true;
}

bool lockSelectedQuotations(db::Connection &db, const std::string &selection,
                            std::unordered_set<std::string> &locked, db::Error &error)
{
    locked.clear();
    if (!locksRows(db))
        return true;
    const std::size_t from = selection.find(" FROM ");
    if (from == std::string::npos) {
        error = db::Error{1, "", "la selección no tiene FROM"};
        return false;
    }
    // The selection's own tables and conditions, its quotations' rows
    // locked as the sort returns them.
    const std::string sql = "SELECT CNSCTZ FROM CTZ WHERE CNSCTZ IN (SELECT CTZ.CNSCTZ" + selection.substr(from) +
                            ") ORDER BY CNSCTZ";
    return readAll(db, db.lockingSelect(sql), {}, &locked, error);
}

} // namespace travo
