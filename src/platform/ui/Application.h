#pragma once
// Application: the QApplication of the programs that show windows.
//
// An exception raised while an event is delivered (a slot a procedure
// connected itself, a timer) must not cross Qt's event loop. The window the
// receiver belongs to, or else the top window open, takes it as its failure:
// it closes cancelled and the exception is rethrown where the window was
// run (WindowManager). With no window open the exception goes on to the
// caller as it came.

#include <QApplication>

#include <memory>
#include <string>

namespace ui {

// The folder of the program that made the application object; empty when
// no application object exists (a library or test run without one).
std::string applicationFolder();

// A GUI application for drawing without windows (pages, PDFs), on the
// offscreen platform when there is no display, named `name`; null when the
// process has an application object already.
std::unique_ptr<QGuiApplication> drawingApplication(const char *name);

class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace ui
