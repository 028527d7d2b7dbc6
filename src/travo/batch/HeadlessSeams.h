#pragma once
// Seams of the batch tool: no dialog ever opens. Message boxes are written
// to standard error as "caption: text" and answered with their default
// button, or affirmatively (Yes, else Ok) when the tool runs with --yes.
// Stop messages are written and answered "go on"; they are counted so the
// command can report the run as failed. Lookups answer Cancelled.

#include "platform/ui/Seams.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace travo::batch {

class HeadlessSeams : public ui::Seams {
public:
    HeadlessSeams(std::ostream &err, bool answerYes);

    ui::Button message(const std::string &text, const std::string &caption, ui::Icon icon = ui::Icon::None,
                       ui::Buttons buttons = ui::Ok, ui::Button defaultButton = ui::NoButton) override;
    bool stop(const std::string &text) override;
    void setClipboard(const std::string &text) override;
    std::string clipboard() override;
    bool shellOpen(const std::string &path) override;
    void callProcedure(const std::string &name, const std::function<void()> &run) override;
    ui::LookupResult lookup(const std::string &name, const std::function<ui::LookupResult()> &run) override;
    int32_t calendar(int32_t dayNumber) override;
    // Reports: the device is `device` when set (a command sets it from its
    // options), else the report is cancelled; no export dialog, no preview,
    // no progress window.
    bool chooseDevice(ui::DeviceChoice &choice, const std::function<bool(ui::DeviceChoice &)> &dialog) override;
    bool chooseExport(ui::ExportChoice &choice, const std::function<bool(ui::ExportChoice &)> &dialog) override;
    // No file dialog: the command names its files.
    bool chooseFile(ui::FileChoice &, const std::function<bool(ui::FileChoice &)> &) override { return false; }
    void preview(const std::function<void()> &) override {}
    void progressWindow(const std::function<void()> &) override {}
    std::optional<ui::DeviceChoice> device;

    // What was shown, for commands that decide their exit code from it.
    struct Shown {
        std::string text;
        std::string caption;
        ui::Icon icon;
        ui::Button answer;
    };
    const std::vector<Shown> &messages() const { return messages_; }

    // "a|b" as one line "a b": the box's line breaks.
    static std::string oneLine(const std::string &text);

private:
    std::ostream &err_;
    bool answerYes_;
    std::string clipboard_;
    std::vector<Shown> messages_;
};

} // namespace travo::batch
