#pragma once
// RequestPrint: one run of the "Solicitud de Cotizaciones" as rptCTZ runs
// it, for the window and the batch tool alike: the report run (ReportRun:
// device, output), the quotations of RequestReport printed onto the report
// engine, the text export lines and the preview's export data, and the
// output written at the end. GLO:QTX holds afterwards the keys of the
// printed quotations whose status was blank or "1"; a cancelled or failed
// run leaves it empty, so nothing is marked.

#include "travo/reporting/ReportProfile.h"
#include "travo/reporting/ReportRun.h"
#include "travo/printing/RequestReport.h"

namespace travo {

struct RequestPrintResult : ReportRunResult {
    RequestResult request;
};

class RequestPrint : public ReportRun {
public:
    RequestPrint(host::Session &session, Module &module);

    // The report's output: its name, export title, page list and print job.
    static ReportProfile profile();

    RequestPrintResult run();
};

} // namespace travo
