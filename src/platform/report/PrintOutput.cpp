/*
 * Prints page files by two routes. submit() has PdfOutput make a temporary PDF and hands it to a
 * CUPS queue with the sheet, orientation and copies as job options; print() draws the pages
 * straight onto a QPrinter. printWithDialog() prepares a QPrinter, lets the user change it and
 * passes it to printChosen(), which takes the queue for a system printer and drawing for output to
 * a file. Both routes work from the page range the dialog left in the printer.
 */
#include "platform/report/PrintOutput.h"

#include "platform/report/PdfOutput.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <algorithm>

namespace report {

namespace {

bool isLandscape(const PageSize &size) { return size.width > size.height; }

// The report's sheet standing upright, in inches.
QPageSize uprightSheet(const PageSize &size)
{
    // A sheet of 11000 by 8500 mils becomes 8.5 by 11 inches. Its turn is given only by the
    // orientation, in takePage() and in the queue's options; a size already lying down would be
    // turned twice.
    const QSizeF inches = isLandscape(size) ? QSizeF(size.height / 1000.0, size.width / 1000.0)
                                            : QSizeF(size.width / 1000.0, size.height / 1000.0);
    return QPageSize(inches, QPageSize::Inch);
}

// The sheet as the queue names it ("Letter", "A4", "Custom.8.5x14in"),
// upright: the orientation goes apart.
std::string mediaName(const PageSize &size) { return uprightSheet(size).key().toStdString(); }

// The report's sheet and orientation, without margins: the pages are drawn
// for it and would be cut on any other.
void takePage(QPrinter &printer, const PageSize &size)
{
    printer.setPageLayout(QPageLayout(uprightSheet(size),
                                      isLandscape(size) ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
    // Puts the painter's origin at the corner of the paper and not of the printable area, as the
    // page files are laid out from the sheet's corner.
    printer.setFullPage(true);
}

// The pages a print dialog chose, all of them when it chose none.
int firstPage(const QPrinter &printer) { return printer.fromPage() > 0 ? printer.fromPage() : 1; }

int lastPage(const QPrinter &printer, std::size_t pages)
{
    // A toPage of 0 means no range was chosen. A higher number than there are pages is cut, so 10
    // with three pages gives 3 and the loops stay inside the list.
    return printer.toPage() > 0 ? std::min(printer.toPage(), int(pages)) : int(pages);
}

} // namespace

PrintJob PrintOutput::submit(const std::vector<std::string> &pages, const PageSize &size, const std::string &printer,
                             int copies, const std::string &name, Progress *progress)
{
    PrintJob job;
    // Stored before anything can fail, so that a caller can name the queue in its message.
    job.printer = printer.empty() ? defaultPrinterName() : printer;
    if (job.printer.empty()) {
        job.error = "No hay ninguna impresora instalada en el sistema";
        return job;
    }
    // The document the queue gets: the pages as they are, in a folder of
    // this job's own, removed once the queue has it.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        job.error = "No se pudo crear una carpeta temporal: " + folder.errorString().toStdString();
        return job;
    }
    const std::string document = folder.filePath("job.pdf").toStdString();
    // On failure or cancel the reason is already in job.error, and id is still 0.
    if (!PdfOutput::write(pages, size, document, &job.error, progress, name))
        return job;

    cups_option_t *options = nullptr;
    int count = 0;
    // cupsAddOption() may move the array and returns the new count, so both are carried from call
    // to call and freed together after printing.
    count = cupsAddOption("media", mediaName(size).c_str(), count, &options);
    if (isLandscape(size))
        count = cupsAddOption("landscape", "true", count, &options);
    if (copies > 1)
        count = cupsAddOption("copies", std::to_string(copies).c_str(), count, &options);
    job.id = cupsPrintFile2(CUPS_HTTP_DEFAULT, job.printer.c_str(), document.c_str(), name.c_str(), count, options);
    cupsFreeOptions(count, options);
    // CUPS returns 0 when the job was not created; its own explanation is used when there is one.
    if (job.id <= 0) {
        job.id = 0;
        const char *why = cupsLastErrorString();
        job.error = why && *why ? why : "La cola de impresión no aceptó el trabajo";
    }
    return job;
}

void PrintOutput::setUp(QPrinter &printer, const PageSize &size, int copies, const std::string &printerName)
{
    // The printer is chosen first, so that sheet and copies are set on that one.
    if (!printerName.empty())
        printer.setPrinterName(QString::fromStdString(printerName));
    takePage(printer, size);
    printer.setCopyCount(std::max(1, copies));
}

bool PrintOutput::print(const std::vector<std::string> &pages, const PageSize &size, QPrinter &printer)
{
    const int from = firstPage(printer);
    const int to = lastPage(printer, pages.size());
    // A print dialog may have left the chosen printer's own sheet.
    takePage(printer, size);
    QPainter painter;
    bool first = true;
    for (int i = from; i <= to; ++i) {
        const std::string &page = pages[std::size_t(i - 1)];
        if (!PageFile::usable(page))
            continue;
        // The painter starts with the first usable page. When there is none it never starts, so no
        // empty document is printed and the result is false.
        if (first) {
            if (!painter.begin(&printer))
                return false;
            first = false;
        } else {
            printer.newPage();
        }
        PageFile::play(painter, page, printer.resolution());
    }
    if (!first)
        painter.end();
    return !first;
}

bool PrintOutput::printChosen(const std::vector<std::string> &pages, const PageSize &size, QPrinter &printer,
                              const std::string &jobName, std::string *error)
{
    // Output to a file has no queue to go through, so it is drawn directly; `error` is not touched
    // on this route.
    if (printer.outputFormat() != QPrinter::NativeFormat)
        return print(pages, size, printer);
    const int from = firstPage(printer);
    const int to = lastPage(printer, pages.size());
    // The range is cut out here and the PDF holds just those pages: 2 to 3 of five copies entries
    // 1 and 2. The queue is told of no page range.
    std::vector<std::string> range;
    for (int i = from; i <= to; ++i)
        range.push_back(pages[std::size_t(i - 1)]);
    const PrintJob job = submit(range, size, printer.printerName().toStdString(), printer.copyCount(), jobName);
    // The '|' parts the heading from the reason; PreviewWindow::print() shows it as a line break.
    if (!job.taken() && error)
        *error = "No se pudo imprimir en " + (job.printer.empty() ? std::string("la impresora") : job.printer) + "|" +
                 job.error;
    return job.taken();
}

bool PrintOutput::printWithDialog(const std::vector<std::string> &pages, const PageSize &size, QWidget *parent,
                                  int copies, const std::string &printerName, const std::string &jobName,
                                  std::string *error)
{
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, size, copies, printerName);
    if (!jobName.empty())
        printer.setDocName(QString::fromStdString(jobName));
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle("Imprimir");
    // The upper limit stays at least 1, which keeps the range valid for an empty report.
    dialog.setMinMax(1, std::max(1, int(pages.size())));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // A cancel leaves `error` as it was, which is how the caller tells it from a failed print.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return printChosen(pages, size, printer, jobName, error);
}

std::vector<std::string> PrintOutput::printerNames()
{
    std::vector<std::string> names;
    for (const QString &n : QPrinterInfo::availablePrinterNames())
        names.push_back(n.toStdString());
    return names;
}

std::string PrintOutput::defaultPrinterName() { return QPrinterInfo::defaultPrinterName().toStdString(); }

} // namespace report
