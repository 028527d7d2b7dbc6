#include "travo/batch/ReportOptions.h"

#include <cstdlib>
#include <filesystem>

namespace travo::batch {

std::unique_ptr<QGuiApplication> reportApplication()
{
    if (QCoreApplication::instance())
        return nullptr;
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "travo-batch";
    static char *argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

std::string exportBase(std::string file)
{
    if (file.size() > 4 && file.compare(file.size() - 4, 4, ".syt") == 0)
        file.resize(file.size() - 4);
    return file;
}

std::string outputFileRefusal(const std::string &option, const std::string &file)
{
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        return option + " lleva el nombre de un archivo; " + file + " es una carpeta";
    return {};
}

} // namespace travo::batch
