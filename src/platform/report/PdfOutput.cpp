/*
 * Plays page files one after another into a single PDF through one painter, which is opened at the
 * first usable page. Progress is asked before each page, so a cancel takes effect between pages,
 * and the failures inside the loop discard the output before returning.
 */
#include "platform/report/PdfOutput.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace report {

bool PdfOutput::write(const std::vector<std::string> &pages, const PageSize &size, const std::string &path,
                      std::string *error, Progress *progress, const std::string &title)
{
    auto fail = [&](std::string message) {
        if (error)
            *error = std::move(message);
        return false;
    };
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return fail("No se pudo crear el archivo " + path + ": " + file.errorString().toStdString());
    {
        QPdfWriter pdf(&file);
        pdf.setCreator("travo");
        if (!title.empty())
            pdf.setTitle(QString::fromStdString(title));
        pdf.setResolution(1200);
        pdf.setPageSize(QPageSize(QSizeF(size.width / 1000.0, size.height / 1000.0), QPageSize::Inch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        bool first = true;
        long done = 0;
        for (const auto &page : pages) {
            if (progress && !progress->step(done, long(pages.size()))) {
                if (painter.isActive())
                    painter.end();
                file.cancelWriting();
                return fail("Cancelado");
            }
            // Skipped pages count too, so progress follows the position in the list.
            ++done;
            if (!PageFile::usable(page))
                continue;
            if (first) {
                if (!painter.begin(&pdf)) {
                    file.cancelWriting();
                    return fail("No se pudo escribir el archivo " + path);
                }
                // begin() opens the first PDF page itself, so newPage() is needed only from the
                // second usable page on. If the first of three files is empty, the PDF has two
                // pages and no blank one in front.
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
    if (!file.commit())
        return fail("No se pudo escribir el archivo " + path + ": " + file.errorString().toStdString());
    return true;
}

} // namespace report
