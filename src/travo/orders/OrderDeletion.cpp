/*
 * Deletes an order with its items and cost lines, and gives the quotation items it had taken back
 * to the awarded state. run() asks the user and hands over to erase(), which opens one
 * transaction, locks the quotations involved, takes its turn among the order writers and lets Run
 * do the steps; a failure on the way undoes them all. plan() reads what a deletion would touch
 * without changing it, and findByNumber() turns an order number into keys. All of them work
 * through the session's record buffers, so each call overwrites what those buffers held.
 */
#include "travo/orders/OrderDeletion.h"

#include "host/sql/SqlLibrary.h"
#include "platform/db/Connection.h"
#include "platform/file/FileManager.h"
#include "platform/text/Text.h"
#include "travo/data/QuotationLocks.h"
#include "travo/data/SqlExec.h"
#include "travo/data/SqlStatement.h"
#include "travo/data/StateCodes.h"

#include <algorithm>

namespace travo {

namespace {
// Handed to the transaction in erase(). If it does not become active, nothing is read and the
// deletion ends as failed.
constexpr int kBeginTimeoutMs = 5000;

// The file manager's failure as text; empty for a plain miss.
std::string fileFailure(const file::FileManager &fm, const char *operation)
{
    if (!fm.error())
        return {};
    return fm.def().name + " " + operation + ": " + errorCodeText(fm.error()) + " " + fm.error().message;
}
} // namespace

// One deletion inside its transaction. Each step answers false on a
// failure, which has then been shown and noted in result.error.
struct OrderDeletion::Run {
    OrderDeletion &d;
    host::Session &s;
    OrderDeletionResult result;
    bool ended = false;   // the user chose to end the application at a stop

    explicit Run(OrderDeletion &del) : d(del), s(del.session_) {}

    bool statement(file::FileManager &table, const std::string &sql)
    {
        // A refused statement stops the user here, while the transaction is still open. The answer
        // is kept in ended, so that erase() does not show its own failure message to somebody who
        // is leaving the application.
        if (sendSql(table, sql))
            return true;
        result.error = errorCodeText(table.error()) + " " + table.error().message;
        ended = d.seams_.stop(result.error);
        return false;
    }

    // After a read that found nothing: a miss is no failure.
    bool readOk(file::FileManager &fm)
    {
        if (!fm.error())
            return true;
        // FileManager has reported it to the error manager already.
        result.error = fileFailure(fm, "lectura");
        return false;
    }

    // After a write, which must find its row.
    bool written(file::FileManager &fm, bool ok, const char *operation)
    {
        if (ok)
            return true;
        // Without an error the write simply matched no row. That counts as a failure too, because
        // the row was read in this same transaction.
        result.error = fm.error() ? fileFailure(fm, operation)
                                  : fm.def().name + " " + operation + ": no se encontró la fila";
        return false;
    }

    // Steps 2-6. False on a failure; result.outcome NotFound when there is
    // no such order.
    bool steps(std::string_view cnsocp)
    {
        host::Records &rec = s.rec;
        host::FileManagers &A = s.Access;

        // fetch() looks the row up by the key fields in the buffer, so the buffer is cleared and
        // given the key first. The row found then replaces its contents.
        rec.OCP.clear();
        rec.OCP.CNSOCP = cnsocp;
        if (!A.OCP.fetch("OCPLLAVE0")) {
            if (!readOk(A.OCP))
                return false;
            result.outcome = OrderDeletionResult::Outcome::NotFound;
            return true;
        }
        result.nroOc = rec.OCP.NRO_OC.clipped();
        const std::string key = rec.OCP.CNSOCP.clipped();
        // The list may be older than a receipt recorded since.
        if (!reviewable(rec.OCP)) {
            result.outcome = OrderDeletionResult::Outcome::Received;
            return true;
        }

        // The header goes first, and its number and key were copied out above for the steps that
        // follow. A failure further down brings it back with the rollback.
        if (!written(A.OCP, A.OCP.remove(), "borrado"))
            return false;

        if (!statement(A.OCPC, d.costLinesStatement(key)))
            return false;
        // Taken right after the DELETE, before another statement is sent on the connection.
        result.costLines = int(s.db().changes());

        if (!statement(A.OCPI, d.itemsStatement(key)))
            return false;
        // The rows are all read by now, so deleting them as they come is safe.
        while (A.OCPI.next()) {
            if (!written(A.OCPI, A.OCPI.remove(), "borrado"))
                return false;
            ++result.items;
            // The order's item carries the key of the quotation item it came from. CTZI has its
            // own buffer and file manager, so this lookup leaves the running read of OCPI alone.
            rec.CTZI.clear();
            rec.CTZI.CNSCTZ = rec.OCPI.CNSCTZ;
            rec.CTZI.ITEM_CTZ = rec.OCPI.ITEM_CTZ;
            if (A.CTZI.fetch("CTZILLAVE")) {
                // Only an item still marked as ordered goes back; one in another state stays as it
                // is. A quotation item that no longer exists is passed over, and only a read error
                // ends the deletion.
                if (rec.CTZI.ADJUDICADO.str() == adjudicado::Ordered) {
                    rec.CTZI.ADJUDICADO = adjudicado::Awarded;
                    if (!written(A.CTZI, A.CTZI.update(), "actualización"))
                        return false;
                    ++result.itemsBackToAwarded;
                }
            } else if (!readOk(A.CTZI)) {
                return false;
            }
            // Each quotation is noted once, in the order met: items from quotations A, A and B
            // give A, B. It is noted even when its item was not changed.
            const std::string q = rec.OCPI.CNSCTZ.clipped();
            if (std::find(result.quotations.begin(), result.quotations.end(), q) == result.quotations.end())
                result.quotations.push_back(q);
        }
        if (!readOk(A.OCPI))
            return false;

        // This waits until all items are back. With two items of one quotation on the order, a
        // check after the first would still count the second as ordered and leave the quotation at
        // "5".
        for (const std::string &q : result.quotations) {
            rec.CTZ.clear();
            rec.CTZ.CNSCTZ = q;
            if (!A.CTZ.fetch("CTZLLAVE0")) {
                if (!readOk(A.CTZ))
                    return false;
                continue;
            }
            if (!quotationStatus())
                return false;
        }
        result.outcome = OrderDeletionResult::Outcome::Deleted;
        return true;
    }

    // The quotation in the CTZ buffer after its items went back. At "5" it
    // returns to "4" once none of its items is on an order and one at least
    // is awarded; above "5" it returns to "4" when every item is awarded.
    bool quotationStatus()
    {
        host::Records &rec = s.rec;
        const std::string status = rec.CTZ.STATUS.str();
        const bool withOrder = codeEquals(status, travo::status::ConOrden);
        // Below "5" there is nothing to take back, and that is a success.
        if (!withOrder && !codeAbove(status, travo::status::ConOrden))
            return true;

        file::FileManager &items = s.Access.CTZI;
        if (!statement(items, d.quotationItemsStatement(rec.CTZ.CNSCTZ.clipped())))
            return false;
        // Items in neither state raise count alone, which is what separates the two rules. With
        // three items, two awarded and one in neither state, a quotation at "5" goes back (ordered
        // 0, awarded 2), while one above "5" stays (3 against 2).
        int count = 0, awarded = 0, ordered = 0;
        while (items.next()) {
            ++count;
            if (codeEquals(rec.CTZI.ADJUDICADO.str(), adjudicado::Awarded))
                ++awarded;
            else if (codeEquals(rec.CTZI.ADJUDICADO.str(), adjudicado::Ordered))
                ++ordered;
        }
        if (!readOk(items))
            return false;

        const bool back = withOrder ? (ordered == 0 && awarded > 0) : (count == awarded);
        if (!back)
            return true;
        // The CTZ buffer still holds the row steps() fetched, since counting the items only moved
        // the CTZI buffer.
        rec.CTZ.STATUS = travo::status::Adjudicada;
        if (!written(s.Access.CTZ, s.Access.CTZ.update(), "actualización"))
            return false;
        result.quotationsBackToAwarded.push_back(rec.CTZ.CNSCTZ.clipped());
        return true;
    }
};

OrderDeletion::OrderDeletion(host::Session &session, ui::Seams &seams) : session_(session), seams_(seams) {}

const std::vector<std::string> &OrderDeletion::lockedTables() { return orderWriteTables(); }

std::string OrderDeletion::costLinesStatement(std::string_view cnsocp) const
{
    SqlStatement sql = "DELETE FROM OCPC  WHERE OCPC.CNSOCP = ";
    sql += host::FNSQLFMT(session_, cnsocp);
    return sql.str();
}

// Used by both the deletion and plan(), so the two select the same items.
std::string OrderDeletion::itemsStatement(std::string_view cnsocp) const
{
    SqlStatement sql = "select * FROM OCPI  WHERE OCPI.CNSOCP = ";
    sql += host::FNSQLFMT(session_, cnsocp);
    return sql.str();
}

std::string OrderDeletion::quotationItemsStatement(std::string_view cnsctz) const
{
    SqlStatement sql = "select * FROM CTZI  WHERE CTZI.CNSCTZ = ";
    sql += host::FNSQLFMT(session_, cnsctz);
    return sql.str();
}

// Any answer other than Ok counts as a refusal and is acknowledged with a second message.
bool OrderDeletion::confirm()
{
    const ui::Button answer = seams_.message(delocp::kConfirmText, delocp::kConfirmCaption, ui::Icon::Exclamation,
                                             ui::Ok | ui::No, ui::Ok);
    if (answer == ui::Ok)
        return true;
    seams_.message(delocp::kDeclinedText, "", ui::Icon::Information);
    return false;
}

OrderDeletionResult OrderDeletion::run(std::string_view cnsocp)
{
    // The question comes before the transaction is opened, so no lock is held while the user
    // thinks. erase() itself does not ask.
    if (!confirm()) {
        OrderDeletionResult r;
        r.outcome = OrderDeletionResult::Outcome::Declined;
        return r;
    }
    return erase(cnsocp);
}

OrderDeletionResult OrderDeletion::erase(std::string_view cnsocp)
{
    Run run(*this);
    db::Connection &db = session_.db();
    // Common ending of every failure. It may read the header again for the order's number, so
    // after a failed step the rollback has to come first: PostgreSQL refuses reads in an aborted
    // transaction.
    auto failed = [&] {
        run.result.outcome = OrderDeletionResult::Outcome::Failed;
        run.result.ended = run.ended;
        if (run.result.nroOc.empty())   // the failure came before the header was read
            run.result.nroOc = numberOf(cnsocp);
        if (!run.ended)
            seams_.message(delocp::failedText(run.result.nroOc), delocp::kFailedCaption, ui::Icon::Hand);
        return run.result;
    };

    // Beside the writers of quotations, the order's quotations' rows locked
    // before anything is read, so an answer or an award of one of them
    // waits for the deletion or the deletion for it; then in turn with the
    // generations and the other deletions.
    db::Transaction tx(db, kBeginTimeoutMs, lockedTables(), db::TableLock::Writers);
    db::Error refused;
    bool ready = tx.active();
    if (!ready) {
        refused = db.error();
    } else {
        const std::vector<std::string> quotations = quotationsOf(cnsocp, refused);
        // The chain stops at the first refusal, whose error stays in refused. The quotation rows
        // are locked before the turn is taken, and that sequence must be kept.
        ready = !refused && lockQuotations(db, quotations, refused) && takeOrderTurn(db, refused);
    }
    if (!ready) {
        // Rolled back before the stop is shown, so other users do not wait on this dialog. The
        // error was copied to refused beforehand.
        tx.rollback();
        run.result.error = errorCodeText(refused) + " " + refused.message;
        run.ended = seams_.stop(run.result.error);
        return failed();
    }
    if (!run.steps(cnsocp)) {
        tx.rollback();
        return failed();
    }
    if (run.result.outcome == OrderDeletionResult::Outcome::NotFound)
        return run.result;   // the transaction rolls back: nothing was changed
    if (run.result.outcome == OrderDeletionResult::Outcome::Received) {
        tx.rollback();
        seams_.message(delocp::kReceivedText, delocp::kFailedCaption, ui::Icon::Exclamation);
        return run.result;
    }
    if (!tx.commit()) {
        run.result.error = errorCodeText(db.error()) + " " + db.error().message;
        run.ended = seams_.stop(run.result.error);
        return failed();
    }
    return run.result;
}

// Gives no keys, and no error, where the connection does not lock rows. If reading breaks off, the
// keys read so far come back with error set, so the caller must check error before using them.
std::vector<std::string> OrderDeletion::quotationsOf(std::string_view cnsocp, db::Error &error)
{
    std::vector<std::string> keys;
    db::Connection &db = session_.db();
    if (!locksRows(db))
        return keys;
    auto c = db.query("SELECT DISTINCT CNSCTZ FROM OCPI WHERE CNSOCP = ?", {std::string(text::clipView(cnsocp))});
    if (!c) {
        error = db.error();
        return keys;
    }
    while (c->next())
        keys.push_back(c->text(0));
    error = c->error();
    return keys;
}

// Takes no lock and opens no transaction, so the data may have changed by the time erase() runs.
// Failures are not told apart here: an unreadable header leaves found false, and a refused
// statement leaves its list empty.
OrderDeletionPlan OrderDeletion::plan(std::string_view cnsocp)
{
    OrderDeletionPlan p;
    host::Records &rec = session_.rec;
    host::FileManagers &A = session_.Access;
    rec.OCP.clear();
    rec.OCP.CNSOCP = cnsocp;
    if (!A.OCP.tryFetch(*host::OCPRecord::table().key("OCPLLAVE0")))
        return p;
    p.found = true;
    p.order = rec.OCP;
    const std::string key = rec.OCP.CNSOCP.clipped();

    if (sendSql(A.OCPC, "select * FROM OCPC WHERE OCPC.CNSOCP = " + host::FNSQLFMT(session_, key)))
        while (A.OCPC.next())
            p.costLines.push_back(rec.OCPC);
    if (sendSql(A.OCPI, itemsStatement(key)))
        while (A.OCPI.next())
            p.items.push_back(rec.OCPI);
    for (const host::OCPIRecord &item : p.items) {
        rec.CTZI.clear();
        rec.CTZI.CNSCTZ = item.CNSCTZ;
        rec.CTZI.ITEM_CTZ = item.ITEM_CTZ;
        // The same test steps() applies, so the list shows the items a deletion would return to
        // awarded.
        if (A.CTZI.tryFetch(*host::CTZIRecord::table().key("CTZILLAVE")) &&
            rec.CTZI.ADJUDICADO.str() == adjudicado::Ordered)
            p.backToAwarded.push_back(rec.CTZI);
    }
    return p;
}

// Empty when the order cannot be read. It overwrites the OCP buffer.
std::string OrderDeletion::numberOf(std::string_view cnsocp)
{
    host::Records &rec = session_.rec;
    rec.OCP.clear();
    rec.OCP.CNSOCP = cnsocp;
    if (!session_.Access.OCP.tryFetch(*host::OCPRecord::table().key("OCPLLAVE0")))
        return {};
    return rec.OCP.NRO_OC.clipped();
}

std::vector<std::string> OrderDeletion::findByNumber(std::string_view nroOc)
{
    std::vector<std::string> keys;
    host::Records &rec = session_.rec;
    file::FileManager &ocp = session_.Access.OCP;
    const std::string company = session_.GLO.CIAUSR.clipped();
    const std::string warehouse = session_.GLO.BODEGA.clipped();
    const std::string number(text::clipView(nroOc));
    rec.OCP.clear();
    rec.OCP.COMPANIA = company;
    rec.OCP.BODEGA = warehouse;
    rec.OCP.NRO_OC = number;
    // Positions on the key and reads onward from there. The rows come in key order, so the first
    // one with another company, warehouse or number ends the search: for 120, the rows 120, 120,
    // 121 give two keys. A number nobody uses gives an empty list.
    ocp.set("OCPLLAVE");
    while (ocp.next()) {
        if (rec.OCP.COMPANIA.clipped() != company || rec.OCP.BODEGA.clipped() != warehouse ||
            rec.OCP.NRO_OC.clipped() != number)
            break;
        keys.push_back(rec.OCP.CNSOCP.clipped());
    }
    return keys;
}

} // namespace travo
