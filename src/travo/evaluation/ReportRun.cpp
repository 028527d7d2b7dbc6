/*
 * Brackets a report's printing: open() starts the output and opens the report on it, and
 * complete() ends the report, writes the optional PDF copy and finishes the output. Both fill the
 * same ReportRunResult, so open() comes first.
 */
#include "travo/evaluation/ReportRun.h"

#include "platform/report/PdfOutput.h"
#include "travo/evaluation/ReportOutput.h"
#include "travo/frame/Module.h"

namespace travo {

ReportRun::ReportRun(host::Session &session, Module &module) : s_(session), m_(module) {}

bool ReportRun::open(ReportOutput &out, report::Report &report, ReportRunResult &result)
{
    if (progress_)
        out.setProgress(progress_);
    if (!out.start())
        return false;
    result.started = true;
    // The cancel button is asked for only after start() has succeeded, so a refused start never
    // reaches this callback.
    if (started_)
        started_(out.progressCancel());
    return out.open(report);
}

bool ReportRun::complete(ReportOutput &out, report::Report &report, ReportRunResult &result)
{
    // The output is finished as incomplete before the message is shown, and no page count or file
    // is recorded.
    if (!report.end()) {
        out.finish(report, false);
        m_.seams().message(report.error(), "Atencion", ui::Icon::Exclamation);
        return false;
    }
    result.pages = report.pageCount();
    // A failed copy only shows its message: the output is still finished below and the return
    // value does not depend on the copy.
    if (!alsoPdf_.empty() && result.pages > 0) {
        const report::Layout &l = report.layout();
        std::string error;
        if (report::PdfOutput::write(report.pageFiles(), {l.pageWidth(), l.pageHeight()}, alsoPdf_, &error, nullptr,
                                     out.profile().procedure))
            result.pdfFile = alsoPdf_;
        else
            m_.seams().message(error, "Atencion", ui::Icon::Exclamation);
    }
    const bool complete = out.finish(report, true);
    // A cancel while the output was written leaves no file of its own.
    if (!out.pdfFile().empty() && !out.progress().cancelled())
        result.pdfFile = out.pdfFile();
    result.printJob = out.printJob().id;
    return complete;
}

} // namespace travo
