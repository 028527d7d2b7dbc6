#include "travo/data/QuotationLocks.h"

#include "platform/text/Text.h"

#include <algorithm>

namespace travo {

const std::vector<std::string> &quotationTables()
{
    static const std::vector<std::string> t = {"CTZ", "CTZI", "CTZC"};
    return t;
}

bool lockQuotations(db::Connection &db, std::vector<std::string> keys, db::Error &error)
{
    for (std::string &k : keys)
        k = text::clip(k);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const std::string sql = db.lockingSelect("SELECT CNSCTZ FROM CTZ WHERE CNSCTZ = ?");
    for (const std::string &key : keys) {
        if (key.empty())
            continue;
        auto c = db.query(sql, {key});
        if (!c) {
            error = db.error();
            return false;
        }
        while (c->next()) {
        }
        if (c->error()) {
            error = c->error();
            return false;
        }
    }
    return true;
}

} // namespace travo
