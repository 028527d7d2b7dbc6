#pragma once
// FrmCTZIrpt "Respuesta de Items de Cotizacion": what the supplier offers
// for the item in the CTZI buffer (quantity, unit, price, currency, days,
// packages and weights). The unit and currency are checked against their
// catalogues (BRWUNI, BRWMND offered). The form stores the item only; the
// responses browse moves its award flag afterwards.

#include "travo/responses/FieldSecurity.h"
#include "travo/responses/ResponseForm.h"

namespace travo {

class FrmCTZIrpt : public ResponseForm {
public:
    FrmCTZIrpt(host::Session &s, Module &m);

    // The description shown next to the requested unit: the requested
    // unit's own.
    text::FString<15> UNIDESC;

protected:
    void buildWindow() override;
    void ready() override;
    std::vector<std::string> securedControls() const override
    {
        return {"?CTZI:Q_OFRECIDA", "?CTZI:UND_OFR",  "?CallLookup",     "?CTZI:PCIO_UNT_OFR", "?CTZI:MONEDA_OFR",
                "?CallLookup:2",    "?CTZI:DIAS_ENTR", "?CTZI:N_BULTOS", "?CTZI:KG_BRUTOS",    "?CTZI:KG_NETOS",
                "?OK",              "?Cancel",         "?Help"};
    }
    std::vector<std::string> securedFields() const override { return itemSecuredFields().controls(); }
    std::vector<CodeField> codeFields() override;
    bool afterStore() override;
};

} // namespace travo
