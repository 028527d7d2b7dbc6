#pragma once
// WinRptCTZev "Evaluación de Cotizaciones": a range of quotation numbers or
// the classification criteria, then "Aceptar" builds the filter, runs the
// comparison report RptCTZev and closes.

#include "travo/frame/Procedure.h"

namespace travo {

class WinRptCTZev : public Procedure {
public:
    WinRptCTZev(host::Session &s, Module &m);

    ui::Level TakeAccepted(const ui::Event &e) override;

    struct Locals {
        uint8_t CRITERIOS = 0;   // "Utiliza Criterios ?"
    };
    Locals LOC;

protected:
    bool prepare() override;
    void buildWindow() override;
    void ready() override;
    std::vector<std::string> securedControls() const override
    {
        return {"?CallLookup:3", "?CallLookup:2", "?glo:nro_h", "?Close", "?Button4", "?glo:Nro_d"};
    }

private:
    // Range group shown while criteria are not used; GLO:STATUS "2" then, "All1" otherwise.
    void showChoice();
    void criteriaChanged();
    // The quotation lookup SlcCTZst; true when a quotation was chosen.
    bool lookupQuotation();
    void rangeEntered(text::CString<17> &bound, const char *entry);
    void rangeButton(text::CString<17> &bound, const char *entry, bool copyToHasta);
    void accept();
};

} // namespace travo
