#pragma once
// The three lists of the quotation status query, set up once for the
// window (SlcCTZst) and the batch tool: the quotations of the sign-on's
// company and warehouse that the status selection admits, with their state
// in words (LOC:STATUS) and supplier, and the items and cost lines of the
// selected quotation.
//
// A quotation is listed when its status passes the selection (any status
// with "All") and at least one of its items' flags does (any item with
// "All"); an item is listed when its flag passes. The quotation rule runs
// in the list's query (quotationFilterSql) unless the row check
// (quotationListed, one keyed walk over the quotation's items) is chosen;
// both list the same quotations. A request past its answer-by date
// without a response shows "Vencida" in the last column (LOC:VENCIDA).

#include "host/session/Session.h"
#include "platform/ui/Browse.h"
#include "travo/queries/QuotationLists.h"
#include "travo/queries/StatusSelection.h"

#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QTableView;

namespace travo {

class StatusLists {
public:
    using Views = QuotationLists::Views;
    StatusLists(host::Session &session, StatusSelection selection, const Views &views);
    // Without a screen (the batch tool, tests).
    StatusLists(host::Session &session, StatusSelection selection);
    ~StatusLists();

    ui::Browse &quotations() { return lists_.quotations(); }
    ui::Browse &items() { return lists_.items(); }
    ui::Browse &costs() { return lists_.costs(); }
    const StatusSelection &selection() const { return selection_; }

    // Before open(): the quotation rule in the query (default) or row by row.
    void setFilterInQuery(bool inQuery) { filterInQuery_ = inQuery; }
    // Before open(): only the requests past their answer-by date without a
    // response (answerOverdue; the batch tool's --overdue).
    void setOverdueOnly(bool only) { overdueOnly_ = only; }
    // Before open(): a further condition on CTZ (the batch tool's criteria).
    void setExtraFilter(std::string sql, std::vector<db::Value> params);
    // Order 1 by supplier (CTZLLAVE4), 2 by number (CTZLLAVE).
    void open(int order = 2);

    // LOC:STATUS of the row being listed.
    const std::string &stateText() const { return lists_.stateText(); }

    // The row check on the quotation in the CTZ buffer.
    static bool quotationListed(host::Session &session, const StatusSelection &selection);
    static bool itemListed(const host::CTZIRecord &item, const StatusSelection &selection);
    // The quotation rule as SQL over CTZ, values appended to params.
    static std::string quotationFilterSql(const StatusSelection &selection, std::vector<db::Value> &params);

private:
    host::Session &s_;
    StatusSelection selection_;
    QuotationLists lists_;
    std::string extraSql_;
    std::vector<db::Value> extraParams_;
    bool filterInQuery_ = true;
    bool overdueOnly_ = false;
    int32_t today_;   // of the list's opening, for "Vencida"
};

} // namespace travo
