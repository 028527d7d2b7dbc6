/*
 * Turns the --pdf and --export options of the report commands into checked file names, a device
 * and a line telling what was written. outputFilesRefusal and reportDevice both pass the export
 * name through exportBase, so the name checked is the device path plus ".syt". The check has to
 * come before the run, because the device replaces files without asking.
 */
#include "travo/batch/ReportOptions.h"

#include "host/demo/DemoData.h"
#include "host/session/Session.h"
#include "platform/ui/Application.h"

#include <cstdlib>
#include <filesystem>

namespace travo::batch {

std::unique_ptr<QGuiApplication> reportApplication()
{
    return ui::drawingApplication("travo-batch");
}

std::string exportBase(std::string file)
{
    // The suffix is matched with its case and cut once: "ventas.syt" gives "ventas", "a.SYT"
    // stays. A name that is just ".syt" stays too, since cutting it would leave nothing.
    if (file.size() > 4 && file.compare(file.size() - 4, 4, ".syt") == 0)
        file.resize(file.size() - 4);
    return file;
}

std::string outputFileRefusal(const std::string &option, const std::string &file, bool overwrite)
{
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        return option + " lleva el nombre de un archivo; " + file + " es una carpeta";
    if (!overwrite && std::filesystem::exists(file, ec))
        return "el archivo " + file + " ya existe; para reemplazarlo agregue --overwrite";
    // A bare name such as "r.pdf" has an empty parent and means the current folder, so the folder
    // test is skipped; is_directory on an empty path would refuse it.
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        return "no existe la carpeta " + folder.string() + " del archivo " + file;
    return {};
}

std::string outputFilesRefusal(const std::optional<std::string> &pdf, const std::optional<std::string> &exportFile,
                               bool overwrite)
{
    if (pdf)
        if (std::string refusal = outputFileRefusal("--pdf", *pdf, overwrite); !refusal.empty())
            return refusal;
    if (exportFile)
        return outputFileRefusal("--export", exportBase(*exportFile) + ".syt", overwrite);
    return {};
}

ui::DeviceChoice reportDevice(const std::optional<std::string> &pdf, const std::optional<std::string> &exportFile)
{
    ui::DeviceChoice device;
    device.copies = 1;
    device.replace = true;
    // The export is tested first, so with both options the device is the text file and the PDF
    // path is not in it.
    if (exportFile) {
        device.destination = "Archivo";
        device.path = exportBase(*exportFile);
    } else if (pdf) {
        device.destination = "Disco";
        device.path = *pdf;
    } else {
        device.destination = "Pantalla";
    }
    return device;
}

std::string writtenFiles(const std::string &pdfFile, int pages, const ui::DeviceChoice &device)
{
    std::string line;
    if (!pdfFile.empty())
        line += "; PDF: " + pdfFile + " (" + std::to_string(pages) + (pages == 1 ? " página)" : " páginas)");
    if (device.destination == "Archivo")
        line += "; exportación: " + device.path + ".syt";
    return line;
}

void nameCompany(host::Session &session, const std::string &company)
{
    if (session.GLO.EMPRESA.empty())
        session.GLO.EMPRESA = company == host::demo::kCompany ? host::demo::kCompanyName : company;
}

} // namespace travo::batch
