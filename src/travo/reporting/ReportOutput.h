#pragma once
// The output machinery both reports share: the device choice and the
// printer settings that follow, the report opening (logo, font override,
// landscape), the text export file ".syt" of destination "Archivo", the
// page counting, the page copies ".wmf" with their list ".wsy" and the mail
// of destinations "MetaFile"/"Email", the PDF of "Disco", the printer, and
// the preview with its "Exportacion" command; each destination is a class
// of Destinations.h, run here for the device chosen.
//
// A report procedure:
//   ReportOutput out(session, module, EvaluationPrint::profile());
//   if (!out.start()) return;                 // device dialog cancelled
//   report::Report r(layout);
//   out.open(r);                              // logo, font, landscape; r.begin()
//   out.setExportColumns({"Tercero", "Razon Social", ...});
//   for (each record) {
//       if (!out.progress().step(done, total)) break;   // Cancel pressed
//       r.print("offer1", values);
//       out.addExportRow(fields);            // "Exportacion" data, and
//       out.writeLine(joined);               // the .syt line when "Archivo"
//   }
//   out.finish(r, !out.progress().cancelled());
//
// finish() is write() then publish(). A run that stores what its output
// stands for (the evaluation's statuses) stores it between the two:
//   if (!out.write(r)) return;       // every file complete, under temporary names
//   if (!store()) { out.discard(); return; }
//   out.publish(r);                  // the files named, the mail, the preview
//
// A cancelled or failed run writes no output file: no PDF, no page copies,
// no text export (each written under a temporary name meanwhile is
// dropped). A write or close that fails is told with its cause.

#include "host/output/OutputServices.h"
#include "host/session/Session.h"
#include "platform/report/Progress.h"
#include "platform/report/Report.h"
#include "platform/report/Spool.h"
#include "travo/reporting/Destinations.h"
#include "travo/reporting/ReportProfile.h"

class QPushButton;

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace travo {

class Module;

class ReportOutput {
public:
    using Profile = ReportProfile;

    ReportOutput(host::Session &session, Module &module, Profile profile);
    ~ReportOutput();
    ReportOutput(const ReportOutput &) = delete;
    ReportOutput &operator=(const ReportOutput &) = delete;

    // Report start: ZUL.PROCESO, GLO.FECHA/HORA, the device dialog, the
    // printer settings, the text export file, the progress window. False
    // when the dialog was cancelled, or (failed() then, the user told) when
    // the text export file cannot be created: the report ends without output.
    bool start();
    bool failed() const { return failed_; }
    // Report opening, before the first page: the logo in "?LOGO", the font
    // override, landscape; then report.begin(). False when the report
    // could not begin (its page folder).
    bool open(report::Report &report);

    // Destination "Archivo" (case-insensitive).
    bool toTextFile() const;
    // Appends a line (at most 5,000 characters) to the text export file;
    // nothing for other destinations.
    void writeLine(const std::string &line);
    // Fields joined with "|".
    static std::string joinFields(const std::vector<std::string> &fields);

    // The data "Exportacion" hands on: the export columns (headings) and
    // one row per line of the report's text export layout. The rows wait
    // in a spool on disk, not in memory, until the export asks for them.
    // `pictures`, when given, one per heading: a text picture ("@s20") keeps
    // a column of codes as text in the export.
    void setExportColumns(const std::vector<std::string> &headings, const std::vector<std::string> &pictures = {});
    void addExportRow(const std::vector<std::string> &fields);
    const std::vector<host::output::QHLRow> &exportHeaders() const { return qhl_; }
    long exportRowCount() const { return qdat_.size(); }
    // The rows as the export gets them.
    std::vector<host::output::QDATRow> exportRows() const;

    // Progress and cancel of the run: the progress window when the seams
    // open one, otherwise one that never cancels. A test may set its own.
    report::Progress &progress() { return *progress_; }
    void setProgress(report::Progress *progress);
    // The progress window's "?Progress:Cancel" button, for the control
    // rights of the report (null without the window). Valid after start().
    QPushButton *progressCancel() const;

    // A quotation of the run by its number: the print job is named after
    // the report and the lowest and highest numbers noted.
    void noteQuotation(const std::string &number);
    // "Solicitud de Cotización 00000001-00000002" (one number when alone).
    std::string jobName() const;

    // A PDF of the pages besides the chosen output (the batch tool's --pdf
    // with --export), written and named with the others.
    void alsoPdf(std::string path) { alsoPdf_ = std::move(path); }

    // "Email" mails through `mailer` instead of the page list to the
    // company's mail (the requests, each to its own supplier), in its place
    // in publish(): after the files are named, before the preview.
    void setMailer(std::function<void()> mailer) { mailer_ = std::move(mailer); }

    // End of the report: last page, page counting, then write() and
    // publish(). completed = false (cancelled, failed): no output is
    // written. True when the output was written and named.
    bool finish(report::Report &report, bool completed = true);
    // The output complete under temporary names: page copies and their
    // list, the PDFs, the text export; the printer ("Impresora"). False
    // (everything dropped, the cause told unless cancelled) when a write
    // failed or the run was cancelled meanwhile.
    bool write(report::Report &report);
    // After write(): the files take their names, then the mail ("Email")
    // and the preview. False (the cause told) when a file could not be named.
    bool publish(report::Report &report);
    // Drops whatever was written and not yet named.
    void discard();

    // The preview's "Exportacion" command.
    void exportData();
    // Export parameter rows and target as the last exportData() built them.
    const std::vector<std::string> &exportParameters() const { return params_; }
    const std::string &exportTarget() const { return target_; }

    // Results of the run.
    const std::vector<std::string> &pageCopies() const { return copies_.copies(); }
    std::string pageListFile() const;
    std::string textFile() const;
    // The PDF of "Disco" (the base path); writtenPdf() the PDF named by
    // publish() (that one or the one besides), empty before.
    const std::string &pdfFile() const { return pdf_; }
    // The job handed to the printer queue ("Impresora").
    const report::PrintJob &printJob() const { return printer_.job(); }
    const std::string &writtenPdf() const { return alsoPdfFile_.written().empty() ? pdfFile_.written()
                                                                                   : alsoPdfFile_.written(); }
    host::output::OutputServices &host() { return host_; }
    const Profile &profile() const { return profile_; }
    const std::string &destination() const { return destination_; }

private:
    bool is(const char *destination) const;
    bool fail(const std::string &cause);
    void setFileName(const std::string &name);

    host::Session &session_;
    Module &module_;
    Profile profile_;
    host::output::OutputServices host_;
    std::string destination_;
    // The destinations: written by write(), named by publish().
    std::unique_ptr<TextExport> text_;
    PageCopies copies_;
    PdfDocument pdfFile_;
    PdfDocument alsoPdfFile_;
    PrinterQueue printer_;
    std::string alsoPdf_;
    std::function<void()> mailer_;
    bool failed_ = false;
    std::unique_ptr<report::Progress> ownProgress_;
    report::Progress *progress_;
    std::vector<host::output::QHLRow> qhl_;
    report::Spool qdat_;
    std::vector<std::string> params_;
    std::string target_;
    std::string pdf_;
    std::string lowest_, highest_;
    report::PageSize pageSize_;
    bool started_ = false;
};

} // namespace travo
