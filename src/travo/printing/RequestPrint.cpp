#include "travo/printing/RequestPrint.h"

#include "platform/report/PdfOutput.h"
#include "platform/report/Report.h"
#include "travo/evaluation/ReportOutput.h"
#include "travo/frame/Module.h"
#include "travo/printing/RequestLayout.h"

namespace travo {

RequestPrint::RequestPrint(host::Session &session, Module &module) : s_(session), m_(module) {}

RequestPrintResult RequestPrint::run()
{
    RequestPrintResult result;
    s_.GLO.QTX.clear();
    // As the frame leaves it for a procedure: a cancel of an earlier device
    // dialog (request 2) does not cancel this one.
    s_.GlobalRequest = 0;
    ReportOutput out(s_, m_, ReportOutput::request());
    if (progress_)
        out.setProgress(progress_);
    if (!out.start())
        return result;
    result.started = true;
    if (started_)
        started_(out.progressCancel());
    report::Report r(printing::requestLayout(s_.GLO.SALTORPMTO != 0));
    if (!out.open(r))
        return result;
    // The export columns are left empty; one empty data row per pass.
    out.setExportColumns({});

    RequestReport request(s_, m_.seams(), m_.TIPIMPR == 1);
    request.setExportSink([&out](const std::string &line) { out.writeLine(line); });
    request.setProgress([&out](long done, long total) { return out.progress().step(done, total); });
    request.setPassEnd([&out] { out.addExportRow({}); });
    result.request = request.run([&r](const std::string &band, const report::Values &values) {
        if (band == "item")
            r.print(band, values);
        else
            r.printBand(band, values);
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
    if (!r.end()) {
        s_.GLO.QTX.clear();
        out.finish(r, false);
        m_.seams().message(r.error(), "Atencion", ui::Icon::Exclamation);
        return result;
    }
    result.pages = r.pageCount();
    if (!alsoPdf_.empty() && result.pages > 0) {
        const report::Layout &l = r.layout();
        std::string error;
        if (report::PdfOutput::write(r.pageFiles(), {l.pageWidth(), l.pageHeight()}, alsoPdf_, &error, nullptr,
                                     "travo:rptCTZ"))
            result.pdfFile = alsoPdf_;
        else
            m_.seams().message(error, "Atencion", ui::Icon::Exclamation);
    }
    out.finish(r, true);
    if (out.progress().cancelled()) {
        // Cancelled while the output was written: no output, nothing marked.
        s_.GLO.QTX.clear();
        result.request.outcome = Outcome::Cancelled;
        return result;
    }
    if (!out.pdfFile().empty())
        result.pdfFile = out.pdfFile();
    return result;
}

} // namespace travo
