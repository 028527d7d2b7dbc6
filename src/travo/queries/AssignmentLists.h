#pragma once
// The four lists of the quotation assignment query, set up once for the
// window (SlcCTZasg) and the batch tool: every quotation of the sign-on's
// company and warehouse with its state in words (LOC:STATUS) and supplier;
// the items of the selected quotation with their requisition number; the
// purchase-order lines generated from the selected item, each with its
// order number and the first goods-receipt item of the line (key
// RMRILLAVE1) and that receipt's number; the cost lines of the selected
// quotation. A row whose looked-up row is missing shows blank columns.

#include "host/session/Session.h"
#include "platform/ui/Browse.h"
#include "travo/queries/QuotationLists.h"

#include <memory>

class QLineEdit;
class QTableView;

namespace travo {

class AssignmentLists {
public:
    // The shared lists' views and the order lines'.
    struct Views : QuotationLists::Views {
        QTableView *orderLines = nullptr;
    };
    AssignmentLists(host::Session &session, const Views &views);
    // Without a screen (the batch tool, tests).
    explicit AssignmentLists(host::Session &session);
    ~AssignmentLists();

    ui::Browse &quotations() { return lists_.quotations(); }
    ui::Browse &items() { return lists_.items(); }
    ui::Browse &orderLines() { return *lines_; }
    ui::Browse &costs() { return lists_.costs(); }

    // Order 1 by supplier (CTZLLAVE4), 2 by number (CTZLLAVE).
    void open(int order = 2);

private:
    // The first receipt item of the order line in the OCPI buffer and its
    // header, into the RMR and RMRI buffers (cleared when there is none).
    void readReceipt();

    host::Session &s_;
    QuotationLists lists_;
    std::unique_ptr<ui::Browse> lines_;
};

} // namespace travo
