/*
 * Moves an item's award flag and its quotation's status on after a response, and decides what the
 * responses lists show. Both rules work in the session's shared CTZI and CTZ buffers: lock, fetch
 * by key, compare codes, update, commit. Finding nothing to change counts as success. When a write
 * or commit is refused, the rollback and the buffer restore come before the message, which tells
 * the user the records stay as they were.
 */
#include "travo/responses/ResponseRules.h"

#include "platform/text/Text.h"
#include "travo/data/StateCodes.h"

namespace travo {

namespace {
constexpr int kLockWaitMs = 10000;
}

ResponseRules::ResponseRules(host::Session &session, ui::Seams &seams) : s_(session), seams_(seams) {}

bool ResponseRules::itemListed(const host::CTZIRecord &item)
{
    return codeBelow(item.ADJUDICADO.str(), adjudicado::Awarded);
}

// The codes are one character wide and stored upper-case by the program; a
// lower-case letter sorts above the digits either way, so the plain text
// comparison is the code comparison.
std::string ResponseRules::quotationFilterSql()
{
    // The query spells the codes out, so a change to either constant stops the build here instead
    // of leaving the list out of step.
    static_assert(status::Impresa == "1" && adjudicado::Awarded == "4");
    // NULL < '4' is not true in SQL, so items with a NULL flag need their own test. Items flagged
    // "4" and "1" list the quotation; "4" and "5" do not.
    return "CTZ.STATUS >= '1' AND EXISTS (SELECT 1 FROM CTZI WHERE CTZI.CNSCTZ = CTZ.CNSCTZ AND "
           "(CTZI.ADJUDICADO IS NULL OR CTZI.ADJUDICADO < '4'))";
}

void ResponseRules::refused(const db::Error &error, std::string_view what)
{
    failed_ = true;
    seams_.message("No se pudo guardar " + std::string(what) + ": " + error.message +
                       "|Los registros quedan como estaban.",
                   kFailureCaption, ui::Icon::Exclamation, ui::Ok);
}

bool ResponseRules::quotationAnswered()
{
    host::CTZRecord &q = s_.rec.CTZ;
    file::FileManager &fm = s_.Access.CTZ;
    q.clear();
    q.CNSCTZ = s_.rec.CTZI.CNSCTZ.str();
    // A quotation that is not there is no failure; only a read error gives false.
    if (!fm.tryFetch(*q.def().primaryKey()))
        return !fm.error();
    if (q.F_RESPUESTA == 0 || !codeBelow(q.STATUS.str(), status::Respuesta))
        return true;
    q.STATUS = status::Respuesta;
    return fm.tryUpdate();
}

bool ResponseRules::afterItem(std::string_view cnsctz, std::string_view item)
{
    offerWithdrawn_ = failed_ = false;
    db::Connection &db = s_.db();
    host::CTZIRecord &i = s_.rec.CTZI;
    const host::CTZRecord quoteBefore = s_.rec.CTZ;
    const std::string what = "el estado del item " + text::clip(item);

    // CTZ is locked as well because quotationAnswered() may update it inside this transaction.
    db::Transaction tx(db, kLockWaitMs, {"CTZI", "CTZ"});
    if (!tx.active()) {
        refused(db.error(), what);
        return false;
    }
    // The arguments are read after this clear, so they must not be views into the CTZI buffer.
    i.clear();
    i.CNSCTZ = text::clip(cnsctz);
    i.ITEM_CTZ = text::clip(item);
    if (!s_.Access.CTZI.tryFetch(*i.def().primaryKey())) {
        if (!s_.Access.CTZI.error())
            return true;   // gone: nothing to do
        refused(s_.Access.CTZI.error(), what);
        return false;
    }
    const host::CTZIRecord itemBefore = i;
    const db::Error *error = nullptr;
    if (i.Q_OFRECIDA > 0) {
        // An offered 40 turns flag "1" into "2"; flag "3" stays, and only the quotation rule runs.
        if (codeBelow(i.ADJUDICADO.str(), adjudicado::Offered)) {
            i.ADJUDICADO = adjudicado::Offered;
            if (!s_.Access.CTZI.tryUpdate())
                error = &s_.Access.CTZI.error();
        }
        if (!error && !quotationAnswered())
            error = &s_.Access.CTZ.error();
    } else {
        if (codeAbove(i.ADJUDICADO.str(), adjudicado::Evaluated))
            return true;
        i.UND_OFR = "";
        i.MONEDA_OFR = "";
        i.DIAS_ENTR = 0;
        i.PCIO_UNT_OFR = 0;
        i.ADJUDICADO = adjudicado::Printed;
        if (s_.Access.CTZI.tryUpdate())
            offerWithdrawn_ = true;
        else
            error = &s_.Access.CTZI.error();
    }
    if (!error && !tx.commit())
        error = &db.error();
    if (error) {
        // The pointer leads into a file manager or the connection, so the error is copied before
        // the rollback can change it.
        const db::Error copy = *error;
        tx.rollback();
        i = itemBefore;
        s_.rec.CTZ = quoteBefore;
        offerWithdrawn_ = false;
        refused(copy, what);
        return false;
    }
    return true;
}

bool ResponseRules::afterHeader(std::string_view cnsctz)
{
    offerWithdrawn_ = failed_ = false;
    db::Connection &db = s_.db();
    host::CTZRecord &q = s_.rec.CTZ;
    const host::CTZRecord before = q;
    const std::string what = "el estado de la Cotización";

    db::Transaction tx(db, kLockWaitMs, {"CTZ"});
    if (!tx.active()) {
        refused(db.error(), what);
        return false;
    }
    q.clear();
    q.CNSCTZ = text::clip(cnsctz);
    if (!s_.Access.CTZ.tryFetch(*q.def().primaryKey())) {
        const db::Error e = s_.Access.CTZ.error();
        q = before;
        if (!e)
            return true;
        refused(e, what);
        return false;
    }
    if (q.F_RESPUESTA == 0 || !codeBelow(q.STATUS.str(), status::Impresa))
        return true;
    // Taken before the status changes: a refused write puts back the row as fetched, not the
    // buffer's earlier content.
    const host::CTZRecord stored = q;
    q.STATUS = status::Impresa;
    db::Error e;
    if (!s_.Access.CTZ.tryUpdate())
        e = s_.Access.CTZ.error();
    else if (!tx.commit())
        e = db.error();
    if (e) {
        tx.rollback();
        q = stored;
        refused(e, what);
        return false;
    }
    return true;
}

} // namespace travo
