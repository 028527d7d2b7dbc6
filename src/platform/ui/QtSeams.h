#pragma once
// Seams with real dialogs: QMessageBox, QClipboard, QDesktopServices, a
// calendar dialog. Procedures and lookups run as they are.

#include "platform/ui/Seams.h"

#include <functional>

class QWidget;

namespace ui {

class Ini;

class QtSeams : public Seams {
public:
    QtSeams() = default;

    // Parent of the dialogs when no window of the platform is open (the
    // active window when null); otherwise they open over the top window.
    void setParent(QWidget *parent) { parent_ = parent; }
    // The user's settings, where the help viewer keeps its place and size
    // (WindowMemory, "HelpViewer"); null: not kept.
    void setPlaces(Ini *settings) { places_ = settings; }

    Button message(const std::string &text, const std::string &caption, Icon icon = Icon::None,
                   Buttons buttons = Ok, Button defaultButton = NoButton) override;
    // Ending the application asks QCoreApplication::exit(1); the caller goes
    // on until the loops unwind, then the host closes its databases.
    bool stop(const std::string &text) override;
    bool windowsTellLostConnection() const override { return true; }
    void setClipboard(const std::string &text) override;
    std::string clipboard() override;
    bool shellOpen(const std::string &path) override;
    void callProcedure(const std::string &name, const std::function<void()> &run) override;
    LookupResult lookup(const std::string &name, const std::function<LookupResult()> &run) override;
    int32_t calendar(int32_t dayNumber) override;
    void showHelp(const std::string &title, const std::string &markdown) override;

private:
    QWidget *parent() const;
    QWidget *parent_ = nullptr;
    Ini *places_ = nullptr;
};

} // namespace ui
