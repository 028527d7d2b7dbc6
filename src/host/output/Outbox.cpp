#include "host/output/Outbox.h"

#include "host/output/SmtpClient.h"
#include "platform/report/OutputFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace host::output {

namespace {
// Readable by its owner only, as the trace.
const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::string readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}
} // namespace

Outbox::Outbox(MailSettings settings) : settings_(std::move(settings)) {}

std::string Outbox::sentFolder() const
{
    return QDir(QString::fromStdString(settings_.outbox)).filePath("enviados").toStdString();
}

std::string Outbox::moveToSent(const std::string &file) const
{
    const QString folder = QString::fromStdString(sentFolder());
    QDir().mkpath(folder);
    // A name of its own there too: a message of the same name and second
    // sent before keeps its file (rename never replaces one).
    const QFileInfo info(QString::fromStdString(file));
    QString base = info.fileName();
    if (base.endsWith(".enviando"))
        base.chop(int(std::strlen(".enviando")));
    const QString stem = base.left(base.size() - 4);   // without ".eml"
    for (int n = 1; n <= 999; ++n) {
        const QString target = QDir(folder).filePath(n == 1 ? base : stem + "-" + QString::number(n) + ".eml");
        if (QFile::rename(QString::fromStdString(file), target))
            return target.toStdString();
    }
    return {};
}

std::string Outbox::headerOf(const std::string &mime, const std::string &name)
{
    const std::string key = name + ": ";
    std::size_t at = 0;
    while (at < mime.size()) {
        std::size_t end = mime.find("\r\n", at);
        if (end == std::string::npos)
            end = mime.size();
        if (end == at)
            break;   // the headers end at the first empty line
        if (mime.compare(at, key.size(), key) == 0)
            return mime.substr(at + key.size(), end - at - key.size());
        at = end + 2;
    }
    return {};
}

namespace {
bool keep(Delivery &d, Delivery::Cause cause, std::string reason)
{
    d.state = Delivery::State::Kept;
    d.cause = cause;
    d.reason = std::move(reason);
    return false;
}
} // namespace

bool Outbox::canSend(Delivery &d) const
{
    using Cause = Delivery::Cause;
    if (!settings_.error.empty())
        return keep(d, Cause::Settings, settings_.error);
    if (settings_.server.empty())
        return keep(d, Cause::NoServer, "no hay servidor de correo configurado");
    return true;
}

bool Outbox::send(const std::string &from, const std::vector<std::string> &to, const std::string &mime, Delivery &d)
{
    using Cause = Delivery::Cause;
    if (!canSend(d))
        return false;
    if (to.empty())
        return keep(d, Cause::NoRecipient, "no hay destinatario de correo configurado");
    std::string error;
    if (!SmtpClient::send(settings_, from, to, mime, &error))
        return keep(d, Cause::Refused, error);
    d.state = Delivery::State::Sent;
    d.cause = Cause::None;
    d.reason.clear();
    return true;
}

Delivery Outbox::deliver(const MailMessage &message, const std::string &name)
{
    Delivery d;
    const std::string mime = message.mime();
    QDir outbox(QString::fromStdString(settings_.outbox));
    if (!outbox.mkpath(".")) {
        d.reason = "no se pudo crear la bandeja de salida " + settings_.outbox;
        return d;
    }
    // A name of its own: each message claims its file by creating it, so
    // two messages of the same second (two programs at once too) never
    // share one.
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    QString file;
    for (int n = 1; file.isEmpty() && n <= 999; ++n) {
        QString candidate = outbox.filePath(stamp + "-" + QString::fromStdString(name) +
                                            (n > 1 ? "-" + QString::number(n) : QString()) + ".eml");
        QFile claim(candidate);
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
            file = candidate;
    }
    if (file.isEmpty()) {
        d.reason = "no se pudo crear el mensaje en la bandeja de salida " + settings_.outbox;
        return d;
    }
    report::OutputFile eml(file.toStdString());
    if (!eml.open(kOwnerOnly) || eml.write(mime.data(), qint64(mime.size())) != qint64(mime.size()) ||
        !eml.commit()) {
        QFile::remove(file);
        d.reason = "no se pudo escribir el mensaje en la bandeja de salida " + settings_.outbox + "|" + eml.error();
        return d;
    }
    d.file = file.toStdString();
    if (!send(message.from, message.to, mime, d))
        return d;
    // Sent: kept among the sent messages, out of the outbox (a message
    // left there would be sent again).
    if (std::string moved = moveToSent(d.file); !moved.empty())
        d.file = moved;
    else if (QFile::remove(file))
        d.file.clear();
    return d;
}

WaitingMail Outbox::sendWaiting()
{
    WaitingMail w;
    QDir outbox(QString::fromStdString(settings_.outbox));
    const QStringList waiting = outbox.entryList({"*.eml"}, QDir::Files, QDir::Name);
    // Settings that cannot send leave every message where it is.
    if (Delivery d; !waiting.isEmpty() && !canSend(d)) {
        w.kept = int(waiting.size());
        w.reason = d.reason;
        return w;
    }
    for (const QString &name : waiting) {
        const QString file = outbox.filePath(name);
        // Claimed by the rename: another program sending the outbox at
        // the same time finds it gone.
        const QString claimed = file + ".enviando";
        if (!QFile::rename(file, claimed))
            continue;
        const std::string mime = readAll(claimed);
        const std::vector<std::string> to = MailSettings::splitAddresses(headerOf(mime, "To"));
        std::string from = headerOf(mime, "From");
        if (from.empty())
            from = settings_.from;
        Delivery d;
        if (!mime.empty() && send(from, to, mime, d)) {
            if (moveToSent(claimed.toStdString()).empty())
                QFile::remove(claimed);
            std::string recipients;
            for (const std::string &t : to)
                recipients += (recipients.empty() ? "" : ", ") + t;
            w.sent.push_back(recipients);
        } else {
            QFile::rename(claimed, file);
            if (w.kept++ == 0)
                w.reason = mime.empty() ? "no se pudo leer " + file.toStdString() : d.reason;
        }
    }
    return w;
}

} // namespace host::output
