#pragma once
// FrmTasa "Tasa de Cambio": one rate of TRAVO_TASA under the request it
// was opened with. Insert: currency (an MND code other than the company's,
// BRWMND offered with F4 or when the code is not there), from-date and
// rate, each refused at its field with the reason (RateEntry); a currency
// and date that already have a rate are refused at OK. Change: only the
// rate (the currency and date are the rate's key; another date is another
// rate). Delete: asked first, without showing the form. View, or opened
// without a rate: shown, nothing stored. OK stores through the form
// request in one transaction; a request without its right is refused with
// the security library's message.

#include "travo/frame/FormRights.h"
#include "travo/frame/Procedure.h"

#include "host/dictionary/Records.h"

#include "platform/ui/FormRequest.h"

#include <memory>

class QStatusBar;

namespace travo {

class FrmTasa : public Procedure {
public:
    FrmTasa(host::Session &s, Module &m);
    ~FrmTasa() override;

    ui::Level TakeAccepted(const ui::Event &e) override;
    ui::Level Kill() override;

    bool viewOnly() const { return openingRequest() == ui::Request::View || withoutRow_; }
    QString statusText() const;

protected:
    void buildWindow() override;
    bool prepare() override;
    void windowOpened() override;
    void ready() override;
    std::vector<std::string> securedControls() const override
    {
        return {"?TRAVO_TASA:MONEDA", "?CallLookup", "?TRAVO_TASA:DESDE", "?TRAVO_TASA:TASA", "?OK", "?Cancel"};
    }

private:
    // Each false tells why and leaves the focus on the field.
    bool currencyAccepted(bool offerLookup);
    bool dateAccepted();
    bool rateAccepted();
    void lookupCurrency();
    void describeCurrency();
    void complete();
    bool save();
    void refuse(const std::string &message, const char *field = nullptr);

    std::unique_ptr<ui::FormRequest> request_;
    host::TRAVO_TASARecord asRead_;   // the rate as the form read it (change, delete)
    QStatusBar *statusBar_ = nullptr;
    bool withoutRow_ = false;
    FormRights rights_;
};

} // namespace travo
