#pragma once
// SlcCTZasg "Consultar Asignación de Cotizaciones": follows the quotations
// of the sign-on's company and warehouse through to the goods received.
// The selected quotation's items (with their requisition) and cost lines,
// and the selected item's purchase-order lines with the first goods
// receipt of each. Read-only.

#include "travo/queries/AssignmentLists.h"
#include "travo/queries/QuotationQuery.h"

#include <memory>

namespace travo {

class SlcCTZasg : public QuotationQuery {
public:
    SlcCTZasg(host::Session &s, Module &m);
    ~SlcCTZasg() override;

    AssignmentLists &lists() { return *lists_; }
    ui::Browse &quotations() override { return lists_->quotations(); }
    ui::Browse &items() override { return lists_->items(); }
    ui::Browse &orderLines() { return lists_->orderLines(); }
    ui::Browse &costs() override { return lists_->costs(); }

protected:
    void buildWindow() override;
    void openLists(int order) override { lists_->open(order); }
    void ready() override;

private:
    std::unique_ptr<AssignmentLists> lists_;
};

} // namespace travo
