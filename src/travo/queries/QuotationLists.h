#pragma once
// The lists both quotation queries start from: the quotations of the
// sign-on's company and warehouse (order 1 by supplier, CTZLLAVE4, with the
// supplier locator; order 2 by number, CTZLLAVE, with the number locator),
// each with its supplier's name (PRO:RAZONSOCIAL) and its state in words
// (LOC:STATUS); the items and the cost lines of the selected quotation.
// Each query adds its own columns, row rules and further lists.

#include "host/session/Session.h"
#include "platform/ui/Browse.h"

#include <initializer_list>
#include <memory>
#include <string>

class QLineEdit;
class QTableView;

namespace travo {

class QuotationLists {
public:
    struct Views {
        QTableView *quotations = nullptr;
        QTableView *items = nullptr;
        QTableView *costs = nullptr;
        QLineEdit *supplier = nullptr;   // locator of order 1
        QLineEdit *number = nullptr;     // locator of order 2
    };
    QuotationLists(host::Session &session, const Views &views);
    ~QuotationLists();

    ui::Browse &quotations() { return *quotes_; }
    ui::Browse &items() { return *items_; }
    ui::Browse &costs() { return *costs_; }

    // LOC:STATUS of the quotation being listed.
    const std::string &stateText() const { return LOC_STATUS_; }

    // The sign-on's company and warehouse into CTZ, the order chosen, then
    // the lists open, those that follow others first: the cost lines,
    // `followers` (the caller's lists that follow these), the items, the
    // quotations.
    void open(int order, std::initializer_list<ui::Browse *> followers = {});

private:
    host::Session &s_;
    std::unique_ptr<ui::Browse> quotes_, items_, costs_;
    std::string LOC_STATUS_;
};

} // namespace travo
