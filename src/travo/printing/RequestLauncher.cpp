/*
 * Carries out a print request: sets the print mode, composes the filter and order texts, prints
 * through a report callback or a format library, and marks the quotations printed. setPrintMode()
 * comes before buildFilter(), which chooses its filter by the STATUS set there. The print leaves
 * its quotations in GLO.QTX, and accept() has markPrinted() work through that queue and empty it.
 * Messages go through the module's seams.
 */
#include "travo/printing/RequestLauncher.h"
#include "travo/data/LockWait.h"

#include "host/sql/SqlLibrary.h"
#include "platform/text/Text.h"
#include "travo/criteria/CriteriaText.h"
#include "travo/data/QuotationLocks.h"
#include "travo/data/SqlExec.h"
#include "travo/data/SqlStatement.h"
#include "travo/frame/Module.h"
#include "travo/frame/SharedStatements.h"

#include <vector>

namespace travo {

RequestLauncher::RequestLauncher(host::Session &session, Module &module) : s_(session), m_(module) {}

void RequestLauncher::setPrintMode(bool reprint)
{
    m_.TIPIMPR = reprint ? 1 : 0;
    s_.GLO.PRCIMP = std::to_string(m_.TIPIMPR);
    m_.STATUS = reprint ? "All" : "";
}

void RequestLauncher::buildFilter(bool criteria)
{
    CriteriaText order = "ctz:COMPANIA,ctz:bODEGA";
    CriteriaText filter;
    // A reprint leaves out the status condition; upper-casing lets the "All" of setPrintMode()
    // match.
    if (text::sameCode(text::upper(m_.STATUS.clipped()), "ALL"))
        filter = "(Upper(clip(ctz:COMPANIA)) = Upper(clip(glo:ciausr)) AND Upper(clip(ctz:bODEGA)) = "
                 "Upper(clip(glo:BODEGA))";
    else
        filter = "(Upper(clip(ctz:COMPANIA)) = Upper(clip(glo:ciausr)) AND Upper(clip(ctz:bODEGA)) = "
                 "Upper(clip(glo:BODEGA)) AND Upper(Clip(ctz:status)) = Upper(clip(glo:status))";
    const CriteriaQueue none;
    appendViewFilter(criteria ? s_.GLO.QCL : none, filter, order);
    s_.GLO.FILTRADO = filter.str();
    s_.GLO.ORDEN = order.str();
}

LaunchResult RequestLauncher::accept(const std::string &format, const std::function<bool()> &runReport)
{
    LaunchResult result;
    // Rows left from an earlier print would otherwise be marked along with this one's.
    s_.GLO.QTX.clear();
    if (text::clip(format).empty()) {
        result.printed = runReport();
    } else {
        result.format = FormatLibrary::call(s_, m_, format);
        // A refused code has its own message because errorMessage() would show number 0 and an
        // empty path for it.
        if (result.format.status == FormatCallResult::Status::Refused) {
            m_.seams().message("Formato no valido : " + text::clip(format) +
                                   "|El código de formato solo lleva letras, números y _",
                               "Revise", ui::Icon::Exclamation);
        } else if (!result.format.succeeded()) {
            m_.seams().message(FormatLibrary::errorMessage(result.format), "", ui::Icon::Question);
        }
        result.printed = result.format.succeeded();
        // A format that did not print marks nothing.
        if (!result.printed)
            s_.GLO.QTX.clear();
    }
    // The rows decide, not printed: a format ended by the user answers 0, so printed is true, but
    // it leaves no rows and nothing is marked.
    if (!s_.GLO.QTX.empty())
        result.marked = markPrinted(&result.unmarked);
    return result;
}

std::string RequestLauncher::itemsStatement(std::string_view cnsctz) const
{
    return statements::quotationItems(s_, cnsctz);
}

int RequestLauncher::markPrinted(int *failed)
{
    // One transaction: every quotation is marked or none is. A run stopped
    // part way (a refused write, a kill) leaves them all as they were, so a
    // new print takes them all again and none is half-marked.
    // Its locks are taken as an answer takes them (the quotations' rows
    // before their items), so that beside one it waits or is told busy
    // instead of deadlocking.
    int marked = 0;
    // A copy, because the queue is emptied before the failed rows are counted.
    const std::vector<host::QTXRow> rows = s_.GLO.QTX;
    db::Transaction tx(s_.db(), kLockWaitMs, quotationTables(), db::TableLock::Writers);
    // stored carries the outcome from here on: once false, the loops stop, the commit is skipped
    // and the result is 0.
    bool stored = tx.active();
    db::Error refusal = stored ? db::Error{} : s_.db().error();
    if (stored) {
        std::vector<std::string> keys;
        for (const host::QTXRow &row : rows)
            keys.push_back(row.CNSCTZ.clipped());
        stored = lockQuotations(s_.db(), keys, refusal);
    }
    if (!stored)
        m_.seams().message("No se pudo marcar Impresa: " +
                               (db::lockNotHad(refusal)
                                    ? "las cotizaciones están en uso por otro proceso (una respuesta, una generación "
                                      "de órdenes de compra u otro usuario) y no se liberaron a tiempo (" +
                                          text::clip(refusal.message) + ")|Ninguna cotización queda marcada."
                                    : refusal.message),
                           "Imprimir", ui::Icon::Exclamation);
    for (const host::QTXRow &row : rows) {
        if (!stored)
            break;
        const std::string key = row.CNSCTZ.clipped();
        // Rows with a blank key, and keys that fetch no header, are passed over without failing
        // the run.
        if (key.empty())
            continue;
        s_.rec.CTZ.clear();
        s_.rec.CTZ.CNSCTZ = key;
        if (!s_.Access.CTZ.fetch("CTZLLAVE0"))
            continue;
        const host::CTZRecord header = s_.rec.CTZ;
        // Counted only when something changed (a reprint of a quotation
        // already marked changes nothing).
        bool changed = false;
        // The items are read to the end before the first update, since reading and updating share
        // Access.CTZI and its record buffer.
        std::vector<host::CTZIRecord> items;
        if (sendOrStopWithClipboard(m_.seams(), s_.Access.CTZI, itemsStatement(key))) {
            while (s_.Access.CTZI.next())
                items.push_back(s_.rec.CTZI);
        } else {
            stored = false;
        }
        for (const host::CTZIRecord &item : items) {
            if (!stored)
                break;
            // Compared before the overwrite: items already "1" are written again but do not count
            // as a change.
            changed = changed || item.ADJUDICADO.clipped() != "1";
            s_.rec.CTZI = item;
            s_.rec.CTZI.ADJUDICADO = "1";
            stored = s_.Access.CTZI.update();
        }
        s_.rec.CTZ = header;
        // A text comparison: blank, "0" and "1" are at or below "1" and get status "1", while "10"
        // and "2" sort after it and keep theirs.
        if (stored && text::clipView(header.STATUS.str()) <= std::string_view("1")) {
            changed = changed || header.STATUS.clipped() != "1";
            s_.rec.CTZ.STATUS = "1";
            stored = s_.Access.CTZ.update();
        }
        if (changed)
            ++marked;
    }
    if (stored && !tx.commit()) {
        stored = false;
        m_.seams().message("No se pudo guardar la marca de Impresa: " + s_.db().error().message, "Imprimir",
                           ui::Icon::Exclamation);
    }
    s_.GLO.QTX.clear();
    if (failed) {
        // Not stored: every quotation handed back stays unmarked.
        *failed = 0;
        // With three rows, one of them blank, and a refused commit, failed becomes 2 and the
        // return value 0; after a good commit failed is 0.
        for (const host::QTXRow &row : rows)
            *failed += !stored && !row.CNSCTZ.clipped().empty() ? 1 : 0;
    }
    return stored ? marked : 0;
}

} // namespace travo
