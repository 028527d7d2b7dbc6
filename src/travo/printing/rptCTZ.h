#pragma once
// rptCTZ "Solicitud de Cotizaciones": the report the launcher WinRptCTZfmto
// runs once it has set GLO:TIPIMPR (and filled GLO:QCL when criteria are
// used). No window of its own beyond the device dialog, the progress
// window and the preview (RequestPrint). GLO:QTX holds afterwards the keys
// of the printed quotations for the launcher to mark.

#include "travo/frame/Procedure.h"
#include "travo/printing/RequestPrint.h"

#include <optional>

namespace travo {

class rptCTZ : public Procedure {
public:
    rptCTZ(host::Session &s, Module &m);

    const std::optional<RequestPrintResult> &result() const { return result_; }

protected:
    bool prepare() override;
    bool helpKeysOnly() const override { return true; }

private:
    std::optional<RequestPrintResult> result_;
};

} // namespace travo
