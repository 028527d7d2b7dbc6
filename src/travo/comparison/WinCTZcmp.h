#pragma once
// WinCTZcmp: the comparison of offers on screen. Opened with a quotation
// in the CTZ buffer (the award browse's "Comparar") it compares the
// quotations of its requisitions: the range stays empty, a line beside it
// names the quotation, and "Comparar" with the range empty compares that
// requisition again. Otherwise the quotations of the range "Desde"/"Hasta"
// or, with "Utiliza Criterios ?", of the criteria (winclaCTZ), on
// "Comparar".
//
// The articles stay on the left while the quotations scroll sideways
// (two views over one ComparisonModel, one selection). By keyboard: the
// arrows move from offer to offer, Space chooses the offer for its article
// (again: unchooses), "Elegir lo mejor" (Alt+E) chooses the best of every
// article, Enter awards the choice after asking (ComparisonAward), tells
// what changed and reads the comparison again; Esc closes. "Excel" and
// "PDF" write the comparison with its choice (ComparisonExport) to a file
// the user names, asking before replacing one.

#include "travo/comparison/Comparison.h"
#include "travo/frame/Procedure.h"

#include "platform/text/CString.h"

#include <memory>
#include <optional>

class QTableView;

namespace travo {

class ComparisonModel;

class WinCTZcmp : public Procedure {
public:
    WinCTZcmp(host::Session &s, Module &m);
    ~WinCTZcmp() override;

    ui::Level TakeAccepted(const ui::Event &e) override;

    // The buttons' texts, '&' before the Alt letter; travo-batch's rights
    // messages name the buttons by these texts.
    static constexpr const char *kCompareText = "&Comparar", *kBestText = "&Elegir lo mejor",
                                *kAwardText = "&Adjudicar", *kExcelText = "E&xcel", *kPdfText = "&PDF";

    struct Locals {
        text::CString<17> DESDE, HASTA;
        uint8_t CRITERIOS = 0;   // "Utiliza Criterios ?"
    };
    Locals LOC;

    const ComparisonTable *table() const { return table_ ? &*table_ : nullptr; }
    const ComparisonChoice *choice() const { return choice_.get(); }
    ComparisonModel *model() const { return model_.get(); }
    // The quotations' view (the focus, the arrows) and the frozen article columns.
    QTableView *offers() const { return offers_; }
    QTableView *articles() const { return articles_; }
    // Chooses the offer at a table row and quotation column (0-based), or
    // unchooses it when it is the row's choice, as Space does.
    void chooseCell(int row, int column);

protected:
    void buildWindow() override;
    bool prepare() override;
    void ready() override;
    std::vector<std::string> securedControls() const override
    {
        return {"?LOC:DESDE", "?LOC:HASTA", "?LOC:CRITERIOS", "?Button1", "?Button2",
                "?Button3",   "?Button4",   "?Button5",       "?Close"};
    }

private:
    void compare(const ComparisonSelection &selection);
    void showTable();
    void criteriaChanged();
    void award();
    void exportTo(bool pdf);
    void chooseCurrent();
    void tell(const QString &line);

    QTableView *offers_ = nullptr;
    QTableView *articles_ = nullptr;
    std::unique_ptr<ComparisonModel> model_;
    std::optional<ComparisonSelection> selection_;
    std::optional<ComparisonTable> table_;
    std::unique_ptr<ComparisonChoice> choice_;
};

} // namespace travo
