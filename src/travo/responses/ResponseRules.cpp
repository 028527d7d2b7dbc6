#include "travo/responses/ResponseRules.h"

#include "platform/text/Text.h"
#include "platform/ui/LostConnection.h"
#include "travo/data/StateCodes.h"
#include "travo/responses/ResponseTransaction.h"

namespace travo {

namespace {

// Writes the change `change` makes to the buffer `rec` through `fm`; when the
// update is refused the buffer is put back as it was read and `error` says why.
template <class Rec, class Change>
bool updateOrRestore(Rec &rec, file::FileManager &fm, db::Error &error, Change change)
{
    const Rec read = rec;
    change(rec);
    if (fm.tryUpdate())
        return true;
    error = fm.error();
    rec = read;
    return false;
}

} // namespace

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
    // A lost connection is told by the window, once.
    if (ui::toldByWindow(seams_, error))
        return;
    seams_.message(ResponseTransaction::refusal(what, error), kFailureCaption, ui::Icon::Exclamation, ui::Ok);
}

bool ResponseRules::quotationAnswered(bool write, bool &due, db::Error &error)
{
    host::CTZRecord &q = s_.rec.CTZ;
    file::FileManager &fm = s_.Access.CTZ;
    q.clear();
    q.CNSCTZ = s_.rec.CTZI.CNSCTZ.str();
    if (!(write ? fm.tryFetchLocked() : fm.tryFetch(*q.def().primaryKey()))) {
        error = fm.error();
        return !error;
    }
    if (q.F_RESPUESTA == 0 || !codeBelow(q.STATUS.str(), status::Respuesta))
        return true;
    due = true;
    if (!write)
        return true;
    return updateOrRestore(q, fm, error, [](host::CTZRecord &r) { r.STATUS = status::Respuesta; });
}

bool ResponseRules::itemRule(std::string_view cnsctz, std::string_view item, bool write, bool &due, db::Error &error)
{
    due = false;
    host::CTZIRecord &i = s_.rec.CTZI;
    file::FileManager &fm = s_.Access.CTZI;
    i.clear();
    i.CNSCTZ = text::clip(cnsctz);
    i.ITEM_CTZ = text::clip(item);
    if (!(write ? fm.tryFetchLocked() : fm.tryFetch(*i.def().primaryKey()))) {
        error = fm.error();
        return !error;   // gone: nothing to do
    }
    if (i.Q_OFRECIDA > 0) {
        const host::CTZIRecord read = i;
        if (codeBelow(i.ADJUDICADO.str(), adjudicado::Offered)) {
            due = true;
            if (write &&
                !updateOrRestore(i, fm, error, [](host::CTZIRecord &r) { r.ADJUDICADO = adjudicado::Offered; }))
                return false;
        }
        if (quotationAnswered(write, due, error))
            return true;
        i = read;
        return false;
    }
    if (codeAbove(i.ADJUDICADO.str(), adjudicado::Evaluated))
        return true;
    // An offer already withdrawn is not written again.
    if (i.UND_OFR.empty() && i.MONEDA_OFR.empty() && i.DIAS_ENTR == 0 && i.PCIO_UNT_OFR == 0 &&
        codeEquals(i.ADJUDICADO, adjudicado::Printed))
        return true;
    due = true;
    if (!write)
        return true;
    const bool withdrawn = updateOrRestore(i, fm, error, [](host::CTZIRecord &r) {
        r.UND_OFR = "";
        r.MONEDA_OFR = "";
        r.DIAS_ENTR = 0;
        r.PCIO_UNT_OFR = 0;
        r.ADJUDICADO = adjudicado::Printed;
    });
    if (!withdrawn)
        return false;
    offerWithdrawn_ = true;
    return true;
}

bool ResponseRules::headerRule(std::string_view cnsctz, bool write, bool &due, db::Error &error)
{
    due = false;
    host::CTZRecord &q = s_.rec.CTZ;
    file::FileManager &fm = s_.Access.CTZ;
    const host::CTZRecord before = q;
    q.clear();
    q.CNSCTZ = text::clip(cnsctz);
    if (!(write ? fm.tryFetchLocked() : fm.tryFetch(*q.def().primaryKey()))) {
        error = fm.error();
        q = before;
        return !error;
    }
    if (q.F_RESPUESTA == 0 || !codeBelow(q.STATUS.str(), status::Impresa))
        return true;
    due = true;
    if (!write)
        return true;
    return updateOrRestore(q, fm, error, [](host::CTZRecord &r) { r.STATUS = status::Impresa; });
}

template <class Rule>
bool ResponseRules::run(std::string_view cnsctz, std::string_view what, Rule rule)
{
    offerWithdrawn_ = failed_ = false;
    db::Connection &db = s_.db();
    bool due = false;
    db::Error error;
    auto fail = [&](const db::Error &e) {
        offerWithdrawn_ = false;
        refused(e, what);
        return false;
    };
    // Inside the caller's storing: its transaction holds the locks.
    if (db.inTransaction())
        return rule(true, due, error) || fail(error);
    // On its own: a transaction only when there is something to write.
    if (!rule(false, due, error))
        return fail(error);
    if (!due)
        return true;
    ResponseTransaction tx(s_);
    if (!tx.active() || !tx.lockQuotation(cnsctz))
        return fail(tx.error());
    if (!rule(true, due, error)) {
        tx.rollback();
        return fail(error);
    }
    if (!tx.commit())
        return fail(tx.error());
    return true;
}

bool ResponseRules::afterItem(std::string_view cnsctzGiven, std::string_view itemGiven)
{
    // Copies: the values may live in the buffers the rules read into.
    const std::string cnsctz(cnsctzGiven), item(itemGiven);
    const host::CTZRecord quoteBefore = s_.rec.CTZ;
    const bool ok = run(cnsctz, "el estado del item " + text::clip(item), [&](bool write, bool &due, db::Error &e) {
        return itemRule(cnsctz, item, write, due, e);
    });
    if (!ok)
        s_.rec.CTZ = quoteBefore;
    return ok;
}

bool ResponseRules::afterHeader(std::string_view cnsctzGiven)
{
    const std::string cnsctz(cnsctzGiven);
    return run(cnsctz, "el estado de la Cotización",
               [&](bool write, bool &due, db::Error &e) { return headerRule(cnsctz, write, due, e); });
}

} // namespace travo
