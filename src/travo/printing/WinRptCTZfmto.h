#pragma once
// WinRptCTZfmto "Impresión de Cotizaciones": reprint or first printing,
// the external format (a template of the host's catalogue), the criteria
// and the page per quotation; "Aceptar" prints through the module's report
// rptCTZ or the format library (RequestLauncher) and marks what was
// printed. The window stays open for further prints until "Salir".

#include "travo/frame/Procedure.h"
#include "travo/printing/RequestLauncher.h"

namespace travo {

class WinRptCTZfmto : public Procedure {
public:
    WinRptCTZfmto(host::Session &s, Module &m);

    ui::Level TakeAccepted(const ui::Event &e) override;

    struct Locals {
        uint8_t RPRFORMATO = 0;          // "Imprime con Formato ?"
        text::CString<9> FORMATO;        // the format code
        uint8_t CRITERIOS = 0;           // "Utiliza Criterios ?"
    };
    Locals LOC;
    // The last "Aceptar", for tests.
    const LaunchResult &lastLaunch() const { return last_; }

protected:
    bool prepare() override;
    void buildWindow() override;
    void ready() override;
    std::vector<std::string> securedControls() const override
    {
        return {"?loc:formato", "?CallLookup", "?Close", "?Button4"};
    }

private:
    void formatCheck();
    void printMode();
    bool lookupTemplate();
    void formatEntered();
    void formatButton();
    void criteriaChanged();
    void accept();

    text::CString<9> defaultFormat_;
    LaunchResult last_;
};

} // namespace travo
