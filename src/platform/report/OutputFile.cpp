/*
 * Streams output through a QTemporaryFile and renames it over the target as the last step. The
 * calls run open(), writes, finish(), then commit() or commitOrKeep(), which call finish()
 * themselves if it has not run. The first failure stays in error_ and blocks the later steps until
 * open() clears it.
 */
#include "platform/report/OutputFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace report {

namespace {

// One predicate shared by every OutputFile in the process; it is empty unless a FailWrites has set
// it.
std::function<bool(const std::string &)> &fault()
{
    static std::function<bool(const std::string &)> f;
    return f;
}

// The permissions a new file of the user gets.
mode_t newFileMode()
{
    // Computed once, because umask() can only be read by setting it, which changes the whole
    // process for a moment. With a mask of 022 the result is 0666 & ~022 = 0644.
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

} // namespace

OutputFile::FailWrites::FailWrites(std::function<bool(const std::string &path)> fails) { fault() = std::move(fails); }

OutputFile::FailWrites::~FailWrites() { fault() = nullptr; }

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {}

OutputFile::~OutputFile()
{
    // After commitOrKeep() has kept a file, file_ is already null, so this discard() leaves the
    // kept file in place.
    if (!committed_)
        discard();
}

bool OutputFile::fail(const std::string &cause)
{
    // The first cause wins, so passing error_ back in, as finish() does, does not prefix the
    // message twice.
    if (error_.empty())
        error_ = "No se pudo escribir el archivo " + path_ + ": " + cause;
    discard();
    return false;
}

bool OutputFile::open(QFileDevice::Permissions permissions)
{
    error_.clear();
    kept_.clear();
    finished_ = committed_ = false;
    // Asked once per open(): a FailWrites created or destroyed later does not affect this file.
    faulty_ = fault() && fault()(path_);
    const QFileInfo target(QString::fromStdString(path_));
    // A name of its own beside the file: the rename stays in one folder,
    // and a run stopped after its work was stored leaves the whole output
    // there under this name.
    file_ = std::make_unique<QTemporaryFile>(target.absolutePath() + "/." + target.fileName() + ".XXXXXX");
    if (!file_->open()) {
        error_ = "No se pudo crear el archivo " + path_ + ": " + file_->errorString().toStdString();
        file_.reset();
        return false;
    }
    if (permissions) {
        if (!file_->setPermissions(permissions))
            return fail(file_->errorString().toStdString());
    } else {
        struct stat old;
        // QTemporaryFile creates its file for the owner only, so the mode has to be set. The mask
        // drops the file type bits: 0100640 gives 0640.
        const mode_t mode = ::stat(path_.c_str(), &old) == 0 ? mode_t(old.st_mode & 07777) : newFileMode();
        if (::fchmod(file_->handle(), mode) != 0)
            return fail(std::strerror(errno));
    }
    return QIODevice::open(QIODevice::WriteOnly);
}

qint64 OutputFile::writeData(const char *data, qint64 size)
{
    // Refusing writes after finish() keeps the synced content identical to what gets named.
    if (!error_.empty() || finished_ || !file_)
        return -1;
    if (faulty_) {
        error_ = "No se pudo escribir el archivo " + path_ + ": " + std::strerror(ENOSPC);
        return -1;
    }
    const qint64 written = file_->write(data, size);
    // A short write counts as a failure too. The temporary file stays until finish() or discard()
    // removes it.
    if (written != size) {
        error_ = "No se pudo escribir el archivo " + path_ + ": " + file_->errorString().toStdString();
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
    if (!file_ || !file_->isOpen())
        return fail("no está abierto");
    if (faulty_)
        return fail(std::strerror(ENOSPC));
    if (!file_->flush() || file_->error() != QFileDevice::NoError)
        return fail(file_->errorString().toStdString());
    if (::fsync(file_->handle()) != 0)
        return fail(std::strerror(errno));
    finished_ = true;
    return true;
}

bool OutputFile::commit()
{
    keepUnnamed_ = false;
    return name();
}

bool OutputFile::commitOrKeep()
{
    keepUnnamed_ = true;
    const bool ok = name();
    keepUnnamed_ = false;
    return ok;
}

bool OutputFile::name()
{
    if (committed_)
        return true;
    if (!finish())
        return false;
    const std::string temp = file_->fileName().toStdString();
    file_->close();
    // Checked before the rename, so a file whose close failed never replaces the older one.
    if (file_->error() != QFileDevice::NoError)
        return fail(file_->errorString().toStdString());
    if (std::rename(temp.c_str(), path_.c_str()) != 0) {
        const std::string cause = std::strerror(errno);
        if (!keepUnnamed_)
            return fail(cause);
        // Without this, destroying the QTemporaryFile would delete the file being kept.
        file_->setAutoRemove(false);
        file_.reset();
        kept_ = temp;
        error_ = "No se pudo escribir el archivo " + path_ + ": " + cause + "; el informe completo quedó en " + temp;
        QIODevice::close();
        return false;
    }
    file_->setAutoRemove(false);
    file_.reset();
    committed_ = true;
    QIODevice::close();
    return true;
}

void OutputFile::discard()
{
    // The temporary file goes with its object.
    file_.reset();
    if (isOpen())
        QIODevice::close();
}

} // namespace report
