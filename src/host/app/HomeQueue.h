#pragma once
// What the home window shows a signed-on user: the rights on each procedure
// (entries and buttons of the others greyed) and the work queue's counts of
// the session's company and warehouse. The program and its screenshots
// build the home window through this one function.

#include "host/app/MainWindow.h"

namespace ui { class Seams; }

namespace host {

class Session;

// The session and seams must outlive the window.
MainWindow::Home homeQueue(Session &session, ui::Seams &seams);

} // namespace host
