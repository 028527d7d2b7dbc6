#pragma once
// EvaluationPrint: one run of the "Evaluación de Cotizaciones" as RptCTZev
// runs it, for the window and the batch tool alike: GLO:STATUS put back
// from the launcher's copy, the device choice and report output
// (ReportOutput), both passes of EvaluationReport printed onto the report
// engine, the text export lines and the preview's export data, the status
// updates, and the output written at the end.

#include "host/session/Session.h"
#include "platform/report/Progress.h"
#include "travo/evaluation/EvaluationReport.h"

#include <functional>
#include <string>
#include <vector>

class QPushButton;

namespace travo {

class Module;

struct EvaluationPrintResult {
    EvaluationResult evaluation;
    bool started = false;        // the device was chosen
    int pages = 0;
    std::string pdfFile;         // written besides the chosen output, when asked
    // What the preview's "Exportacion" hands on: the column headings and
    // the number of rows the report output holds.
    std::vector<std::string> exportColumns;
    long exportRows = 0;
};

class EvaluationPrint {
public:
    EvaluationPrint(host::Session &session, Module &module);

    // A PDF of the pages besides the chosen output (the batch tool's
    // --pdf with --export).
    void alsoPdf(std::string path) { alsoPdf_ = std::move(path); }
    // The run's progress and cancel (the progress window unless set; not owned).
    void setProgress(report::Progress *progress) { progress_ = progress; }

    // Called once the device is chosen and the progress window exists, with
    // its cancel button (null without a screen): the report's control rights.
    void onStarted(std::function<void(QPushButton *cancel)> hook) { started_ = std::move(hook); }

    EvaluationPrintResult run();

private:
    host::Session &s_;
    Module &m_;
    std::string alsoPdf_;
    report::Progress *progress_ = nullptr;
    std::function<void(QPushButton *)> started_;
};

} // namespace travo
