#include "host/output/MailSettings.h"

#include "platform/ui/Ini.h"

#include <QDir>
#include <QStandardPaths>

namespace host::output {

namespace {
std::string trim(std::string s)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.back()))
        s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && blank(s[i]))
        ++i;
    return s.substr(i);
}
} // namespace

std::vector<std::string> MailSettings::splitAddresses(const std::string &list)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : list + ",") {
        if (c == ',' || c == ';') {
            cur = trim(cur);
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    return out;
}

std::string MailSettings::defaultOutbox()
{
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + "/.local/share";
    return QDir(data).filePath("travo/salida").toStdString();
}

MailSettings MailSettings::read(const ui::Ini *ini)
{
    MailSettings s;
    if (ini) {
        s.server = trim(ini->fetch("Correo", "Servidor"));
        s.user = trim(ini->fetch("Correo", "Usuario"));
        s.password = ini->fetch("Correo", "Clave");
        s.from = trim(ini->fetch("Correo", "Remitente"));
        s.to = splitAddresses(ini->fetch("Correo", "Destinatario"));
        s.outbox = trim(ini->fetch("Correo", "Bandeja"));
        s.insecureTls = trim(ini->fetch("Correo", "TlsInseguro")) == "1";
    }
    if (s.outbox.empty())
        s.outbox = defaultOutbox();
    if (s.from.empty())
        s.from = s.user.find('@') != std::string::npos ? s.user : "travo@localhost";
    return s;
}

} // namespace host::output
