/*
 * Wraps the steps of a ReportOutput for a report run and records their outcome in a
 * ReportRunResult. open() comes first, then write() and publish(), or complete() for both.
 */
#include "travo/reporting/ReportRun.h"

#include "travo/reporting/ReportOutput.h"
#include "travo/frame/Module.h"

namespace travo {

ReportRun::ReportRun(host::Session &session, Module &module) : s_(session), m_(module) {}

bool ReportRun::open(ReportOutput &out, report::Report &report, ReportRunResult &result)
{
    // Has to precede start(), which opens the progress window only when no other progress is set.
    if (progress_)
        out.setProgress(progress_);
    if (!alsoPdf_.empty())
        out.alsoPdf(alsoPdf_);
    if (!out.start()) {
        result.outputFailed = out.failed();
        return false;
    }
    result.started = true;
    if (started_)
        started_(out.progressCancel());
    return out.open(report);
}

bool ReportRun::write(ReportOutput &out, report::Report &report, ReportRunResult &result)
{
    // Ended here so that the page count is final before the output is written.
    if (!report.end()) {
        out.finish(report, false);
        m_.seams().message(report.error(), "Atencion", ui::Icon::Exclamation);
        result.outputFailed = true;
        return false;
    }
    result.pages = report.pageCount();
    if (!out.write(report)) {
        // A cancel is not reported as a failure.
        result.outputFailed = !out.progress().cancelled();
        return false;
    }
    result.printJob = out.printJob().id;
    return true;
}

bool ReportRun::publish(ReportOutput &out, report::Report &report, ReportRunResult &result)
{
    if (!out.publish(report)) {
        result.outputFailed = true;
        return false;
    }
    // Read only now, as the path stays empty until the PDF is named.
    result.pdfFile = out.writtenPdf();
    return true;
}

bool ReportRun::complete(ReportOutput &out, report::Report &report, ReportRunResult &result)
{
    return write(out, report, result) && publish(out, report, result);
}

} // namespace travo
