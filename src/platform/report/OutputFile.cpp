#include "platform/report/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace report {

namespace {

std::function<bool(const std::string &)> &fault()
{
    static std::function<bool(const std::string &)> f;
    return f;
}

} // namespace

OutputFile::FailWrites::FailWrites(std::function<bool(const std::string &path)> fails) { fault() = std::move(fails); }

OutputFile::FailWrites::~FailWrites() { fault() = nullptr; }

OutputFile::OutputFile(std::string path) : path_(std::move(path)), file_(QString::fromStdString(path_)) {}

OutputFile::~OutputFile()
{
    if (!committed_)
        discard();
}

bool OutputFile::fail(const std::string &cause)
{
    if (error_.empty())
        error_ = "No se pudo escribir el archivo " + path_ + ": " + cause;
    discard();
    return false;
}

bool OutputFile::open(QFileDevice::Permissions permissions)
{
    error_.clear();
    finished_ = committed_ = false;
    faulty_ = fault() && fault()(path_);
    if (!file_.open(QIODevice::WriteOnly)) {
        error_ = "No se pudo crear el archivo " + path_ + ": " + file_.errorString().toStdString();
        return false;
    }
    if (permissions && !file_.setPermissions(permissions))
        return fail(file_.errorString().toStdString());
    return QIODevice::open(QIODevice::WriteOnly);
}

qint64 OutputFile::writeData(const char *data, qint64 size)
{
    if (!error_.empty() || finished_)
        return -1;
    if (faulty_) {
        error_ = "No se pudo escribir el archivo " + path_ + ": " + std::strerror(ENOSPC);
        return -1;
    }
    const qint64 written = file_.write(data, size);
    if (written != size) {
        error_ = "No se pudo escribir el archivo " + path_ + ": " + file_.errorString().toStdString();
        return -1;
    }
    return written;
}

bool OutputFile::finish()
{
    if (finished_)
        return error_.empty();
    if (!error_.empty())
        return fail(error_);
    if (!file_.isOpen())
        return fail("no está abierto");
    if (faulty_)
        return fail(std::strerror(ENOSPC));
    if (!file_.flush() || file_.error() != QFileDevice::NoError)
        return fail(file_.errorString().toStdString());
    if (::fsync(file_.handle()) != 0)
        return fail(std::strerror(errno));
    finished_ = true;
    return true;
}

bool OutputFile::commit()
{
    if (committed_)
        return true;
    if (!finish())
        return false;
    if (!file_.commit()) {
        error_ = "No se pudo escribir el archivo " + path_ + ": " + file_.errorString().toStdString();
        QIODevice::close();
        return false;
    }
    committed_ = true;
    QIODevice::close();
    return true;
}

void OutputFile::discard()
{
    if (file_.isOpen())
        file_.cancelWriting();
    if (file_.isOpen())
        file_.commit();   // cancelled: removes the temporary file, names nothing
    if (isOpen())
        QIODevice::close();
}

} // namespace report
