#pragma once
// SlcCTZst "Cotizaciones": the quotations of the sign-on's company and
// warehouse that the status selection GLO:STATUS admits, with their state
// in words, and the items and cost lines of the selected one. Read-only;
// opened with the select request it is a lookup: "&Seleccionar" leaves the
// chosen quotation in the CTZ buffer with the response completed.

#include "travo/queries/QuotationQuery.h"
#include "travo/queries/StatusLists.h"

#include <memory>

namespace travo {

class SlcCTZst : public QuotationQuery {
public:
    SlcCTZst(host::Session &s, Module &m);
    ~SlcCTZst() override;

    StatusLists &lists() { return *lists_; }
    // The selection listed: the caller's GLO:STATUS when it opened the
    // window with a request (a lookup), every quotation ("All") when the
    // host opened it from its menu or home window.
    const StatusSelection &selection() const { return selection_; }
    // The selection in words, as the status bar shows it.
    static QString selectionText(const StatusSelection &s);
    ui::Browse &quotations() override { return lists_->quotations(); }
    ui::Browse &items() override { return lists_->items(); }
    ui::Browse &costs() override { return lists_->costs(); }

protected:
    void buildWindow() override;
    void openLists(int order) override { lists_->open(order); }
    QString listLine() const override { return selectionText(selection_); }

private:
    StatusSelection selection_{""};
    std::unique_ptr<StatusLists> lists_;
};

} // namespace travo
