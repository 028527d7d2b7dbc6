#pragma once
// RequestPrint: one run of the "Solicitud de Cotizaciones" as rptCTZ runs
// it, for the window and the batch tool alike: the report run (ReportRun:
// device, output), the quotations of RequestReport printed onto the report
// engine, the text export lines and the preview's export data, and the
// output written at the end. GLO:QTX holds afterwards the keys of the
// printed quotations whose status was blank or "1"; a cancelled or failed
// run leaves it empty, so nothing is marked.
//
// Mailed (the device "Email", or mailRequests with `always`), each printed
// request goes to its own supplier (RequestMail) once the output is
// complete, and GLO:QTX keeps only the quotations whose message was sent
// or kept in the outbox: a supplier without an address is not marked.

#include "travo/reporting/ReportProfile.h"
#include "travo/reporting/ReportRun.h"
#include "travo/printing/RequestMail.h"
#include "travo/printing/RequestReport.h"

#include <optional>

namespace travo {

struct RequestPrintResult : ReportRunResult {
    RequestResult request;
    std::optional<RequestMailResult> mail;   // when mailed
};

class RequestPrint : public ReportRun {
public:
    RequestPrint(host::Session &session, Module &module);

    // The report's output: its name, export title, page list and print job.
    static ReportProfile profile();

    // The mail settings (by default the host's, from the module's INI);
    // `always`: mailed whatever the device (travo-batch's --email).
    void mailRequests(host::output::MailSettings settings, bool always);

    RequestPrintResult run();

private:
    std::optional<host::output::MailSettings> mailSettings_;
    bool alwaysMail_ = false;
};

} // namespace travo
