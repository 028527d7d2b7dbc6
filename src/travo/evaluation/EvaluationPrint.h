#pragma once
// EvaluationPrint: one run of the "Evaluación de Cotizaciones" as RptCTZev
// runs it, for the window and the batch tool alike: GLO:STATUS put back
// from the launcher's copy, the report run (ReportRun: device, output),
// both passes of EvaluationReport printed onto the report engine, the text
// export lines and the preview's export data, the status updates, and the
// output written at the end.

#include "travo/evaluation/EvaluationReport.h"
#include "travo/reporting/ReportProfile.h"
#include "travo/reporting/ReportRun.h"

#include <string>
#include <vector>

namespace travo {

struct EvaluationPrintResult : ReportRunResult {
    EvaluationResult evaluation;
    // What the preview's "Exportacion" hands on: the column headings and
    // the number of rows the report output holds.
    std::vector<std::string> exportColumns;
    long exportRows = 0;
};

class EvaluationPrint : public ReportRun {
public:
    EvaluationPrint(host::Session &session, Module &module);

    // The report's output: its name, export title, page list and print job.
    static ReportProfile profile();

    EvaluationPrintResult run();
};

} // namespace travo
