#pragma once
// Printing page files on a printer: directly on a named printer, or after
// Qt's print dialog.

#include "platform/report/PageFile.h"

#include <string>
#include <vector>

class QPrinter;
class QWidget;

namespace report {

class PrintOutput {
public:
    // Prints on `printer` as it is set up. False when it could not start.
    static bool print(const std::vector<std::string> &pages, const PageSize &size, QPrinter &printer);
    // Sets the printer up for the page (size, orientation, no margins).
    static void setUp(QPrinter &printer, const PageSize &size, int copies = 1, const std::string &printerName = {});
    // Shows the print dialog (with copies and page range) and prints.
    // False when the user cancelled or nothing could be printed.
    static bool printWithDialog(const std::vector<std::string> &pages, const PageSize &size, QWidget *parent,
                                int copies = 1, const std::string &printerName = {});
    // Name of the printer in use (the system's default one), empty when none.
    static std::string defaultPrinterName();
};

} // namespace report
