#pragma once
// The destinations of a report's output, one class each, as ReportOutput
// runs them for the device chosen:
//
//   TextExport     "Archivo": the text export file, line by line
//   PageCopies     "MetaFile"/"Email": a copy of each usable page and their list
//   PdfDocument    "Disco" (and the batch's --pdf besides): the pages in a PDF
//   PrinterQueue   "Impresora": the pages as one job on a printer queue
//   MailOutput     "Email": the page list handed to the mail
//   Preview        every destination: the pages on screen, with "Exportacion"
//
// The file destinations write their files whole under temporary names
// (write), then name them (publish) or drop them (discard); a failure
// leaves its cause, naming the file, in *error.

#include "host/output/OutputServices.h"
#include "platform/report/OutputFile.h"
#include "platform/report/PageFile.h"
#include "platform/report/PrintOutput.h"
#include "platform/report/Progress.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Ini;
class Seams;
} // namespace ui

namespace travo {

// The files a destination wrote and has not yet named.
class PendingFiles {
public:
    // Opens `path` under its temporary name; null (the cause in *error) when
    // it cannot be created.
    report::OutputFile *open(const std::string &path, std::string *error);
    // `data` written whole and on disk in a file opened by open().
    static bool write(report::OutputFile &file, const QByteArray &data, std::string *error);
    bool publish(std::string *error);
    void discard() { files_.clear(); }

private:
    std::vector<std::unique_ptr<report::OutputFile>> files_;
};

class TextExport {
public:
    // Replaces whatever file of the name there is by a new, empty one
    // (under its temporary name). False (the cause in error()) when it
    // cannot be created.
    bool create(const std::string &path);
    // A line of at most 5,000 characters.
    void writeLine(const std::string &line);
    bool write(std::string *error);
    bool publish(std::string *error);
    void discard() { file_->discard(); }
    const std::string &error() const { return file_->error(); }

private:
    std::unique_ptr<report::OutputFile> file_;
};

class PageCopies {
public:
    // `base` + "001.wmf", ... for each usable page, in order without gaps,
    // then `base` + ".wsy": `layoutLine`, then the copies one a line. No
    // usable page: no file at all. `touch` is told each file as it is
    // read or written.
    bool write(const std::vector<std::string> &pages, const std::string &base, const std::string &layoutLine,
               const std::function<void(const std::string &)> &touch, std::string *error);
    bool publish(std::string *error) { return files_.publish(error); }
    void discard();
    const std::vector<std::string> &copies() const { return copies_; }
    static std::string listFile(const std::string &base) { return base + ".wsy"; }

private:
    PendingFiles files_;
    std::vector<std::string> copies_;
};

class PdfDocument {
public:
    // The PDF at `path` titled `title`; a cancel of `progress` while it is
    // written leaves no file.
    bool write(const std::vector<std::string> &pages, const report::PageSize &size, const std::string &path,
               const std::string &title, report::Progress *progress, std::string *error);
    bool publish(std::string *error);
    void discard();
    // The path written by write(), until discarded; the one named by publish().
    const std::string &pending() const { return pending_; }
    const std::string &written() const { return written_; }

private:
    PendingFiles files_;
    std::string pending_;
    std::string written_;
};

class PrinterQueue {
public:
    // One job named `jobName`, through the seams; false (the cause in
    // *error, empty when the progress was cancelled) unless the queue took it.
    bool print(ui::Seams &seams, const std::vector<std::string> &pages, const report::PageSize &size, const std::string &printer,
               int copies, const std::string &jobName, report::Progress *progress, std::string *error);
    const report::PrintJob &job() const { return job_; }

private:
    report::PrintJob job_;
};

class MailOutput {
public:
    // The page list to the company's mail, the procedure as its subject.
    static void send(host::output::OutputServices &host, const std::string &company, const std::string &listFile,
                     const std::string &procedure);
};

class Preview {
public:
    struct Look {
        std::string title;       // the report's procedure, also the key of its settings
        std::string printer;     // the preview's Imprimir
        int copies = 1;
        std::string jobName;
    };
    // The preview through the seams; the zoom and size chosen last come
    // from `ini` ("Preview", <title>.Escala/Width/Height) and go back there.
    static void show(ui::Seams &seams, ui::Ini &ini, const std::vector<std::string> &pages,
                     const report::PageSize &size, const Look &look, const std::function<void()> &exportData);
};

} // namespace travo
