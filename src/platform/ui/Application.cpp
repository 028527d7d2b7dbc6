/*
 * Creates the application object for drawing without windows, and routes exceptions thrown during
 * event delivery to a window, so they do not unwind through Qt's event loop.
 */
#include "platform/ui/Application.h"

#include "platform/ui/WindowManager.h"

#include <cstdlib>
#include <exception>

namespace ui {

std::unique_ptr<QGuiApplication> drawingApplication(const char *name)
{
    if (QCoreApplication::instance())
        return nullptr;
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps using argc and argv for as long as it lives, so they are static.
    // argv[0] is set again because assigning the name can move the characters of program.
    static int argc = 1;
    static std::string program;
    program = name;
    static char *argv[] = {program.data(), nullptr};
    argv[0] = program.data();
    return std::make_unique<QGuiApplication>(argc, argv);
}

std::string applicationFolder()
{
    if (!QCoreApplication::instance())
        return {};
    return QCoreApplication::applicationDirPath().toStdString();
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Not swallowed: the window rethrows it once its loop is over.
        if (!WindowManager::takeFailure(receiver, std::current_exception()))
            throw;
        return false;
    }
}

} // namespace ui
