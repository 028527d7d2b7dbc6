#pragma once
// FrmCTZrpt "Respuestas a Cotizaciones": the header of a supplier's answer
// to the quotation in the CTZ buffer (response, validity and closing dates
// with their calendars, via, buyer, payment form, discount, late-payment
// rate, notes), and on a second tab its cost lines through FrmCTZC. An
// empty response date is proposed as today. Only a change (or a view) of
// an existing quotation: insert and delete requests are refused.

#include "travo/responses/FieldSecurity.h"
#include "travo/responses/ResponseForm.h"

#include "platform/ui/Browse.h"

#include <memory>

class QTableView;

namespace travo {

class CostActions;

class FrmCTZrpt : public ResponseForm {
public:
    FrmCTZrpt(host::Session &s, Module &m);
    ~FrmCTZrpt() override;

    ui::Level TakeAccepted(const ui::Event &e) override;
    ui::Level Kill() override;

    ui::Browse *costs() { return costs_.get(); }
    CostActions *costActions() { return actions_; }

protected:
    void buildWindow() override;
    bool prepare() override;
    void windowOpened() override;
    void ready() override;
    std::vector<std::string> securedControls() const override
    {
        return {"?CTZ:F_RESPUESTA", "?Button9",      "?CTZ:F_VALIDEZ",  "?Button10",  "?CTZ:F_CIERRE",
                "?Button11",        "?CTZ:VIA",      "?CallLookup:2",   "?CTZ:COMPRADOR", "?CallLookup:3",
                "?CTZ:FORMAPAGO",   "?CallLookup",   "?CTZ:DIAS_DSCTO", "?CTZ:PORC_DSCTO", "?CTZ:TASA_MORA",
                "?Insert",          "?Change",       "?Delete",         "?OK",        "?Cancel"};
    }
    std::vector<std::string> securedFields() const override { return headerSecuredFields().controls(); }
    std::vector<CodeField> codeFields() override;
    bool valuesAccepted() override;
    bool afterStore() override;

private:
    void setUpCosts(QTableView *list);
    void calendar(int32_t &day);

    std::unique_ptr<ui::Browse> costs_;
    CostActions *actions_ = nullptr;
    text::FString<60> ipfDescription_;   // the listed line's imputation
};

} // namespace travo
