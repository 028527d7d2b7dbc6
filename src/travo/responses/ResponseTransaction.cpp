#include "travo/responses/ResponseTransaction.h"

#include "platform/text/Text.h"

#include <vector>

namespace travo {

namespace {
const std::vector<std::string> &responseTables()
{
    static const std::vector<std::string> t = {"CTZ", "CTZI", "CTZC"};
    return t;
}
} // namespace

ResponseTransaction::ResponseTransaction(host::Session &session, int lockWaitMs) : s_(session)
{
    tx_.emplace(s_.db(), lockWaitMs, responseTables(), db::TableLock::Writers);
    if (!tx_->active())
        error_ = s_.db().error();
}

bool ResponseTransaction::lockQuotation(std::string_view cnsctz)
{
    db::Connection &db = s_.db();
    auto c = db.query(db.lockingSelect("SELECT CNSCTZ FROM CTZ WHERE CNSCTZ = ?"), {text::clip(cnsctz)});
    if (!c) {
        error_ = db.error();
        return false;
    }
    while (c->next()) {
    }
    if (c->error()) {
        error_ = c->error();
        return false;
    }
    return true;
}

bool ResponseTransaction::commit()
{
    if (!tx_ || !tx_->commit()) {
        error_ = s_.db().error();
        return false;
    }
    return true;
}

void ResponseTransaction::rollback()
{
    if (tx_)
        tx_->rollback();
}

std::string ResponseTransaction::refusal(std::string_view what, const db::Error &error)
{
    const std::string head = "No se pudo guardar " + std::string(what);
    if (db::lockNotHad(error))
        return head + ": los registros están en uso por otro proceso (una generación de órdenes de compra u otro "
                      "usuario) y no se liberaron a tiempo (" +
               text::clip(error.message) + ").|Los registros quedan como estaban: intente de nuevo en un momento.";
    return head + ": " + text::clip(error.message) + "|Los registros quedan como estaban.";
}

} // namespace travo
