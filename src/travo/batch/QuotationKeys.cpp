/*
 * Turns a quotation number into CTZ keys with one bound query on the session's company and
 * warehouse.
 */
#include "travo/batch/QuotationKeys.h"

#include "host/session/Session.h"

namespace travo::batch {

std::optional<std::vector<std::string>> quotationKeys(host::Session &s, const std::string &number, std::string *error)
{
    auto c = s.db().query("SELECT CNSCTZ FROM CTZ WHERE COMPANIA = ? AND BODEGA = ? AND NRO_CTZ = ?",
                          {s.GLO.CIAUSR.clipped(), s.GLO.BODEGA.clipped(), number});
    if (!c) {
        // A null error is allowed; nullopt alone then tells the failure.
        if (error)
            *error = s.db().error().message;
        return std::nullopt;
    }
    std::vector<std::string> keys;
    while (c->next())
        keys.push_back(c->text(0));
    return keys;
}

} // namespace travo::batch
