/*
 * Stands in for the dialogs in tests: a request is noted in its own list and in the common calls
 * list, then answered from a queue, a handler or a fixed fallback. Queues are consumed from the
 * front, one answer per request. Recording comes before handlers run, so the requests a handler
 * triggers are listed after the one that caused them.
 */
#include "platform/ui/ScriptedSeams.h"

#include "platform/text/Text.h"

#include <QApplication>

namespace ui {

bool ScriptedSeams::NoCase::operator()(const std::string &a, const std::string &b) const
{
    // Two names are the same key when neither sorts before the other, so "winctzadj" finds a
    // handler stored as "WinCTZadj".
    return text::upper(a) < text::upper(b);
}

Button ScriptedSeams::message(const std::string &text, const std::string &caption, Icon icon, Buttons buttons,
                              Button defaultButton)
{
    Button answer;
    // A queued answer is returned as it is, without checking that the box offered that button.
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    } else if (defaultButton != NoButton) {
        answer = defaultButton;
    } else {
        answer = Ok;
        // With no default, the first button in this fixed order that the mask contains wins: Yes |
        // No is 6, which lacks Ok (1), so the answer is Yes. An empty mask keeps Ok.
        for (Button b : {Ok, Yes, No, Abort, Retry, Ignore, Cancel})
            if (buttons & b) { answer = b; break; }
    }
    messages.push_back({text, caption, icon, buttons, defaultButton, answer});
    calls.push_back({"message", text});
    // The answer is already settled here, so anything the handler queues serves a later message.
    if (onMessage)
        onMessage(messages.back());
    return answer;
}

bool ScriptedSeams::stop(const std::string &text)
{
    stops.push_back(text);
    calls.push_back({"stop", text});
    if (!stopAnswers.empty()) {
        bool b = stopAnswers.front();
        stopAnswers.pop_front();
        return b;
    }
    // Only the answer is given; unlike QtSeams::stop, nothing asks the application to exit.
    return stopEnds;
}

void ScriptedSeams::setClipboard(const std::string &text)
{
    clipboardText = text;
    calls.push_back({"setClipboard", text});
}

std::string ScriptedSeams::clipboard()
{
    calls.push_back({"clipboard", clipboardText});
    return clipboardText;
}

bool ScriptedSeams::shellOpen(const std::string &path)
{
    opened.push_back(path);
    calls.push_back({"shellOpen", path});
    return shellResult;
}

void ScriptedSeams::callProcedure(const std::string &name, const std::function<void()> &run)
{
    procedures.push_back(name);
    calls.push_back({"procedure", name});
    auto it = onProcedure.find(name);
    // Having an entry is what counts: an empty function stored under the name still keeps the real
    // procedure from running, even with runUnscripted set.
    if (it != onProcedure.end()) {
        if (it->second)
            it->second();
    } else if (runUnscripted && run) {
        run();
    }
}

LookupResult ScriptedSeams::lookup(const std::string &name, const std::function<LookupResult()> &run)
{
    lookups.push_back(name);
    calls.push_back({"lookup", name});
    auto it = onLookup.find(name);
    if (it != onLookup.end())
        return it->second ? it->second() : LookupResult::Cancelled;
    if (runUnscripted && run)
        return run();
    return LookupResult::Cancelled;
}

int32_t ScriptedSeams::calendar(int32_t dayNumber)
{
    calls.push_back({"calendar", std::to_string(dayNumber)});
    if (calendarAnswers.empty())
        return dayNumber;
    int32_t d = calendarAnswers.front();
    calendarAnswers.pop_front();
    return d;
}

bool ScriptedSeams::chooseDevice(DeviceChoice &choice, const std::function<bool(DeviceChoice &)> &)
{
    calls.push_back({"device", choice.destination});
    // Copied before the answer overwrites it, so the record shows what the caller proposed. On
    // cancel the caller's choice stays untouched.
    devicesAsked.push_back(choice);
    if (deviceAnswers.empty())
        return false;
    choice = deviceAnswers.front();
    deviceAnswers.pop_front();
    return true;
}

bool ScriptedSeams::chooseFile(FileChoice &choice, const std::function<bool(FileChoice &)> &)
{
    calls.push_back({"file", choice.caption});
    filesAsked.push_back(choice);
    if (fileAnswers.empty())
        return false;
    // Only the path is replaced; caption and filter remain the caller's.
    choice.path = fileAnswers.front();
    fileAnswers.pop_front();
    return true;
}

bool ScriptedSeams::chooseExport(ExportChoice &choice, const std::function<bool(ExportChoice &)> &)
{
    calls.push_back({"export", choice.target});
    exportsAsked.push_back(choice);
    if (exportAnswers.empty())
        return false;
    ExportChoice answer = exportAnswers.front();
    exportAnswers.pop_front();
    // The answer replaces the whole struct, so a script that names no targets keeps the list the
    // caller offered.
    if (answer.targets.empty())
        answer.targets = choice.targets;
    choice = answer;
    return true;
}

void ScriptedSeams::preview(const std::function<void()> &)
{
    calls.push_back({"preview", {}});
    ++previews;
    if (onPreview)
        onPreview();
}

void ScriptedSeams::progressWindow(const std::function<void()> &open)
{
    // The cast gives null both without an application object and with a plain QCoreApplication,
    // where creating a widget would abort the program.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        open();
}

int ScriptedSeams::print(const std::string &jobName, const std::function<int()> &submit)
{
    calls.push_back({"print", jobName});
    printed.push_back(jobName);
    // With nothing queued the job really is submitted; a queued number, 0 included, is returned
    // without calling submit.
    if (printAnswers.empty())
        return submit();
    const int id = printAnswers.front();
    printAnswers.pop_front();
    return id;
}

void ScriptedSeams::showHelp(const std::string &title, const std::string &markdown)
{
    calls.push_back({"help", title});
    helps.emplace_back(title, markdown);
}

// Queued answers, handlers and clipboardText survive, so a test can clear between steps without
// scripting again.
void ScriptedSeams::clearRecord()
{
    messages.clear();
    stops.clear();
    opened.clear();
    procedures.clear();
    lookups.clear();
    calls.clear();
    devicesAsked.clear();
    exportsAsked.clear();
    previews = 0;
    helps.clear();
    printed.clear();
}

} // namespace ui
