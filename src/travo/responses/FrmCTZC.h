#pragma once
// FrmCTZC "Respuesta a Costos de Cotizacion": one cost line of the
// quotation in the CTZ buffer: its number (primed on insert with the count
// of the quotation's lines plus one), its imputation (checked against the
// company's imputations, SLCIPFCT offered) and its amount.

#include "travo/responses/FieldSecurity.h"
#include "travo/responses/ResponseForm.h"

namespace travo {

class FrmCTZC : public ResponseForm {
public:
    FrmCTZC(host::Session &s, Module &m);

    text::FString<60> DSCIPT;   // LOC:DSCIPT, the imputation's description

protected:
    void buildWindow() override;
    bool prepare() override;
    void prime(file::Record &r) override;
    void beforeInsert() override;
    void ready() override;
    std::vector<std::string> securedControls() const override
    {
        return {"?CTZC:ITEM_CTZC", "?CTZC:IMPUTACION", "?CallLookup", "?CTZC:COSTO", "?OK", "?Cancel", "?Help"};
    }
    std::vector<std::string> securedFields() const override { return costSecuredFields().controls(); }
    std::vector<CodeField> codeFields() override;
    bool valuesAccepted() override;

private:
    void showDescription();
    std::string primed_;   // the number the line was primed with
};

} // namespace travo
