/*
 * Holds one database transaction for the life of the object: the constructor begins it,
 * lockQuotation() locks the quotation's row inside it, and commit() or rollback() ends it. A step
 * that fails leaves its error in error_, which the caller hands to refusal() for the sentence to
 * show.
 */
#include "travo/responses/ResponseTransaction.h"

#include "platform/text/Text.h"
#include "travo/data/QuotationLocks.h"

namespace travo {

ResponseTransaction::ResponseTransaction(host::Session &session, int lockWaitMs) : s_(session)
{
    tx_.emplace(s_.db(), lockWaitMs, quotationTables(), db::TableLock::Writers);
    // A constructor cannot return a failure, so a begin that was refused is kept in error_ and the
    // caller tests active() first.
    if (!tx_->active())
        error_ = s_.db().error();
}

bool ResponseTransaction::lockQuotation(std::string_view cnsctz)
{
    return lockQuotations(s_.db(), {std::string(cnsctz)}, error_);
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
