#pragma once
// BrwCTZadj "Adjudicación de Cotizaciones": the evaluated and awarded
// quotations of the sign-on's company and warehouse, with the items and
// cost lines of the selected one; opens WinCTZadj for the whole quotation
// or the selected item, or the comparison (WinCTZcmp, "Comparar") of the
// selected quotation's requisitions, and reloads the lists afterwards.

#include "travo/frame/HeaderSortClass.h"
#include "travo/frame/Procedure.h"

#include "platform/ui/Browse.h"

#include <memory>

class QTableView;
class QTabWidget;

namespace ui { class StatusBar; }

namespace travo {

class BrwCTZadj : public Procedure {
public:
    BrwCTZadj(host::Session &s, Module &m);
    ~BrwCTZadj() override;

    ui::Level TakeAccepted(const ui::Event &e) override;

    ui::Browse *quotations() { return quotes_.get(); }
    ui::Browse *items() { return items_.get(); }
    ui::Browse *costs() { return costs_.get(); }
    // What the status bar shows: after an award, what it changed.
    QString statusText() const;
    // The line an award leaves: the items awarded or withdrawn and the
    // quotation's status before and after ("4 items adjudicados, estado 3 -> 4").
    static std::string awardLine(const std::string &nro, int awardedBefore, int awardedAfter,
                                 const std::string &statusBefore, const std::string &statusAfter);
    HeaderSortClass &quotationSort() { return sortQuotes_; }
    HeaderSortClass &itemSort() { return sortItems_; }
    HeaderSortClass &costSort() { return sortCosts_; }

    // The quotation filter (AwardChange::quotationListed).
    ui::RecordAction validateQuotation();
    // Where the quotation filter runs, chosen before open(): in the list's
    // query (quotationFilterSql, the default) or row by row through
    // validateQuotation, one items statement per quotation read. Both list
    // the same quotations.
    void setFilterInQuery(bool inQuery) { filterInQuery_ = inQuery; }
    static std::string quotationFilterSql(const host::Records &rec, db::Engine engine);

protected:
    void buildWindow() override;
    bool prepare() override;
    void ready() override;
    void closeTables() override;
    std::vector<std::string> securedControls() const override
    {
        return {"?CTZ:NRO_CTZ", "?Select", "?CTZ:IDTERCERO", "?Button5", "?Button4", "?Button6", "?Close"};
    }

private:
    // The quotation's status and its items awarded, as stored.
    std::pair<std::string, int> storedAward(const std::string &cnsctz);
    ui::StatusBar *status_ = nullptr;
    void setUpLists();
    void tabChanged();
    void award(bool global);
    void compare();
    void readFailed(const ui::Browse &list);
    // After the user ended the application at a stop message.
    void endWork();

    QTabWidget *tabs_ = nullptr;
    QTableView *quoteList_ = nullptr;
    QTableView *itemList_ = nullptr;
    QTableView *costList_ = nullptr;
    std::unique_ptr<ui::Browse> quotes_;
    std::unique_ptr<ui::Browse> items_;
    std::unique_ptr<ui::Browse> costs_;
    HeaderSortClass sortQuotes_;
    HeaderSortClass sortItems_;
    HeaderSortClass sortCosts_;
    bool filterInQuery_ = true;
};

} // namespace travo
