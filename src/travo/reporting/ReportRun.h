#pragma once
// ReportRun: what a run of either report (EvaluationPrint, RequestPrint)
// does around its own work, for the window and the batch tool alike: the
// report output (ReportOutput) with the run's progress, the device choice,
// the started hook with the progress window's cancel button, the report's
// opening; at the end the last page, the PDF asked for besides the chosen
// output, and the output itself.
//
//   class EvaluationPrint : public ReportRun { ... };
//   ReportOutput out(s_, m_, profile());
//   report::Report r(layout);
//   if (!open(out, r, result)) return result;      // cancelled or failed
//   ... the report's bands ...
//   complete(out, r, result);                      // pages, PDF, output

#include "host/session/Session.h"
#include "platform/report/Progress.h"
#include "platform/report/Report.h"

#include <functional>
#include <string>

class QPushButton;

namespace travo {

class Module;
class ReportOutput;

struct ReportRunResult {
    bool started = false;        // the device was chosen
    bool outputFailed = false;   // an output file could not be written: none was kept
    int pages = 0;
    std::string pdfFile;         // the PDF written (chosen output or besides it)
    int printJob = 0;            // the job the printer queue took ("Impresora")
};

class ReportRun {
public:
    // A PDF of the pages besides the chosen output (the batch tool's
    // --pdf with --export).
    void alsoPdf(std::string path) { alsoPdf_ = std::move(path); }
    // The run's progress and cancel (the progress window unless set; not owned).
    void setProgress(report::Progress *progress) { progress_ = progress; }
    // Called once the device is chosen and the progress window exists, with
    // its cancel button (null without the window): the report's control rights.
    void onStarted(std::function<void(QPushButton *cancel)> hook) { started_ = std::move(hook); }

protected:
    ReportRun(host::Session &session, Module &module);
    ~ReportRun() = default;

    // The device choice and the report's opening. False when the run ends
    // here without output: the dialog was cancelled (result.started stays
    // false) or the report could not begin.
    bool open(ReportOutput &out, report::Report &report, ReportRunResult &result);
    // The last page, the output written whole (ReportOutput::write), then
    // named (publish). False (output dropped, the user told unless the run
    // was cancelled meanwhile) when any of it could not be written or the
    // printer queue did not take the job.
    bool complete(ReportOutput &out, report::Report &report, ReportRunResult &result);
    // complete() in two steps, for a run that stores what its output
    // stands for in between: write() then, once stored, publish().
    bool write(ReportOutput &out, report::Report &report, ReportRunResult &result);
    bool publish(ReportOutput &out, report::Report &report, ReportRunResult &result);

    host::Session &s_;
    Module &m_;

private:
    std::string alsoPdf_;
    report::Progress *progress_ = nullptr;
    std::function<void(QPushButton *)> started_;
};

} // namespace travo
