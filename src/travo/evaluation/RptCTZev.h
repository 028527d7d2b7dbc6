#pragma once
// RptCTZev "Evaluación de Cotizaciones": the comparison report the
// launcher WinRptCTZev runs once it has set the filter, the order and the
// status selector. It has no window of its own beyond the device dialog,
// the progress window and the preview (EvaluationPrint).

#include "travo/evaluation/EvaluationPrint.h"
#include "travo/frame/Procedure.h"

#include <optional>

namespace travo {

class RptCTZev : public Procedure {
public:
    RptCTZev(host::Session &s, Module &m);

    const std::optional<EvaluationPrintResult> &result() const { return result_; }

protected:
    bool prepare() override;
    bool helpKeysOnly() const override { return true; }

private:
    std::optional<EvaluationPrintResult> result_;
};

} // namespace travo
