#pragma once
// RequestPrint: one run of the "Solicitud de Cotizaciones" as rptCTZ runs
// it, for the window and the batch tool alike: the device choice and the
// report output (ReportOutput), the quotations of RequestReport printed
// onto the report engine, the text export lines and the preview's export
// data, and the output written at the end. GLO:QTX holds afterwards the
// keys of the printed quotations whose status was blank or "1"; a
// cancelled or failed run leaves it empty, so nothing is marked.

#include "host/session/Session.h"
#include "platform/report/Progress.h"
#include "travo/printing/RequestReport.h"

#include <functional>
#include <string>

class QPushButton;

namespace travo {

class Module;

struct RequestPrintResult {
    RequestResult request;
    bool started = false;        // the device was chosen
    int pages = 0;
    std::string pdfFile;
};

class RequestPrint {
public:
    RequestPrint(host::Session &session, Module &module);

    // A PDF of the pages besides the chosen output (--pdf with --export).
    void alsoPdf(std::string path) { alsoPdf_ = std::move(path); }
    void setProgress(report::Progress *progress) { progress_ = progress; }
    // Called once the device is chosen, with the progress window's cancel
    // button (null without a screen): the report's control rights.
    void onStarted(std::function<void(QPushButton *cancel)> hook) { started_ = std::move(hook); }

    RequestPrintResult run();

private:
    host::Session &s_;
    Module &m_;
    std::string alsoPdf_;
    report::Progress *progress_ = nullptr;
    std::function<void(QPushButton *)> started_;
};

} // namespace travo
