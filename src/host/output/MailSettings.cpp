#include "host/output/MailSettings.h"

#include "platform/ui/Ini.h"

#include <QDir>
#include <QStandardPaths>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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
// Where the password may go, for the messages that send the user there.
std::string wherePasswordGoes()
{
    return std::string("póngala en la variable de entorno ") + MailSettings::kPasswordVariable +
           " o en un archivo que solo su dueño pueda leer (chmod 600), nombrado en [Correo] ArchivoClave";
}

// The first line of a password file only its owner can read; false with the reason.
bool readPasswordFile(const std::string &path, std::string &password, std::string &error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = "no se puede leer el archivo de la clave de correo " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "el archivo de la clave de correo " + path + " no es un archivo común";
        return false;
    }
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        ::close(fd);
        error = "otros usuarios pueden leer el archivo de la clave de correo " + path +
                ": déjelo solo para su dueño (chmod 600 " + path + ")";
        return false;
    }
    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < 4096;)
        text.append(buf, std::size_t(n));
    ::close(fd);
    password = text.substr(0, text.find_first_of("\r\n"));
    if (password.empty()) {
        error = "el archivo de la clave de correo " + path + " está vacío";
        return false;
    }
    return true;
}

} // namespace

bool MailSettings::isAddress(std::string_view address)
{
    const std::size_t at = address.find('@');
    if (at == 0 || at == std::string_view::npos || at + 1 == address.size())
        return false;
    for (unsigned char c : address)
        if (c <= ' ' || c == 0x7f || c == '<' || c == '>' || c == '"' || c == ',' || c == ';' || c == '(' ||
            c == ')' || c == '\\')
            return false;
    return true;
}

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

std::string MailSettings::serverUrl() const
{
    return server.find("://") == std::string::npos ? "smtp://" + server : server;
}

namespace {
// Where the login of smtp://user:password@host ends (at '@'); npos without one.
std::size_t loginEnd(const std::string &url)
{
    const std::size_t start = url.find("://") + 3;
    const std::size_t at = url.find('@', start);
    return at != std::string::npos && url.find('/', start) > at ? at : std::string::npos;
}
} // namespace

bool MailSettings::loginInServer() const
{
    return loginEnd(serverUrl()) != std::string::npos;
}

std::string MailSettings::shownServer() const
{
    std::string url = serverUrl();
    if (const std::size_t at = loginEnd(url); at != std::string::npos) {
        const std::size_t start = url.find("://") + 3;
        url.erase(start, at + 1 - start);
    }
    return url;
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
        if (!ini->fetch("Correo", "Clave").empty())
            s.error = "el archivo " + ini->path() +
                      " guarda la clave del correo sin cifrar ([Correo] Clave): bórrela de ahí y " +
                      wherePasswordGoes();
        s.from = trim(ini->fetch("Correo", "Remitente"));
        s.to = splitAddresses(ini->fetch("Correo", "Destinatario"));
        s.outbox = trim(ini->fetch("Correo", "Bandeja"));
        s.insecureTls = trim(ini->fetch("Correo", "TlsInseguro")) == "1";
        if (const std::size_t at = loginEnd(s.serverUrl());
            s.error.empty() && at != std::string::npos && s.serverUrl().find(':', s.serverUrl().find("://") + 3) < at)
            s.error = "la dirección del servidor de correo " + s.shownServer() +
                      " lleva la clave ([Correo] Servidor): quítela de ahí y " + wherePasswordGoes();
        const std::string file = trim(ini->fetch("Correo", "ArchivoClave"));
        if (s.error.empty() && !s.user.empty()) {
            if (const char *env = std::getenv(kPasswordVariable); env && *env)
                s.password = env;
            else if (!file.empty())
                readPasswordFile(file, s.password, s.error);
            else
                s.error = "falta la clave del usuario de correo " + s.user + ": " + wherePasswordGoes();
        }
    }
    if (s.outbox.empty())
        s.outbox = defaultOutbox();
    if (s.from.empty())
        s.from = s.user.find('@') != std::string::npos ? s.user : "travo@localhost";
    return s;
}

} // namespace host::output
