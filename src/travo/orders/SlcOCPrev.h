#pragma once
// SlcOCPrev "Revision de Ordenes de Compra Generadas": the orders of the
// sign-on's company and warehouse against which nothing was received, in
// four orders (one per tab), with the selected order's items, cost lines,
// the quotation and requisition of the selected item and its receipts.
// "Borrar" runs OrderDeletion on the selected order.

#include "travo/frame/HeaderSortClass.h"
#include "travo/frame/Procedure.h"
#include "travo/orders/OrderDeletion.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>

class QLabel;
class QTabWidget;
class QTableView;

namespace ui {
class Browse;
class StatusBar;
} // namespace ui

namespace travo {

class SlcOCPrev : public Procedure {
public:
    SlcOCPrev(host::Session &s, Module &m);
    ~SlcOCPrev() override;

    ui::Level TakeEvent(const ui::Event &e) override;
    ui::Level TakeAccepted(const ui::Event &e) override;

    // The lists, in the order orders, items, costs, references, receipts.
    enum ListIndex { Orders, Items, Costs, References, Receipts };
    ui::Browse &list(ListIndex i) { return *browses_[i]; }
    HeaderSortClass &sorter(ListIndex i) { return sorters_[i]; }
    // The outcome of the last "Borrar", if any.
    const std::optional<OrderDeletionResult> &lastDeletion() const { return lastDeletion_; }
    // What the status bar shows.
    QString statusText() const;
    // The line a deletion leaves in the status bar.
    static std::string deletionLine(const OrderDeletionResult &r);

protected:
    void buildWindow() override;
    void windowOpened() override;
    std::vector<std::string> securedControls() const override
    {
        return {"?Select:2", "?Close", "?Help", "?OCP:NRO_OC", "?Button4", "?OCP:IDTERCERO", "?OCP:COMPRADOR",
                "?OCP:FORMAPAGO"};
    }
    void ready() override;

private:
    void setUpOrders(QTableView *view);
    void setUpItems(QTableView *view);
    void setUpCosts(QTableView *view);
    void setUpReferences(QTableView *view);
    void setUpReceipts(QTableView *view);
    void orderMoved();
    void itemMoved();
    void updateDeleteButton();
    void deleteOrder();

    std::array<std::unique_ptr<ui::Browse>, 5> browses_;
    std::array<HeaderSortClass, 5> sorters_;
    QTabWidget *orderTabs_ = nullptr;
    QLabel *supplierName_ = nullptr;
    QLabel *itemDescription_ = nullptr;
    ui::StatusBar *status_ = nullptr;
    bool deleteSecured_ = false;   // disabled or hidden by the control security
    bool ready_ = false;
    std::optional<OrderDeletionResult> lastDeletion_;
};

} // namespace travo
