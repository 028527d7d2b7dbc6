#include "host/output/MailMessage.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QUuid>

#include <cstdio>
#include <cstdlib>

namespace host::output {

namespace {
bool plainAscii(const std::string &s)
{
    for (unsigned char c : s)
        if (c >= 128 || c < 32)
            return false;
    return true;
}

std::string join(const std::vector<std::string> &items)
{
    std::string out;
    for (const auto &i : items)
        out += (out.empty() ? "" : ", ") + i;
    return out;
}

// Header values never carry a line break (no header injection).
std::string oneLine(std::string s)
{
    for (char &c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

std::string crlf(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r')
            continue;
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}
} // namespace

std::string MailMessage::base64Lines(const std::string &data)
{
    QByteArray b = QByteArray(data.data(), qsizetype(data.size())).toBase64();
    std::string out;
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76).toStdString() + "\r\n";
    return out;
}

std::string MailMessage::headerText(const std::string &text)
{
    std::string t = oneLine(text);
    if (plainAscii(t))
        return t;
    return "=?UTF-8?B?" + QByteArray(t.data(), qsizetype(t.size())).toBase64().toStdString() + "?=";
}

std::string MailMessage::mime(const std::string &boundaryIn, const std::string &dateIn) const
{
    std::string boundary = boundaryIn.empty()
                               ? "=_travo_" + QUuid::createUuid().toString(QUuid::Id128).toStdString()
                               : boundaryIn;
    std::string date = dateIn;
    if (date.empty()) {
        QDateTime now = QDateTime::currentDateTime();
        int offset = now.offsetFromUtc() / 60;
        char zone[16];
        std::snprintf(zone, sizeof zone, "%c%02d%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60,
                      std::abs(offset) % 60);
        date = QLocale::c().toString(now, "ddd, dd MMM yyyy HH:mm:ss ").toStdString() + zone;
    }
    std::string domain = from.find('@') != std::string::npos ? from.substr(from.find('@') + 1) : "localhost";
    std::string m;
    m += "From: " + oneLine(from) + "\r\n";
    m += "To: " + oneLine(join(to)) + "\r\n";
    m += "Subject: " + headerText(subject) + "\r\n";
    m += "Date: " + date + "\r\n";
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::Id128).toStdString() + "@" + oneLine(domain) + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    m += "\r\n";
    m += "This is a multi-part message in MIME format.\r\n";
    m += "--" + boundary + "\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n";
    m += base64Lines(crlf(body));
    for (const auto &a : attachments) {
        std::string name = oneLine(a.fileName);
        for (char &c : name)
            if (c == '"' || c == '\\')
                c = '_';
        m += "--" + boundary + "\r\n";
        m += "Content-Type: " + oneLine(a.contentType) + "; name=\"" + name + "\"\r\n";
        m += "Content-Transfer-Encoding: base64\r\n";
        m += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
        m += base64Lines(a.data);
    }
    m += "--" + boundary + "--\r\n";
    return m;
}

} // namespace host::output
