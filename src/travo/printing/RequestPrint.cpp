#include "travo/printing/RequestPrint.h"

#include "platform/report/Report.h"
#include "travo/reporting/ReportOutput.h"
#include "travo/frame/Exports.h"
#include "travo/frame/Module.h"
#include "travo/printing/RequestLayout.h"

#include <cctype>
#include <memory>
#include <set>

namespace travo {

ReportProfile RequestPrint::profile()
{
    return {exportOf("rptCTZ").security, "Report the VSV",
            "#REPORT,AT(271,927,7917,8885),PAPER(PAPER:USER,8500,11000)#DETAIL,AT(,,,188)",
            "Solicitud de Cotización"};
}

RequestPrint::RequestPrint(host::Session &session, Module &module) : ReportRun(session, module) {}

void RequestPrint::mailRequests(host::output::MailSettings settings, bool always)
{
    mailSettings_ = std::move(settings);
    alwaysMail_ = always;
}

RequestPrintResult RequestPrint::run()
{
    RequestPrintResult result;
    s_.GLO.QTX.clear();
    // As the frame leaves it for a procedure: a cancel of an earlier device
    // dialog (request 2) does not cancel this one.
    s_.GlobalRequest = 0;
    ReportOutput out(s_, m_, profile());
    report::Report r(printing::requestLayout(s_.GLO.SALTORPMTO != 0));
    if (!open(out, r, result)) {
        if (result.outputFailed)
            result.request.outcome = RequestResult::Outcome::NotOutput;
        return result;
    }
    // The export columns are left empty; one empty data row per pass.
    out.setExportColumns({});

    // Each request to its own supplier: drawn again on a report of its own
    // as it is printed, mailed once the output is complete.
    std::string device = out.destination();
    for (char &c : device)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    const bool mailing = alwaysMail_ || device == "EMAIL";
    std::unique_ptr<RequestMail> mail;
    if (mailing) {
        mail = std::make_unique<RequestMail>(s_, m_.seams(),
                                             mailSettings_ ? *mailSettings_ : host::output::MailSettings::read(&m_.ini()));
        mail->start(r.layout(), r.globals());
        if (device == "EMAIL")
            out.setMailer([&] { result.mail = mail->send(); });
    }

    RequestReport request(s_, m_.seams(), m_.TIPIMPR == 1);
    request.setExportSink([&out](const std::string &line) { out.writeLine(line); });
    request.setProgress([&out](long done, long total) { return out.progress().step(done, total); });
    request.setPassEnd([&out] { out.addExportRow({}); });
    result.request = request.run([&r, &out, &mail](const std::string &band, const report::Values &values) {
        if (mail)
            mail->band(band, values);
        if (band == "item") {
            out.noteQuotation(values.text("CTZ:NRO_CTZ"));
            r.print(band, values);
        } else {
            r.printBand(band, values);
        }
    });

    using Outcome = RequestResult::Outcome;
    if (result.request.outcome != Outcome::Printed) {
        s_.GLO.QTX.clear();
        if (result.request.outcome == Outcome::Cancelled || result.request.outcome == Outcome::Failed)
            out.finish(r, false);
        else
            r.cancel();   // nothing printed; the text export file stays as created
        return result;
    }
    if (!complete(out, r, result)) {
        // No output, or not all of it (a file not written, the printer
        // queue did not take the job): nothing is marked.
        s_.GLO.QTX.clear();
        result.request.outcome = out.progress().cancelled() ? Outcome::Cancelled : Outcome::NotOutput;
        return result;
    }
    if (mail && !result.mail)
        result.mail = mail->send();
    if (result.mail) {
        // Marked only what went to its supplier (or waits in the outbox).
        const std::set<std::string> handed = result.mail->handed();
        std::erase_if(s_.GLO.QTX, [&](const host::QTXRow &row) { return handed.count(row.CNSCTZ.clipped()) == 0; });
    }
    return result;
}

} // namespace travo
