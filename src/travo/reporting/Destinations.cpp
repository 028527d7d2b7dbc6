/*
 * Delivers finished report pages and exported text to files, a printer, mail or a preview window.
 * File output takes two steps: write fills the files under temporary names, and publish gives them
 * their final ones. PageCopies and PdfDocument keep their open files in a PendingFiles, while
 * TextExport holds a single file of its own. Printing, mail and preview act at once and have
 * nothing to publish.
 */
#include "travo/reporting/Destinations.h"

#include "platform/report/PdfOutput.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/Ini.h"
#include "platform/ui/Seams.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace travo {

namespace {

// Pads the number to three digits and lets it grow beyond them: base "rep" gives "rep007.wmf" for
// 7 and "rep1000.wmf" for 1000.
std::string copyName(const std::string &base, int k, const char *extension)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", k);
    return base + digits + extension;
}

} // namespace

// The file stays owned by files_, so the pointer is good only until publish empties the list;
// opening more files does not move it. One that fails to open is not kept, and null is returned.
report::OutputFile *PendingFiles::open(const std::string &path, std::string *error)
{
    auto f = std::make_unique<report::OutputFile>(path);
    if (!f->open()) {
        *error = f->error();
        return nullptr;
    }
    files_.push_back(std::move(f));
    return files_.back().get();
}

bool PendingFiles::write(report::OutputFile &file, const QByteArray &data, std::string *error)
{
    // A short write and a failed finish count alike. The file is finished here, so it takes no
    // more data afterwards.
    if (file.write(data) != data.size() || !file.finish()) {
        *error = file.error();
        return false;
    }
    return true;
}

bool PendingFiles::publish(std::string *error)
{
    // Each file that cannot take its name stays whole under its temporary
    // one; the others are named all the same.
    bool ok = true;
    // Errors are joined with "|" after whatever the text already holds, so two failures read
    // "first|second". The list is emptied either way, and a second publish would not try the same
    // files again.
    for (auto &f : files_)
        if (!f->commitOrKeep()) {
            *error += (error->empty() ? "" : "|") + f->error();
            ok = false;
        }
    files_.clear();
    return ok;
}

// Must come before the other calls, which use file_ without testing it. The earlier export is
// removed at once, so a failed run does not leave old data that looks like the new.
bool TextExport::create(const std::string &path)
{
    QFile::remove(QString::fromStdString(path));
    file_ = std::make_unique<report::OutputFile>(path);
    return file_->open();
}

void TextExport::writeLine(const std::string &line)
{
    // The limit counts bytes and leaves out the line end, so a line takes at most 5001 bytes in
    // the file.
    std::string cut = line.size() > 5000 ? line.substr(0, 5000) : line;
    cut += '\n';
    file_->write(cut.data(), qint64(cut.size()));
}

// writeLine drops the result of its writes, so finish gives the first result a caller sees after
// the lines.
bool TextExport::write(std::string *error)
{
    if (file_->finish())
        return true;
    *error = file_->error();
    return false;
}

bool TextExport::publish(std::string *error)
{
    if (file_->commitOrKeep())
        return true;
    *error += (error->empty() ? "" : "|") + file_->error();
    return false;
}

// Copies the pages that can be read, then writes a list with the layout line first and one copy
// name per line. On false, the files already written stay pending until discard.
bool PageCopies::write(const std::vector<std::string> &pages, const std::string &base, const std::string &layoutLine,
                       const std::function<void(const std::string &)> &touch, std::string *error)
{
    copies_.clear();
    int k = 0;
    for (const auto &page : pages) {
        touch(page);
        if (!report::PageFile::usable(page))
            continue;
        QFile in(QString::fromStdString(page));
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = in.readAll();
        // Counted only once a page has been read, so skipped pages leave no gap: of three pages
        // with the second unusable, the copies are 001 and 002.
        ++k;
        std::string copy = copyName(base, k, ".wmf");
        touch(copy);
        report::OutputFile *out = files_.open(copy, error);
        if (!out || !PendingFiles::write(*out, data, error))
            return false;
        copies_.push_back(copy);
    }
    // Without a single copy no list is written, and that still counts as success.
    if (k == 0)
        return true;
    std::string list = listFile(base);
    touch(list);
    std::string text = layoutLine + "\n";
    for (const auto &c : copies_)
        text += c + "\n";
    report::OutputFile *f = files_.open(list, error);
    return f && PendingFiles::write(*f, QByteArray::fromStdString(text), error);
}

void PageCopies::discard()
{
    files_.discard();
    copies_.clear();
}

// The path is only pending here; publish moves it to written_ once the file has its final name, so
// written_ does not name a file that was never finished.
bool PdfDocument::write(const std::vector<std::string> &pages, const report::PageSize &size, const std::string &path,
                        const std::string &title, report::Progress *progress, std::string *error)
{
    report::OutputFile *f = files_.open(path, error);
    if (!f || !report::PdfOutput::write(pages, size, *f, error, progress, title))
        return false;
    pending_ = path;
    return true;
}

bool PdfDocument::publish(std::string *error)
{
    if (!files_.publish(error))
        return false;
    written_ = pending_;
    pending_.clear();
    return true;
}

void PdfDocument::discard()
{
    files_.discard();
    pending_.clear();
}

bool PrinterQueue::print(ui::Seams &seams, const std::vector<std::string> &pages, const report::PageSize &size,
                         const std::string &printer, int copies, const std::string &jobName,
                         report::Progress *progress, std::string *error)
{
    // Cleared first, so that an id of 0 stands for a job the callback never submitted.
    job_ = {printer, 0, {}};
    const int id = seams.print(jobName, [&] {
        job_ = report::PrintOutput::submit(pages, size, printer, copies, jobName, progress);
        return job_.id;
    });
    // The ids differ when the seams answered without running the callback. An answer of 5 against
    // the initial 0 is taken as job 5 without error; a negative one gets the refusal text.
    if (id != job_.id) {
        // Answered by the seams without the queue.
        job_.id = id;
        job_.error = id > 0 ? std::string() : "el trabajo no fue aceptado";
    }
    if (job_.taken())
        return true;
    // A cancelled job leaves the error empty, so the caller can tell it from a failure and has
    // nothing to show.
    if (progress && progress->cancelled())
        error->clear();
    else
        *error = "No se pudo imprimir en " + (job_.printer.empty() ? std::string("la impresora") : job_.printer) +
                 "|" + job_.error;
    return false;
}

void MailOutput::send(host::output::OutputServices &host, const std::string &company, const std::string &listFile,
                      const std::string &procedure)
{
    host.O_ENVIARMAIL(company, listFile, procedure);
}

// The window is built inside the callback, so it exists only if the seams run it. Zoom and size
// are remembered under the title, so previews with the same title share them.
void Preview::show(ui::Seams &seams, ui::Ini &ini, const std::vector<std::string> &pages,
                   const report::PageSize &size, const Look &look, const std::function<void()> &exportData)
{
    seams.preview([&] {
        report::PreviewWindow w(pages, size, QApplication::activeWindow());
        w.setWindowTitle(QString::fromStdString(look.title));
        w.setPrinter(look.printer, look.copies);
        w.setJobName(look.jobName);
        w.addCommand("Exportacion", exportData);
        const std::string &key = look.title;
        // The zoom chosen last, or page width (".Zoom" of older files held
        // 100 for every preview once opened, and is left alone).
        w.setZoom(std::atoi(ini.fetch("Preview", key + ".Escala", "0").c_str()));
        int width = std::atoi(ini.fetch("Preview", key + ".Width", "0").c_str());
        int height = std::atoi(ini.fetch("Preview", key + ".Height", "0").c_str());
        // Both sides must pass: a missing entry reads as 0 and a saved 1200 by 100 fails on its
        // height, and either way the window keeps its default size.
        if (width > 200 && height > 150)
            w.resize(width, height);
        // Returns when the window closes, so the values saved below are those the user left.
        w.exec();
        // A window fitted to the page width stores that mode instead of the percentage it came to,
        // so the next preview fits the width again at any size.
        ini.update("Preview", key + ".Escala",
                   std::to_string(w.fitsWidth() ? report::PreviewWindow::kPageWidth : w.zoom()));
        ini.update("Preview", key + ".Width", std::to_string(w.width()));
        ini.update("Preview", key + ".Height", std::to_string(w.height()));
    });
}

} // namespace travo
