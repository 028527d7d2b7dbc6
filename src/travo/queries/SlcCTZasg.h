#pragma once
// SlcCTZasg "Consultar Asignación de Cotizaciones": follows the quotations
// of the sign-on's company and warehouse through to the goods received.
// The selected quotation's items (with their requisition) and cost lines,
// and the selected item's purchase-order lines with the first goods
// receipt of each. Read-only.

#include "travo/frame/HeaderSortClass.h"
#include "travo/frame/Procedure.h"
#include "travo/queries/AssignmentLists.h"

#include <memory>

class QTabWidget;

namespace travo {

class SlcCTZasg : public Procedure {
public:
    SlcCTZasg(host::Session &s, Module &m);
    ~SlcCTZasg() override;

    AssignmentLists &lists() { return *lists_; }
    ui::Browse &quotations() { return lists_->quotations(); }
    ui::Browse &items() { return lists_->items(); }
    ui::Browse &orderLines() { return lists_->orderLines(); }
    ui::Browse &costs() { return lists_->costs(); }

protected:
    void buildWindow() override;
    bool prepare() override;
    void ready() override;
    void closeTables() override;
    std::vector<std::string> securedControls() const override
    {
        return {"?Select:2", "?Close", "?Help", "?CTZ:NRO_CTZ", "?CTZ:IDTERCERO"};
    }
    ui::Level TakeAccepted(const ui::Event &e) override;

private:
    void killSorters();

    QTabWidget *tabs_ = nullptr;
    std::unique_ptr<AssignmentLists> lists_;
    HeaderSortClass sortQuotes_;
    HeaderSortClass sortItems_;
    HeaderSortClass sortLines_;
    HeaderSortClass sortCosts_;
};

} // namespace travo
