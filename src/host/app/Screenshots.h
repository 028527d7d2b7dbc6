#pragma once
// The host's --screenshots DIR: a picture of every window of the module.
//
// Every procedure the loaded module exports is run in turn, each in a
// session of its own. Each window that opens is grabbed once it has been
// shown and its lists read, saved as DIR/<procedure>.png (further windows
// of the same run as <procedure>-2.png, ...), and closed as Esc closes it.
// Nothing else is pressed: messages go to the log instead of a box and get
// the answer of the box's Esc (Cancelar, No, else Aceptar), the shell opens
// nothing and the calendar keeps its date. The screen is an offscreen one
// of 1366x768 (offscreenPlatform()), whatever display there is.

#include "host/app/ModuleLoader.h"

#include <QString>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace host {

class Session;
struct SignOn;

struct ScreenshotRun {
    std::vector<std::string> files;          // written, in order
    std::vector<std::string> withoutWindow;  // procedures that opened none
    bool failed = false;                     // a picture could not be written
};

// The QT_QPA_PLATFORM value of an offscreen 1366x768 screen; the screen's
// description is written to `configFile`. Empty when it cannot be written.
QString offscreenPlatform(const QString &configFile);

// The sign-on on a copy of its SQLite database in `folder` (a server
// database is used as it is). *error set when the copy failed.
SignOn workingCopy(const SignOn &signOn, const QString &folder, std::string *error);

// Runs every procedure export of `module`; `openSession` gives a new
// session (null: the procedure is skipped, the message logged).
ScreenshotRun takeScreenshots(ModuleLoader &module, const std::function<std::unique_ptr<Session>()> &openSession,
                              const std::string &dir, std::ostream &log);

} // namespace host
