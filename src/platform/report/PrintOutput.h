#pragma once
// Printing page files on a printer queue of the system (CUPS): as one named
// job handed to the queue, or after Qt's print dialog.

#include "platform/report/PageFile.h"
#include "platform/report/Progress.h"

#include <string>
#include <vector>

class QPrinter;
class QWidget;

namespace report {

// A job handed to a printer queue.
struct PrintJob {
    std::string printer;   // the queue asked (the default one when none was named)
    int id = 0;            // the queue's job number; 0 when the queue did not take the job
    std::string error;     // why not, in words
    bool taken() const { return id > 0; }
};

class PrintOutput {
public:
    // Hands the pages to the queue `printer` (the system's default when
    // empty) as one job named `name`, in the pages' size and orientation.
    // Taken only once the queue has accepted the whole document; a job it
    // refused, a server that cannot be reached, no printer at all or a
    // cancel while the document is made (progress) leave id 0.
    static PrintJob submit(const std::vector<std::string> &pages, const PageSize &size, const std::string &printer,
                           int copies, const std::string &name, Progress *progress = nullptr);

    // Prints on `printer` as it is set up, on the report's sheet (`size`,
    // its orientation, no margins) whatever sheet it was left on. False
    // when it could not start.
    static bool print(const std::vector<std::string> &pages, const PageSize &size, QPrinter &printer);
    // Sets the printer up for the page (size, orientation, no margins).
    static void setUp(QPrinter &printer, const PageSize &size, int copies = 1, const std::string &printerName = {});
    // Shows the print dialog (with copies and page range) and prints as a
    // job named `jobName` (printChosen). False when the user cancelled or
    // nothing could be printed (`error` then says why, when it was not a cancel).
    static bool printWithDialog(const std::vector<std::string> &pages, const PageSize &size, QWidget *parent,
                                int copies = 1, const std::string &printerName = {},
                                const std::string &jobName = {}, std::string *error = nullptr);
    // Prints as the print dialog left `printer`: on a printer of the system,
    // the pages of its range as one job through its queue (submit), false
    // with `error` when the queue did not take it; to a file, drawn there.
    static bool printChosen(const std::vector<std::string> &pages, const PageSize &size, QPrinter &printer,
                            const std::string &jobName, std::string *error = nullptr);
    // The system's printers, as Qt's print support finds them, and its
    // default one (empty when none).
    static std::vector<std::string> printerNames();
    static std::string defaultPrinterName();
};

} // namespace report
