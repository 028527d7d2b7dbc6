#pragma once
// Seams for tests: answers come from queues (or handlers), every call is
// recorded in order.
//
//   ui::ScriptedSeams seams;
//   seams.answers.push_back(ui::Yes);            // next message() returns Yes
//   seams.onProcedure["WinCTZadj"] = [&] { session.GlobalResponse = 1; };
//   ... run the window ...
//   EXPECT_EQ(seams.messages.at(0).text, "Proceso no Continuado ");
//
// With no answer queued, message() returns the default button (or the first
// button given); stop() returns stopEnds; an unscripted procedure or lookup
// is recorded and not run (lookups answer Cancelled) unless runUnscripted.

#include "platform/ui/Seams.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace ui {

class ScriptedSeams : public Seams {
public:
    struct Message {
        std::string text;
        std::string caption;
        Icon icon = Icon::None;
        Buttons buttons = Ok;
        Button defaultButton = NoButton;
        Button answer = NoButton;      // what the script answered
    };
    // Every call, in order: "message", "stop", "setClipboard", "clipboard",
    // "shellOpen", "procedure", "lookup", "calendar", "device", "export",
    // "preview", "print", "help" (argument: the title; helps keeps the documents),
    // with its argument.
    struct Call {
        std::string kind;
        std::string argument;
    };

    // Name keys of onProcedure/onLookup compare case-insensitively.
    struct NoCase {
        bool operator()(const std::string &a, const std::string &b) const;
    };

    Button message(const std::string &text, const std::string &caption, Icon icon = Icon::None,
                   Buttons buttons = Ok, Button defaultButton = NoButton) override;
    bool stop(const std::string &text) override;
    bool windowsTellLostConnection() const override { return true; }
    void setClipboard(const std::string &text) override;
    std::string clipboard() override;
    bool shellOpen(const std::string &path) override;
    void callProcedure(const std::string &name, const std::function<void()> &run) override;
    LookupResult lookup(const std::string &name, const std::function<LookupResult()> &run) override;
    int32_t calendar(int32_t dayNumber) override;
    bool chooseDevice(DeviceChoice &choice, const std::function<bool(DeviceChoice &)> &dialog) override;
    bool chooseExport(ExportChoice &choice, const std::function<bool(ExportChoice &)> &dialog) override;
    bool chooseFile(FileChoice &choice, const std::function<bool(FileChoice &)> &dialog) override;
    void preview(const std::function<void()> &run) override;
    // Opened when the test runs with widgets (a QApplication), not recorded.
    void progressWindow(const std::function<void()> &open) override;
    // The next of printAnswers, else the real queue (submit).
    int print(const std::string &jobName, const std::function<int()> &submit) override;
    void showHelp(const std::string &title, const std::string &markdown) override;

    // Script.
    std::deque<Button> answers;                 // for message()
    std::deque<bool> stopAnswers;               // for stop(); stopEnds when empty
    bool stopEnds = false;
    bool shellResult = true;
    std::deque<int32_t> calendarAnswers;        // calendar() returns its argument when empty
    std::map<std::string, std::function<void()>, NoCase> onProcedure;
    std::map<std::string, std::function<LookupResult()>, NoCase> onLookup;
    // Device and export dialogs: the next answer, cancelled when none is queued.
    std::deque<DeviceChoice> deviceAnswers;
    std::deque<ExportChoice> exportAnswers;
    // File dialogs: the next path, cancelled when none is queued.
    std::deque<std::string> fileAnswers;
    std::vector<FileChoice> filesAsked;
    // Printer queue: the job numbers it answers in turn (0: refused).
    std::deque<int> printAnswers;
    std::vector<std::string> printed;           // the job names handed to print()
    // Help documents shown: title and text.
    std::vector<std::pair<std::string, std::string>> helps;
    std::vector<DeviceChoice> devicesAsked;     // what each device dialog was opened with
    std::vector<ExportChoice> exportsAsked;
    // The preview: recorded, and this handler runs instead of the window (optional).
    std::function<void()> onPreview;
    int previews = 0;
    bool runUnscripted = false;                 // run the real procedure/lookup when no handler
    // Called after each message is recorded (e.g. to inspect the window
    // under the box); optional.
    std::function<void(const Message &)> onMessage;

    // Record.
    std::vector<Message> messages;
    std::vector<std::string> stops;
    std::vector<std::string> opened;            // shellOpen paths
    std::vector<std::string> procedures;        // callProcedure names
    std::vector<std::string> lookups;           // lookup names
    std::vector<Call> calls;
    std::string clipboardText;

    void clearRecord();
};

} // namespace ui
