/*
 * Turns a list of page files into one PDF. The variant with a path opens the output file, lets the
 * other variant draw and finish it, and commits it last; a caller with its own OutputFile does the
 * committing itself. One QPainter is held for the whole document, and cancellation and write
 * errors are checked before each page is played.
 */
#include "platform/report/PdfOutput.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace report {

bool PdfOutput::write(const std::vector<std::string> &pages, const PageSize &size, const std::string &path,
                      std::string *error, Progress *progress, const std::string &title)
{
    OutputFile file(path);
    if (!file.open()) {
        if (error)
            *error = file.error();
        return false;
    }
    if (!write(pages, size, file, error, progress, title))
        return false;
    if (!file.commit()) {
        if (error)
            *error = file.error();
        return false;
    }
    return true;
}

bool PdfOutput::write(const std::vector<std::string> &pages, const PageSize &size, OutputFile &file,
                      std::string *error, Progress *progress, const std::string &title)
{
    // The message is taken by value, so file.error() is copied before discard() touches the file.
    auto fail = [&](std::string message) {
        file.discard();
        if (error)
            *error = std::move(message);
        return false;
    };
    {
        QPdfWriter pdf(&file);
        pdf.setCreator("travo");
        if (!title.empty())
            pdf.setTitle(QString::fromStdString(title));
        pdf.setResolution(1200);
        // Mils become inches: 8500 by 11000 gives 8.5 by 11. Size and margins are set before
        // begin(), so they hold for the first page too.
        pdf.setPageSize(QPageSize(QSizeF(size.width / 1000.0, size.height / 1000.0), QPageSize::Inch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        bool first = true;
        long done = 0;
        for (const auto &page : pages) {
            if (progress && !progress->step(done, long(pages.size()))) {
                if (painter.isActive())
                    painter.end();
                return fail("Cancelado");
            }
            // A write that failed (a full disk) stops the document at once.
            if (file.failed()) {
                if (painter.isActive())
                    painter.end();
                return fail(file.error());
            }
            ++done;
            if (!PageFile::usable(page))
                continue;
            // begin() opens the first page itself, so newPage() comes only before later ones and a
            // skipped file leaves no blank page.
            if (first) {
                if (!painter.begin(&pdf))
                    return fail("No se pudo escribir el archivo " + file.path());
                first = false;
            } else {
                pdf.newPage();
            }
            PageFile::play(painter, page, pdf.resolution());
        }
        if (first) {
            // No page: an empty page keeps the file a valid document.
            painter.begin(&pdf);
        }
        painter.end();
    }
    if (!file.finish())
        return fail(file.error());
    return true;
}

} // namespace report
