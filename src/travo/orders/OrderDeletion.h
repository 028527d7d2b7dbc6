#pragma once
// OrderDeletion: deleting one generated purchase order, the work behind
// SlcOCPrev's "Borrar" and `travo-batch delete-order`.
//
// The order header, its cost lines and its items are deleted; each
// quotation item that was on the order goes back from "5" to "4", and each
// quotation met goes back to "4" when nothing of it is on an order any more
// (see quotationStatusAfter). All of it runs in one transaction: a failure
// anywhere is shown (the stop message for a rejected statement, the error
// manager for a file operation), everything is rolled back and the user is
// told that nothing was deleted.

#include "host/session/Session.h"
#include "platform/ui/Seams.h"

#include <string>
#include <string_view>
#include <vector>

namespace travo {

struct OrderDeletionResult {
    enum class Outcome {
        Deleted,      // committed
        Declined,     // the user did not confirm
        NotFound,     // no order with that key: nothing done, nothing reported
        Received,     // goods were received against it meanwhile: refused, nothing deleted
        Failed,       // rolled back: nothing deleted
    };
    Outcome outcome = Outcome::NotFound;
    std::string nroOc;
    int costLines = 0;                        // OCPC rows deleted
    int items = 0;                            // OCPI rows deleted
    int itemsBackToAwarded = 0;               // CTZI rows moved from "5" to "4"
    std::vector<std::string> quotations;      // QCTZ: each quotation met, once, in the order met
    std::vector<std::string> quotationsBackToAwarded;
    std::string error;                        // the failure, when Failed
    bool ended = false;                       // the user ended the application at the stop message

    bool deleted() const { return outcome == Outcome::Deleted; }
};

// What a deletion would remove and put back, read without changing anything.
struct OrderDeletionPlan {
    bool found = false;
    host::OCPRecord order;
    std::vector<host::OCPIRecord> items;
    std::vector<host::OCPCRecord> costLines;
    std::vector<host::CTZIRecord> backToAwarded;   // quotation items now at "5"
};

// Orders against which goods were received are not offered for review or
// deletion.
inline bool reviewable(const host::OCPRecord &order) { return !(order.QT_RECIBIDA > 0); }

class OrderDeletion {
public:
    OrderDeletion(host::Session &session, ui::Seams &seams);

    // "Esta Seguro - Continuar ?"; any answer but OK shows
    // "Borrado No Realizado ". True when the user confirmed.
    bool confirm();

    // Confirmation, then erase().
    OrderDeletionResult run(std::string_view cnsocp);

    // The deletion of the order with key CNSOCP, without asking. Leaves the
    // OCP buffer holding the order read.
    OrderDeletionResult erase(std::string_view cnsocp);

    // Reads what erase() would delete and put back; changes no row (the
    // record buffers are used).
    OrderDeletionPlan plan(std::string_view cnsocp);

    // Keys (CNSOCP) of the orders of the session's company and warehouse
    // with that number.
    std::vector<std::string> findByNumber(std::string_view nroOc);
    // The order number of the order keyed cnsocp ("" when there is none).
    std::string numberOf(std::string_view cnsocp);

    // The statements, exactly as they are sent.
    std::string costLinesStatement(std::string_view cnsocp) const;
    std::string itemsStatement(std::string_view cnsocp) const;
    std::string quotationItemsStatement(std::string_view cnsctz) const;

    // The tables the transaction writes beside the other writers; it takes
    // the orders' turn as the order generation does (takeOrderTurn), so that
    // a deletion and a generation never interleave.
    static const std::vector<std::string> &lockedTables();

private:
    // The quotations of the order's items, to lock before the deletion
    // reads them (none where the engine does not lock rows apart).
    std::vector<std::string> quotationsOf(std::string_view cnsocp, db::Error &error);

    struct Run;
    host::Session &session_;
    ui::Seams &seams_;
};

namespace delocp {
inline constexpr const char *kConfirmText = "Esta Seguro - Continuar ?";
inline constexpr const char *kConfirmCaption = "Borrar Orden de Compra";
inline constexpr const char *kDeclinedText = "Borrado No Realizado ";
inline constexpr const char *kFailedText =
    "Borrado No Realizado|Ocurrió un error: se deshicieron los cambios y no se borró nada de la Orden de Compra ";
// kFailedText followed by the order's number.
inline std::string failedText(std::string_view nroOc) { return std::string(kFailedText) + std::string(nroOc); }
inline constexpr const char *kFailedCaption = "Borrar Orden de Compra";
inline constexpr const char *kReceivedText =
    "La Orden de Compra tiene cantidades recibidas: no se puede borrar ";
} // namespace delocp

} // namespace travo
