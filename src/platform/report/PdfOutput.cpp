#include "platform/report/PdfOutput.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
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
        // Page files replay their text scaled by the ratio of the writer's
        // resolution to the one they were recorded at: at any other
        // resolution the text lands out of place (or off the page).
        pdf.setResolution(QPicture().logicalDpiX());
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
            ++done;
            if (!PageFile::usable(page))
                continue;
            if (first) {
                if (!painter.begin(&pdf)) {
                    file.cancelWriting();
                    return fail("No se pudo escribir el archivo " + path);
                }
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
