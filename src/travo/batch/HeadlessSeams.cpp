/*
 * Answers the program's user-interface calls without a screen, so the same business code can run
 * from a command line. Messages become lines on the error stream and are also kept, with the
 * answer given, for the command to inspect. Dialog callbacks are left uncalled, and a report gets
 * its device only if the command set one beforehand.
 */
#include "travo/batch/HeadlessSeams.h"

#include "platform/text/Text.h"

#include <algorithm>

namespace travo::batch {

// Only a reference to the stream is kept, so it must outlive this object.
HeadlessSeams::HeadlessSeams(std::ostream &err, bool answerYes) : err_(err), answerYes_(answerYes) {}

// Characters are replaced one for one: "a|b" becomes "a b", and a CR LF pair becomes two blanks.
std::string HeadlessSeams::oneLine(const std::string &text)
{
    std::string s = text;
    for (char &c : s)
        if (c == '|' || c == '\n' || c == '\r')
            c = ' ';
    return s;
}

ui::Button HeadlessSeams::message(const std::string &text, const std::string &caption, ui::Icon icon,
                                  ui::Buttons buttons, ui::Button defaultButton)
{
    ui::Button answer = defaultButton;
    if (answerYes_ && (buttons & ui::Yes))
        answer = ui::Yes;
    else if (answerYes_ && (buttons & ui::Ok))
        answer = ui::Ok;
    else if (answer == ui::NoButton || !(buttons & answer)) {
        // The default is missing or is not among the buttons shown, so the lowest button bit that
        // is set answers; Ok remains if none is.
        answer = ui::Ok;
        for (unsigned b = 1; b <= ui::Ignore; b <<= 1)
            if (buttons & b) {
                answer = ui::Button(b);
                break;
            }
    }
    // Blanks around a caption mean nothing on a line of text.
    const std::string shown = text::clip(caption.substr(std::min(caption.find_first_not_of(' '), caption.size())));
    // For an all-blank caption the search gives npos, which min() cuts to the size so that
    // substr() does not throw; no prefix is written then.
    if (!shown.empty())
        err_ << shown << ": ";
    err_ << oneLine(text) << std::endl;
    messages_.push_back({text, caption, icon, answer});
    return answer;
}

bool HeadlessSeams::stop(const std::string &text)
{
    err_ << "Error: " << oneLine(text) << std::endl;
    return false;
}

void HeadlessSeams::setClipboard(const std::string &text)
{
    clipboard_ = text;
}

std::string HeadlessSeams::clipboard()
{
    return clipboard_;
}

bool HeadlessSeams::shellOpen(const std::string &path)
{
    // Nothing to open it with: say where it is.
    err_ << "Archivo: " << path << std::endl;
    return true;
}

void HeadlessSeams::callProcedure(const std::string &, const std::function<void()> &run)
{
    // Calling an empty std::function would throw.
    if (run)
        run();
}

ui::LookupResult HeadlessSeams::lookup(const std::string &, const std::function<ui::LookupResult()> &)
{
    return ui::LookupResult::Cancelled;
}

int32_t HeadlessSeams::calendar(int32_t dayNumber)
{
    return dayNumber;
}

bool HeadlessSeams::chooseDevice(ui::DeviceChoice &choice, const std::function<bool(ui::DeviceChoice &)> &)
{
    // The device stays set after use, so later reports of the same run get it too.
    if (!device)
        return false;
    choice = *device;
    return true;
}

bool HeadlessSeams::chooseExport(ui::ExportChoice &, const std::function<bool(ui::ExportChoice &)> &)
{
    return false;
}

} // namespace travo::batch
