#pragma once
// An output file (a PDF, a text export, a page copy, a mail message),
// written under a temporary name in its own folder (".NAME.XXXXXX") and
// given its name only by commit(), once everything is in. Any failed write, flush or close is
// kept: finish() and commit() then fail with the cause, the temporary file
// is removed and no file of the name appears (an older one stays as it
// was). Destroyed without commit(), it leaves nothing.
//
//   report::OutputFile f("/home/u/evaluacion.pdf");
//   if (!f.open()) return fail(f.error());
//   QPdfWriter pdf(&f); ...                 // or f.write(...)
//   if (!f.finish()) return fail(f.error()); // all on disk, not yet named
//   ... store what the output stands for ...
//   if (!f.commit()) return fail(f.error()); // named
//
// Tests make writes fail through FailWrites: while one lives, the files
// whose path it names fail their writes as a full disk does.

#include <QFileDevice>
#include <QIODevice>
#include <QTemporaryFile>

#include <functional>
#include <memory>
#include <string>

namespace report {

class OutputFile : public QIODevice {
public:
    explicit OutputFile(std::string path);
    ~OutputFile() override;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Creates the temporary file beside the path; false (with error())
    // when the folder cannot take it. `permissions`, when given, are the
    // file's from the start (a mail message readable by its owner only);
    // else those of the file it replaces, or of any new file of the user.
    bool open(QFileDevice::Permissions permissions = {});
    // Everything written so far flushed and on disk. False (the file
    // removed, error() set) when a write failed or the disk took it not.
    bool finish();
    // finish(), then the file takes its name. False (nothing named) on a
    // failure.
    bool commit();
    // commit() for an output whose work is already stored: when only the
    // rename fails, the complete file stays under its temporary name
    // (kept(), told in error()) instead of being removed.
    bool commitOrKeep();
    // The temporary name commitOrKeep() left the file under; empty otherwise.
    const std::string &kept() const { return kept_; }
    // Drops the file: nothing is named, the temporary file is removed.
    void discard();

    const std::string &path() const { return path_; }
    // The cause of the failure, naming the file ("No se pudo escribir el
    // archivo PATH: ..."); empty while nothing failed.
    const std::string &error() const { return error_; }
    bool failed() const { return !error_.empty(); }
    bool committed() const { return committed_; }

    bool isSequential() const override { return true; }

    // While one lives, writes to the files `fails` names fail.
    class FailWrites {
    public:
        explicit FailWrites(std::function<bool(const std::string &path)> fails);
        ~FailWrites();
        FailWrites(const FailWrites &) = delete;
        FailWrites &operator=(const FailWrites &) = delete;
    };

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool fail(const std::string &cause);
    bool name();

    std::string path_;
    std::unique_ptr<QTemporaryFile> file_;
    std::string error_;
    std::string kept_;
    bool faulty_ = false;
    bool keepUnnamed_ = false;
    bool finished_ = false;
    bool committed_ = false;
};

} // namespace report
