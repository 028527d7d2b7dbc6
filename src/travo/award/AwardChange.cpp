/*
 * Changes the award flags of quotation items, and the status of their quotation, through the
 * session's record buffers. run() and runItems() share one path: reset(), a transaction, locked(),
 * then changeItem() for the items and headerStep() for the quotation, ending in a commit or in a
 * rollback that puts the buffers back. The steps return whether the change may go on, not whether
 * something changed; that is told by counters and flags, which the next run clears. Between
 * reading an item again and storing it, checkOrderLines() looks for an order that holds it.
 */
#include "travo/award/AwardChange.h"

#include "host/sql/SqlLibrary.h"
#include "platform/text/Text.h"
#include "platform/ui/LostConnection.h"
#include "travo/data/QuotationLocks.h"
#include "travo/data/SqlExec.h"
#include "travo/data/SqlStatement.h"
#include "travo/data/StateCodes.h"
#include "travo/frame/SharedStatements.h"

#include <vector>

namespace travo {

AwardMode awardModeFrom(std::string_view modoadj)
{
    return text::sameCode(modoadj, "G") ? AwardMode::Global : AwardMode::Item;
}

bool isAwardChoice(std::string_view tipadj)
{
    return text::sameCode(tipadj, "Adjudicar");
}

AwardChange::AwardChange(host::Session &session, ui::Seams &seams) : s_(session), seams_(seams) {}

bool AwardChange::itemListed(const host::CTZIRecord &item)
{
    return codeEquals(item.ADJUDICADO, adjudicado::Evaluated) || codeEquals(item.ADJUDICADO, adjudicado::Awarded);
}

bool AwardChange::quotationListed()
{
    const host::CTZRecord &q = s_.rec.CTZ;
    if (!codeEquals(q.STATUS, status::Evaluada) && !codeEquals(q.STATUS, status::Adjudicada))
        return false;
    int counted = 0;
    // Once the user has chosen to end the application at a stop message, no further statement is
    // sent.
    if (ended_)
        return false;
    if (sendOrStopWithClipboard(seams_, s_.Access.CTZI, itemsStatement(s_, q.CNSCTZ), &ended_))
        while (s_.Access.CTZI.next())
            if (itemListed(s_.rec.CTZI))
                ++counted;
    return counted > 0;
}

bool AwardChange::withdrawOffered(AwardMode mode) const
{
    if (mode == AwardMode::Global)
        return !codeEquals(s_.rec.CTZ.STATUS, status::Evaluada);
    return !codeEquals(s_.rec.CTZI.ADJUDICADO, adjudicado::Evaluated);
}

std::string AwardChange::itemsStatement(host::Session &session, std::string_view cnsctz)
{
    return statements::quotationItems(session, cnsctz);
}

std::string AwardChange::orderLinesStatement(host::Session &session, std::string_view cnsctz, std::string_view item)
{
    SqlStatement st;
    st << "SELECT * FROM OCPI  WHERE  OCPI.CNSCTZ =  " << host::FNSQLFMT(session, text::clip(cnsctz)) << "AND"
       << " OCPI.ITEM_CTZ =  " << host::FNSQLFMT(session, text::clip(item)) << " ORDER BY OCPI.CNSCTZ ";
    return st.clipped();
}

bool AwardChange::refresh(AwardMode mode)
{
    if (s_.rec.CTZ.CNSCTZ.empty() || !s_.Access.CTZ.fetch("CTZLLAVE0"))
        return false;
    if (mode == AwardMode::Global)
        return true;
    // run() locks only the quotation in CTZ, so an item of another quotation would be changed
    // without its lock and under the wrong header.
    if (s_.rec.CTZI.CNSCTZ.empty() || !(s_.rec.CTZI.CNSCTZ == s_.rec.CTZ.CNSCTZ))
        return false;
    return s_.Access.CTZI.fetch("CTZILLAVE");
}

// Both kinds of run start here, so the results of one must be read before the next. It also clears
// ended_, which would otherwise make changeItem() refuse at once.
void AwardChange::reset()
{
    itemsChanged_ = 0;
    itemsOnOrder_ = 0;
    storeFailures_ = 0;
    failed_ = false;
    ended_ = false;
    refusal_ = Refusal::None;
    refusedItem_ = {};
    refusedNumber_.clear();
    refusedFlag_.clear();
    itemsAwarded_ = 0;
    itemsWithdrawn_ = 0;
    quotationsAwarded_ = 0;
    stored_.clear();
}

void AwardChange::run(AwardMode mode, bool award)
{
    reset();
    db::Connection &db = s_.db();
    const std::string what = mode == AwardMode::Global
                                 ? "la adjudicación de la Cotización " + s_.rec.CTZ.NRO_CTZ.clipped()
                                 : "la adjudicación del item " + s_.rec.CTZI.ITEM_CTZ.clipped() + " de la Cotización " +
                                       s_.rec.CTZ.NRO_CTZ.clipped();
    // The whole change in one transaction beside the other writers, the
    // quotation's row locked first, as an order generation or deletion of
    // it locks it: all of it is stored or none.
    db::Transaction tx(db, kLockTimeoutMs, quotationTables(), db::TableLock::Writers);
    if (!locked(tx, {s_.rec.CTZ.CNSCTZ.str()}, what))
        return;
    // letGo() reaches the local transaction through this pointer. Forget clears it on every
    // return, and being declared after tx it is destroyed first, so the pointer never outlives the
    // transaction.
    tx_ = &tx;
    struct Forget {
        db::Transaction *&tx;
        ~Forget() { tx = nullptr; }
    } forget{tx_};
    // Read under the lock, so the checks see what the last holder of it left. When a row is gone
    // the run ends with nothing changed and failed() still false.
    if (!refresh(mode))
        return;
    // Copied after the refresh: a failed change gives back the rows as read under the lock,
    // without a flag or status that was set in the buffer but not stored.
    const host::CTZRecord quote = s_.rec.CTZ;
    const host::CTZIRecord item = s_.rec.CTZI;
    const bool done = mode == AwardMode::Global ? globalChange(award) : changeItem(award, false);
    if (done && tx.commit())
        return;
    // Only a refused commit is told here; a step that returned false has already reported its own
    // failure.
    if (done)
        notStored(what, db.error());
    tx.rollback();
    // Changes counted before the failure were rolled back with the rest. itemsOnOrder_ and
    // storeFailures_ keep their counts.
    itemsChanged_ = 0;
    failed_ = true;
    s_.rec.CTZ = quote;
    s_.rec.CTZI = item;
}

bool AwardChange::locked(db::Transaction &tx, const std::vector<std::string> &keys, const std::string &what)
{
    if (!tx.active()) {
        notStored(what, s_.db().error());
        return false;
    }
    if (db::Error refused; !lockQuotations(s_.db(), keys, refused)) {
        // Rolled back before the message, so the transaction isn't kept open while the user reads
        // it.
        tx.rollback();
        notStored(what, refused);
        return false;
    }
    return true;
}

bool AwardChange::runItems(const std::vector<ItemChange> &changes)
{
    reset();
    db::Connection &db = s_.db();
    const std::string what = "la adjudicación de " + std::to_string(changes.size()) + " items";
    // The same transaction and locks as run(), every quotation of the changes locked.
    std::vector<std::string> keys;
    // Two items of one quotation put its key in twice.
    for (const ItemChange &c : changes)
        keys.push_back(c.cnsctz);
    db::Transaction tx(db, kLockTimeoutMs, quotationTables(), db::TableLock::Writers);
    if (!locked(tx, keys, what))
        return false;
    tx_ = &tx;
    struct Forget {
        db::Transaction *&tx;
        ~Forget() { tx = nullptr; }
    } forget{tx_};
    const host::CTZRecord keepQuote = s_.rec.CTZ;
    const host::CTZIRecord keepItem = s_.rec.CTZI;
    // Takes the number and flag from the buffers, so it must run before they are restored. It
    // leaves done true: a refusal is marked by refusal_ alone and isn't a failed store.
    auto refuse = [&](Refusal why, const ItemChange &c) {
        refusal_ = why;
        refusedItem_ = c;
        refusedNumber_ = s_.rec.CTZ.NRO_CTZ.clipped();
        refusedFlag_ = s_.rec.CTZI.ADJUDICADO.clipped();
    };
    bool done = true;
    for (const ItemChange &c : changes) {
        s_.rec.CTZ.clear();
        s_.rec.CTZ.CNSCTZ = c.cnsctz;
        s_.rec.CTZI.clear();
        s_.rec.CTZI.CNSCTZ = c.cnsctz;
        s_.rec.CTZI.ITEM_CTZ = c.item;
        if (!s_.Access.CTZ.fetch("CTZLLAVE0") || !s_.Access.CTZI.fetch("CTZILLAVE")) {
            // A read error counts as a failure; without one the row no longer exists, which is a
            // refusal.
            if (s_.Access.CTZ.error() || s_.Access.CTZI.error()) {
                ++storeFailures_;
                failed_ = true;
                done = false;
            } else {
                refuse(Refusal::Gone, c);
            }
            break;
        }
        if (c.award && !itemListed(s_.rec.CTZI)) {
            // An item ordered already is told as such rather than as not evaluated.
            refuse(checkOrderLines() == Check::OnOrder ? Refusal::OnOrder : Refusal::NotEvaluated, c);
            break;
        }
        // changeItem() returns true for an item changed, skipped, gone or on an order alike, so
        // the counters before and after tell which. If itemsOnOrder_ goes from 0 to 1, this item
        // refuses the whole change.
        const int changed = itemsChanged_, onOrder = itemsOnOrder_;
        if (!changeItem(c.award, true)) {
            done = false;
            break;
        }
        if (itemsOnOrder_ > onOrder) {
            refuse(Refusal::OnOrder, c);
            break;
        }
        if (itemsChanged_ > changed) {
            ++(c.award ? itemsAwarded_ : itemsWithdrawn_);
            stored_.push_back(c);
        }
        // Runs for an item already awarded too. With two awards in one quotation the first moves
        // its status; the second reads it again, finds it awarded and does nothing, so the
        // quotation is counted once.
        if (c.award && !headerStep(true)) {
            done = false;
            break;
        }
    }
    // True also when every item already stood at its target; itemsStored() is then empty.
    if (done && refusal_ == Refusal::None && tx.commit()) {
        s_.rec.CTZ = keepQuote;
        s_.rec.CTZI = keepItem;
        return true;
    }
    if (done && refusal_ == Refusal::None)
        notStored(what, db.error());
    tx.rollback();
    itemsChanged_ = itemsAwarded_ = itemsWithdrawn_ = quotationsAwarded_ = 0;
    stored_.clear();
    // A refusal leaves failed() false; the caller learns of it from refusal().
    failed_ = refusal_ == Refusal::None;
    s_.rec.CTZ = keepQuote;
    s_.rec.CTZI = keepItem;
    return false;
}

// Does nothing outside a run, when tx_ is null.
void AwardChange::letGo()
{
    if (tx_)
        tx_->rollback();
}

AwardChange::Check AwardChange::checkOrderLines()
{
    if (!sendSql(s_.Access.OCPI, orderLinesStatement(s_, s_.rec.CTZI.CNSCTZ, s_.rec.CTZI.ITEM_CTZ)))
        return Check::Rejected;
    // Read one row, and leave the OCPI buffer as it was.
    host::OCPIRecord keep = s_.rec.OCPI;
    bool onOrder = s_.Access.OCPI.next();
    s_.rec.OCPI = keep;
    // next() returns false both at the end of the rows and on an error. Without this test a failed
    // read would pass for an item free of orders, and the item would be changed.
    if (!onOrder && s_.Access.OCPI.error())
        return Check::Rejected;
    return onOrder ? Check::OnOrder : Check::Free;
}

// The failure is counted before the lost-connection test, so storeFailures() and failed() hold
// even when no message is shown here.
void AwardChange::notStored(const std::string &what, const db::Error &error)
{
    ++storeFailures_;
    failed_ = true;
    // A lost connection is told by the window, with the award as not done.
    if (ui::toldByWindow(seams_, error))
        return;
    const std::string why = error ? errorCodeText(error) + " " + text::clip(error.message) : text::clip(error.message);
    const std::string busy = db::lockNotHad(error) ? "la Cotización está en uso por otro proceso (una generación o "
                                                     "borrado de órdenes de compra, otra adjudicación, una "
                                                     "respuesta) y no se liberó a tiempo: "
                                                   : std::string();
    seams_.message("No se pudo guardar " + what + ": " + busy + why + "|No se guardó nada.", "Adjudicación",
                   ui::Icon::Exclamation);
}

// Stores the buffer of the table; the file manager reports a rejected
// store to its error manager, a store that found no row is reported here.
bool AwardChange::storeUnderLock(file::FileManager &table, const char *what)
{
    if (table.update())
        return true;
    if (table.error()) {
        ++storeFailures_;
        failed_ = true;
    } else {
        notStored(what, db::Error{0, "", "la fila ya no existe"});
    }
    return false;
}

// True means the change may go on, false that it must be rolled back. An item that is gone, on an
// order or already at its target gives true and leaves itemsChanged_ as it was.
bool AwardChange::changeItem(bool award, bool global)
{
    if (ended_)
        return false;
    host::CTZIRecord &item = s_.rec.CTZI;
    const std::string what = "el item " + item.ITEM_CTZ.clipped() + " de la Cotización " + s_.rec.CTZ.NRO_CTZ.clipped();
    // The item as it stands now that no generation or deletion runs.
    if (!s_.Access.CTZI.fetch("CTZILLAVE")) {
        if (!s_.Access.CTZI.error())
            return true;   // gone: nothing to change
        ++storeFailures_;
        failed_ = true;
        return false;
    }
    std::string_view target = award ? adjudicado::Awarded : adjudicado::Evaluated;
    // Tested before the order lines, so an item already at its target isn't counted as on order.
    // In item mode such an item goes on, and awarding it again can still move a quotation left as
    // evaluated.
    if (global && codeEquals(item.ADJUDICADO, target))
        return true;

    switch (checkOrderLines()) {
    case Check::Rejected: {
        // Error and statement text are copied before the rollback, as the stop message needs both
        // afterwards.
        const db::Error error = s_.Access.OCPI.error();
        const std::string st = orderLinesStatement(s_, item.CNSCTZ, item.ITEM_CTZ);
        // The lock is let go before the user is asked: nothing is stored.
        letGo();
        ++storeFailures_;
        failed_ = true;
        ended_ = stopWithClipboard(seams_, st, error);
        return false;
    }
    // Returns ahead of the header step, so in item mode an item on an order leaves the quotation's
    // status alone.
    case Check::OnOrder:
        ++itemsOnOrder_;
        return true;
    case Check::Free:
        break;
    }

    // Just two moves are due: "3" to "4" on an award and "4" to "3" on a withdrawal. A flag of "2"
    // stays as it is, and nothing is stored.
    bool due = false;
    if (award && codeEquals(item.ADJUDICADO, adjudicado::Evaluated)) {
        item.ADJUDICADO = adjudicado::Awarded;
        due = true;
    } else if (!award && codeEquals(item.ADJUDICADO, adjudicado::Awarded)) {
        item.ADJUDICADO = adjudicado::Evaluated;
        due = true;
    }
    if (due) {
        if (!storeUnderLock(s_.Access.CTZI, what.c_str()))
            return false;
        ++itemsChanged_;
    }
    return global || headerStep(award);
}

bool AwardChange::headerStep(bool award)
{
    // A withdrawal ends here with the quotation untouched.
    if (!award || ended_)
        return !ended_;
    const std::string what = "la Cotización " + s_.rec.CTZ.NRO_CTZ.clipped();
    if (!s_.Access.CTZ.fetch("CTZLLAVE0")) {
        if (!s_.Access.CTZ.error())
            return true;
        ++storeFailures_;
        failed_ = true;
        return false;
    }
    // A quotation in any other status keeps it, which also makes a second call harmless.
    if (!codeEquals(s_.rec.CTZ.STATUS, status::Evaluada))
        return true;
    s_.rec.CTZ.STATUS = status::Adjudicada;
    if (!storeUnderLock(s_.Access.CTZ, what.c_str()))
        return false;
    ++quotationsAwarded_;
    return true;
}

bool AwardChange::globalChange(bool award)
{
    std::string st = itemsStatement(s_, s_.rec.CTZ.CNSCTZ);
    std::vector<host::CTZIRecord> items;
    if (!sendSql(s_.Access.CTZI, st)) {
        const db::Error error = s_.Access.CTZI.error();
        letGo();
        failed_ = true;
        ended_ = stopWithClipboard(seams_, st, error);
        return false;
    }
    // The rows are taken first, so that the order checks and stores below
    // never interleave with the open result.
    while (s_.Access.CTZI.next())
        items.push_back(s_.rec.CTZI);
    std::string_view target = award ? adjudicado::Awarded : adjudicado::Evaluated;
    for (const host::CTZIRecord &row : items) {
        // changeItem() works on the buffer and reads the row again by its key, so the copy taken
        // above serves to find the item and to skip those at their target.
        s_.rec.CTZI = row;
        if (codeEquals(s_.rec.CTZI.ADJUDICADO, target))
            continue;
        // Passing true leaves out the header step for the single item; it follows once, after the
        // last one.
        if (!changeItem(award, true))
            return false;
    }
    // Reached only when no item failed, so a failed store never moves the quotation's status.
    return headerStep(award);
}

} // namespace travo
