#pragma once
// BrwCTZrpt "Respuestas a Cotizaciones": the printed quotations of the
// sign-on's company and warehouse that still have items waiting for an
// award, with the open items and the cost lines of the selected one. From
// here the buyer answers the header (FrmCTZrpt), an item (FrmCTZIrpt) and
// the cost lines (FrmCTZC); after a completed header or item answer the
// award-flag and status rules run (ResponseRules) and the lists reload.

#include "travo/frame/HeaderSortClass.h"
#include "travo/frame/Procedure.h"

#include "platform/ui/Browse.h"

#include <memory>
#include <set>

class QTableView;
class QTabWidget;

namespace ui { class StatusBar; }

namespace travo {

class CostActions;

class BrwCTZrpt : public Procedure {
public:
    BrwCTZrpt(host::Session &s, Module &m);
    ~BrwCTZrpt() override;

    ui::Level TakeAccepted(const ui::Event &e) override;

    ui::Browse *quotations() { return quotes_.get(); }
    ui::Browse *items() { return items_.get(); }
    ui::Browse *costs() { return costs_.get(); }
    // What the status bar shows: the focused locator's text, else the last
    // answer's outcome or a locator value not in the list.
    QString statusText() const;
    CostActions *costActions() { return actions_; }
    HeaderSortClass &quotationSort() { return sortQuotes_; }
    HeaderSortClass &itemSort() { return sortItems_; }
    HeaderSortClass &costSort() { return sortCosts_; }

    // The item and cost buttons follow the current quotation: enabled when
    // it has a response date, unless control security disabled them.
    void updateButtons();

protected:
    void buildWindow() override;
    bool prepare() override;
    void windowOpened() override;
    void ready() override;
    void closeTables() override;
    std::vector<std::string> securedControls() const override
    {
        return {"?CTZ:NRO_CTZ", "?CTZ:IDTERCERO", "?Insert", "?Change", "?Delete",
                "?Select",      "?Button5",       "?Close",  "?Button4", "?Importar"};
    }

private:
    void setUpLists();
    void tabChanged();
    void answerHeader();
    void answerItem();
    // The supplier's filled response sheet, chosen in a file dialog and
    // shown by WinCTZimp before it is stored.
    void importSheet();
    void reloadAll();

    QTabWidget *tabs_ = nullptr;
    QTableView *quoteList_ = nullptr;
    QTableView *itemList_ = nullptr;
    QTableView *costList_ = nullptr;
    // The stored item and quotation codes, for the line after an answer.
    std::pair<std::string, std::string> storedCodes(const std::string &cnsctz, const std::string &item);

    ui::StatusBar *status_ = nullptr;
    std::string lastSheetFolder_;   // where the last sheet was chosen
    std::unique_ptr<ui::Browse> quotes_;
    std::unique_ptr<ui::Browse> items_;
    std::unique_ptr<ui::Browse> costs_;
    CostActions *actions_ = nullptr;
    HeaderSortClass sortQuotes_;
    HeaderSortClass sortItems_;
    HeaderSortClass sortCosts_;
    std::set<std::string> securityDisabled_;
    bool following_ = false;
};

} // namespace travo
