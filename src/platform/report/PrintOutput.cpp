/*
 * Sends page files to a QPrinter. printWithDialog() prepares the printer with setUp(), lets the
 * user change it in the dialog and passes the same object to print(), which reads the page range
 * and resolution back from it. A caller that wants no dialog can run setUp() and print() itself.
 */
#include "platform/report/PrintOutput.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

void PrintOutput::setUp(QPrinter &printer, const PageSize &size, int copies, const std::string &printerName)
{
    if (!printerName.empty())
        printer.setPrinterName(QString::fromStdString(printerName));
    // The paper is described upright and turned by the orientation: a page of 11000 x 8500 mils
    // becomes 8.5 x 11 inch paper in landscape.
    bool landscape = size.width > size.height;
    QSizeF inches = landscape ? QSizeF(size.height / 1000.0, size.width / 1000.0)
                              : QSizeF(size.width / 1000.0, size.height / 1000.0);
    printer.setPageLayout(QPageLayout(QPageSize(inches, QPageSize::Inch),
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
    // Puts the painter's origin at the corner of the paper, where page coordinates start, and not
    // at the corner of the printable area.
    printer.setFullPage(true);
    printer.setCopyCount(std::max(1, copies));
}

bool PrintOutput::print(const std::vector<std::string> &pages, const PageSize &size, QPrinter &printer)
{
    // Zero means that no range was chosen, so printing runs from 1 to the last page. A range of 2
    // to 3 prints pages[1] and pages[2]; an end beyond the list is cut off by the loop.
    int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    int to = printer.toPage() > 0 ? printer.toPage() : int(pages.size());
    QPainter painter;
    bool first = true;
    for (int i = from; i <= to && i <= int(pages.size()); ++i) {
        const std::string &page = pages[std::size_t(i - 1)];
        if (!PageFile::usable(page))
            continue;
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
    // Still true in `first` when no page in the range was usable: nothing was sent, and the result
    // is false.
    return !first;
}

bool PrintOutput::printWithDialog(const std::vector<std::string> &pages, const PageSize &size, QWidget *parent,
                                  int copies, const std::string &printerName)
{
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, size, copies, printerName);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle("Imprimir");
    dialog.setMinMax(1, std::max(1, int(pages.size())));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return print(pages, size, printer);
}

std::string PrintOutput::defaultPrinterName() { return QPrinterInfo::defaultPrinterName().toStdString(); }

} // namespace report
