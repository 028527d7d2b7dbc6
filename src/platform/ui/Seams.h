#pragma once
// Seams: every modal interaction of a window procedure goes through one of
// these, so that tests can answer from a script and see what was asked.
//
// QtSeams (QtSeams.h) shows real dialogs; ScriptedSeams (ScriptedSeams.h)
// answers from queues and records every call. A Seams object is handed to
// each window (WindowManager takes it in its constructor); the module object
// holds the one in force for its procedures.
//
// Message texts are passed as the program builds them: a '|' is a line
// break, turned into one by the dialog, not by the caller.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ui {

enum class Icon { None, Information, Exclamation, Question, Hand, Stop = Hand };

// Buttons of a message box; several are or-ed into a Buttons mask.
enum Button : unsigned {
    NoButton = 0,
    Ok = 1,
    Yes = 2,
    No = 4,
    Cancel = 8,
    Abort = 16,
    Retry = 32,
    Ignore = 64,
};
using Buttons = unsigned;

enum class LookupResult { Completed, Cancelled };

// Output device of a report, as the device dialog chooses it.
struct DeviceChoice {
    std::string destination;   // "Pantalla", "Impresora", "Disco", "Archivo", "MetaFile", "Email"
    std::string path;          // base path of the output files
    std::string printer;
    int copies = 1;
    // The caller already agreed to replace the output files that exist
    // (the batch tool's --overwrite): no question is asked.
    bool replace = false;
};

// A file to open, as the file dialog chooses it.
struct FileChoice {
    std::string caption;
    std::string filter;        // "Libros de Excel (*.xlsx)"
    std::string path;          // proposed, then chosen
};

// Target and file of an export.
struct ExportChoice {
    std::vector<std::string> targets;   // offered: "HTML", "EXCEL", ...
    std::string target;
    std::string path;
};

class Seams {
public:
    virtual ~Seams() = default;

    // Modal message box; returns the button pressed (the default button when
    // the box is closed otherwise). defaultButton NoButton = the first given.
    virtual Button message(const std::string &text, const std::string &caption, Icon icon = Icon::None,
                           Buttons buttons = Ok, Button defaultButton = NoButton) = 0;

    // The stop message after a rejected statement: true = the user chose to
    // end the application (the implementation has then asked the host to
    // end: see QtSeams::stop), false = go on.
    virtual bool stop(const std::string &text) = 0;

    // Whether a lost database connection is told by the window the user
    // acts in, once, after the action (LostConnection.h); the failures it
    // caused then go untold where they happen.
    virtual bool windowsTellLostConnection() const { return false; }

    virtual void setClipboard(const std::string &text) = 0;
    virtual std::string clipboard() = 0;

    // Opens a file with its associated application; false when it could not.
    virtual bool shellOpen(const std::string &path) = 0;

    // Calls another exported procedure (in the caller's session). `run` does
    // the real call; the GUI implementation just runs it, a test script may
    // replace it. Request and response travel in the session's
    // GlobalRequest/GlobalResponse as usual.
    virtual void callProcedure(const std::string &name, const std::function<void()> &run) = 0;

    // A host lookup (BRWVIA, SLCFUNCATG, ...). `run` does the real lookup and
    // fills the record buffer on Completed.
    virtual LookupResult lookup(const std::string &name, const std::function<LookupResult()> &run) = 0;

    // Date picker: takes a day number (0 = none, the picker starts on
    // today), returns the chosen day number; left without a choice it returns
    // the day number it was given, so the field keeps its value.
    virtual int32_t calendar(int32_t dayNumber) = 0;

    // The device dialog of a report; `dialog` shows the real one and fills
    // the choice. False = cancelled.
    virtual bool chooseDevice(DeviceChoice &choice, const std::function<bool(DeviceChoice &)> &dialog)
    {
        return dialog(choice);
    }
    // The export dialog (target and file); false = cancelled.
    virtual bool chooseExport(ExportChoice &choice, const std::function<bool(ExportChoice &)> &dialog)
    {
        return dialog(choice);
    }
    // A file to open (a supplier's sheet to import); `dialog` shows the file
    // dialog and fills the choice. False = cancelled.
    virtual bool chooseFile(FileChoice &choice, const std::function<bool(FileChoice &)> &dialog)
    {
        return dialog(choice);
    }
    // The print preview of a report; `run` shows it modally.
    virtual void preview(const std::function<void()> &run) { run(); }
    // The progress window of a long run; `open` makes it. Where no window
    // can be shown it is not called, and the run goes on without one.
    virtual void progressWindow(const std::function<void()> &open) { open(); }
    // A report's pages to a printer queue as the job `jobName`: `submit`
    // hands them over and answers the queue's job number, 0 when the queue
    // did not take the job; the seams answer that number.
    virtual int print(const std::string & /*jobName*/, const std::function<int()> &submit) { return submit(); }
    // A help document (Markdown) in the program's help viewer; without a
    // screen, as a message.
    virtual void showHelp(const std::string &title, const std::string &markdown)
    {
        message(markdown, title, Icon::Information, Ok);
    }
};

} // namespace ui
