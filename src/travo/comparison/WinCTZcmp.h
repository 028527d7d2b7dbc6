#pragma once
// WinCTZcmp: the comparison of offers on screen. Opened with a quotation
// in the CTZ buffer (the award browse's selected one) it compares the
// quotations of its requisitions; otherwise the quotations of the range
// "Desde"/"Hasta" ("Comparar"). A click on an offer chooses it for its
// article, "Mejor Oferta" chooses the best of every article, "Adjudicar"
// awards the choice after asking (ComparisonAward) and tells what changed.

#include "travo/comparison/Comparison.h"
#include "travo/frame/Procedure.h"

#include "platform/text/CString.h"

#include <memory>
#include <optional>

class QTableWidget;

namespace travo {

class WinCTZcmp : public Procedure {
public:
    WinCTZcmp(host::Session &s, Module &m);
    ~WinCTZcmp() override;

    ui::Level TakeAccepted(const ui::Event &e) override;

    struct Locals {
        text::CString<17> DESDE, HASTA;
    };
    Locals LOC;

    const ComparisonTable *table() const { return table_ ? &*table_ : nullptr; }
    const ComparisonChoice *choice() const { return choice_.get(); }
    // Chooses the offer at a table row and supplier column (0-based), as a click does.
    void chooseCell(int row, int column);

protected:
    void buildWindow() override;
    bool prepare() override;
    std::vector<std::string> securedControls() const override
    {
        return {"?LOC:DESDE", "?LOC:HASTA", "?Button1", "?Button2", "?Button3", "?Close"};
    }

private:
    void compare(const ComparisonSelection &selection);
    void fill();
    void award();

    QTableWidget *list_ = nullptr;
    std::optional<ComparisonTable> table_;
    std::unique_ptr<ComparisonChoice> choice_;
};

} // namespace travo
