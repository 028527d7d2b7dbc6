/*
 * Keeps one libxlsxwriter workbook between open() and close(). open() creates it in the object's
 * temporary folder and lends the pointer to the caller; close() finishes it, reads its bytes back
 * and commits them to path_. book_ is non-null just while a workbook is open, which is what
 * close() and the destructor test.
 */
#include "host/output/XlsxOutput.h"

#include "platform/report/OutputFile.h"

#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

#include <utility>

namespace host::output {

XlsxOutput::XlsxOutput(std::string path, std::string what) : path_(std::move(path)), what_(std::move(what)) {}

XlsxOutput::~XlsxOutput()
{
    if (book_)
        lxw_workbook_free(book_);
}

bool XlsxOutput::fail(std::string *error, const std::string &why)
{
    if (error)
        *error = why;
    return false;
}

// Call it once per object: a second call would overwrite book_ without freeing the first workbook.
// The pointer stays owned here, so the caller must not free it.
lxw_workbook *XlsxOutput::open(std::string *error)
{
    if (!work_.isValid()) {
        fail(error, "No se pudo preparar " + what_ + " " + path_ + ": " + work_.errorString().toStdString());
        return nullptr;
    }
    tempPath_ = QDir(work_.path()).filePath("libro.xlsx").toStdString();
    book_ = workbook_new(tempPath_.c_str());
    if (!book_)
        fail(error, "No se pudo crear " + what_ + " " + path_);
    return book_;
}

bool XlsxOutput::close(std::string *error)
{
    if (!book_)
        return fail(error, "No se pudo escribir " + what_ + " " + path_ + ": no está abierto");
    // workbook_close frees the workbook whatever it answers.
    const lxw_error rc = workbook_close(std::exchange(book_, nullptr));
    if (rc != LXW_NO_ERROR)
        return fail(error, "No se pudo escribir " + what_ + " " + path_ + ": " + lxw_strerror(rc));
    QFile written(QString::fromStdString(tempPath_));
    if (!written.open(QIODevice::ReadOnly))
        return fail(error, "No se pudo escribir " + what_ + " " + path_ + ": " + written.errorString().toStdString());
    const QByteArray data = written.readAll();
    report::OutputFile out(path_);
    // commit() comes last and only after the full byte count went in, so a short write ends
    // without it.
    if (!out.open() || out.write(data) != data.size() || !out.commit())
        return fail(error, out.error());
    return true;
}

} // namespace host::output
