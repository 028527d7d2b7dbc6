#include "host/output/OutputServices.h"

#include "host/output/DeviceDialog.h"

#include <QDir>

namespace host::output {

OutputServices::OutputServices(Session &session, ui::Seams &seams, const ui::Ini *settings)
    : session_(session), seams_(seams), settings_(settings)
{
}

void OutputServices::O_GETDEV()
{
    auto &Z = session_.ZUL;
    ui::DeviceChoice choice;
    choice.destination = Z.DESTINO.clipped();
    if (choice.destination.empty())
        choice.destination = "Pantalla";
    choice.path = Z.TMPFILE.clipped();
    if (choice.path.empty()) {
        std::string name = Z.PROCESO.clipped();
        for (char &c : name)
            if (c == ':')
                c = '_';
        choice.path = QDir(QDir::tempPath()).filePath(QString::fromStdString(name.empty() ? "travo" : name))
                          .toStdString();
        if (choice.path.size() > 60)
            choice.path.clear();
    }
    choice.printer = Z.GENPRINT.clipped();
    choice.copies = Z.NCOPIAS > 0 ? Z.NCOPIAS : 1;

    bool chosen = seams_.chooseDevice(choice, [](ui::DeviceChoice &c) { return DeviceDialog::run(c); });
    if (chosen && !DeviceDialog::check(choice).empty()) {
        seams_.message(DeviceDialog::check(choice), "Dispositivo de Salida", ui::Icon::Exclamation);
        chosen = false;
    }
    if (!chosen) {
        Z.PROCESO = "";
        session_.GlobalRequest = 2;
        return;
    }
    Z.DESTINO = choice.destination;
    Z.TMPFILE = choice.path;
    Z.GENPRINT = choice.printer;
    Z.NCOPIAS = int16_t(std::clamp(choice.copies, 1, 99));
}

void OutputServices::CONTEOPAGINAS(const std::string &file, int32_t pages, int32_t position)
{
    if (position == 1)
        counted_.clear();
    counted_.push_back({file, pages, position});
}

} // namespace host::output

namespace host::output {

void OutputServices::O_ENVIARMAIL(const std::string &, const std::string &pageList, const std::string &,
                                  const std::string &, const std::string &, const std::string &, uint8_t)
{
    mail_ = {};
    mail_.message = "El envío de correo no está disponible todavía; las páginas quedan en " + pageList;
    seams_.message(mail_.message, "Correo", ui::Icon::Information);
}

void OutputServices::WINEXPEXCEL(const std::vector<QHLRow> &, const std::vector<QDATRow> &,
                                 const std::vector<std::string> &, int16_t, const std::string &,
                                 const std::string &, uint8_t, uint8_t)
{
    exported_.clear();
    seams_.message("La exportación no está disponible todavía", "Exportacion", ui::Icon::Information);
}

} // namespace host::output
