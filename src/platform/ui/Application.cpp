#include "platform/ui/Application.h"

#include "platform/ui/WindowManager.h"

#include <exception>

namespace ui {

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
