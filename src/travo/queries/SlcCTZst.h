#pragma once
// SlcCTZst "Cotizaciones": the quotations of the sign-on's company and
// warehouse that the status selection GLO:STATUS admits, with their state
// in words, and the items and cost lines of the selected one. Read-only;
// opened with the select request it is a lookup: "&Seleccionar" leaves the
// chosen quotation in the CTZ buffer with the response completed.

#include "travo/frame/HeaderSortClass.h"
#include "travo/frame/Procedure.h"
#include "travo/queries/StatusLists.h"

#include <memory>

class QTabWidget;
class QTableView;

namespace travo {

class SlcCTZst : public Procedure {
public:
    SlcCTZst(host::Session &s, Module &m);
    ~SlcCTZst() override;

    StatusLists &lists() { return *lists_; }
    ui::Browse &quotations() { return lists_->quotations(); }
    ui::Browse &items() { return lists_->items(); }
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
    void tabChanged();

    QTabWidget *tabs_ = nullptr;
    std::unique_ptr<StatusLists> lists_;
    HeaderSortClass sortQuotes_;
    HeaderSortClass sortItems_;
    HeaderSortClass sortCosts_;
};

} // namespace travo
