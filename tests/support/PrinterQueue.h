#pragma once
// Printer queues for tests.
//
//   testsupport::NoPrinters none;               // the system has no printer while it lives
//   auto q = testsupport::TestQueue::shared();  // the queue scripts/test.sh starts, if any
//   testsupport::OwnCupsServer own;             // a server of the test's own (own.start())
//
// A test queue writes each job it prints into its folder as JOB.pdf, with
// the job's name in JOB.title, its options in JOB.options and its copies
// in JOB.copies (scripts/cups-test-queue.sh). The programs that include this link
// travo_platform_report (libcups).

#include "support/ShortTempDir.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

// Points libcups (and Qt's print support over it) at a server of the
// environment's CUPS_SERVER, or `server`; put back when destroyed.
class CupsServerAt {
public:
    explicit CupsServerAt(const std::string &server)
        : had_(qEnvironmentVariableIsSet("CUPS_SERVER")), previous_(qgetenv("CUPS_SERVER"))
    {
        qputenv("CUPS_SERVER", QByteArray::fromStdString(server));
        cupsSetServer(server.c_str());
    }
    ~CupsServerAt()
    {
        if (had_)
            qputenv("CUPS_SERVER", previous_);
        else
            qunsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
    }
    CupsServerAt(const CupsServerAt &) = delete;
    CupsServerAt &operator=(const CupsServerAt &) = delete;

private:
    bool had_;
    QByteArray previous_;
};

// While it lives there is no printer: CUPS is asked on a socket that no
// server listens on.
class NoPrinters {
public:
    NoPrinters() : at_(dir_.filePath("no-server.sock").toStdString()) {}

private:
    QTemporaryDir dir_;
    CupsServerAt at_;
};

struct TestQueue {
    std::string queue;   // its name
    std::string out;     // the folder its jobs are written to

    // The one scripts/test.sh started (TRAVO_TEST_CUPS_QUEUE, TRAVO_TEST_CUPS_OUT).
    static std::optional<TestQueue> shared()
    {
        const char *queue = std::getenv("TRAVO_TEST_CUPS_QUEUE");
        const char *out = std::getenv("TRAVO_TEST_CUPS_OUT");
        if (!queue || !*queue || !out || !*out || !std::getenv("CUPS_SERVER"))
            return std::nullopt;
        return TestQueue{queue, out};
    }

    // The job's state once it has ended (completed, aborted, cancelled),
    // or the last state seen when it did not end within a minute.
    ipp_jstate_t waitForJob(int id) const
    {
        ipp_jstate_t state = IPP_JSTATE_PENDING;
        for (int i = 0; i < 600; ++i) {
            cups_job_t *jobs = nullptr;
            const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
            for (int j = 0; j < n; ++j)
                if (jobs[j].id == id)
                    state = jobs[j].state;
            cupsFreeJobs(n, jobs);
            if (state >= IPP_JSTATE_CANCELED)
                return state;
            QThread::msleep(100);
        }
        return state;
    }
    // Whether the job's options hold `option` ("landscape", "media=Letter").
    bool hasOption(int id, const std::string &option) const
    {
        const QStringList options = QString::fromStdString(read(id, ".options")).split(' ', Qt::SkipEmptyParts);
        return options.contains(QString::fromStdString(option));
    }
    std::string file(int id, const char *extension) const
    {
        return out + "/" + std::to_string(id) + extension;
    }
    // A text file the queue wrote for the job, without its last line end.
    std::string read(int id, const char *extension) const
    {
        QFile f(QString::fromStdString(file(id, extension)));
        if (!f.open(QIODevice::ReadOnly))
            return "<missing " + file(id, extension) + ">";
        return f.readAll().trimmed().toStdString();
    }
};

// What a poppler tool prints for a PDF; empty when the tool is missing.
inline std::string poppler(const char *tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000))
        return {};
    return p.readAllStandardOutput().toStdString();
}

inline std::string pdfText(const std::string &pdf)
{
    return poppler("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
}

// The number of pages of a PDF (pdfinfo), -1 when it cannot be told.
inline int pdfPages(const std::string &pdf)
{
    const std::string info = poppler("pdfinfo", {QString::fromStdString(pdf)});
    const std::string key = "Pages:";
    const std::size_t at = info.find(key);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + key.size());
}

// A CUPS server of the test's own in a temporary folder
// (scripts/cups-test-queue.sh), with libcups pointed at it from start()
// until it is destroyed. Stopped and its folder removed by stop() or when
// destroyed, on failure too.
class OwnCupsServer {
public:
    explicit OwnCupsServer(std::string script) : script_(std::move(script)) {}
    ~OwnCupsServer()
    {
        stop();
        at_.reset();
    }
    OwnCupsServer(const OwnCupsServer &) = delete;
    OwnCupsServer &operator=(const OwnCupsServer &) = delete;

    // False (with the script's message in `error`) when it could not start.
    bool start(std::string *error)
    {
        if (!parent_.isValid()) {
            *error = "no temporary folder";
            return false;
        }
        // The server may run as another user (root runs it as travo-cups).
        QFile::setPermissions(parent_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther);
        folder_ = parent_.filePath("cups").toStdString();
        QProcess p;
        p.start(QString::fromStdString(script_), {"start", QString::fromStdString(folder_)});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            *error = p.readAllStandardError().toStdString();
            stop();
            return false;
        }
        running_ = true;
        queue_ = TestQueue{"travo-test", folder_ + "/out"};
        at_.emplace(folder_ + "/cups.sock");
        return true;
    }
    // Stops the server: its queue is gone as far as a client can tell
    // (libcups still asks at its socket until the object is destroyed).
    void stop()
    {
        if (folder_.empty())
            return;
        QProcess p;
        p.start(QString::fromStdString(script_), {"stop", QString::fromStdString(folder_)});
        p.waitForFinished(60000);
        running_ = false;
        folder_.clear();
    }
    bool running() const { return running_; }
    const TestQueue &queue() const { return queue_; }

private:
    std::string script_;
    ShortTempDir parent_;   // the socket's path must stay short
    std::string folder_;
    bool running_ = false;
    TestQueue queue_;
    std::optional<CupsServerAt> at_;
};

} // namespace testsupport
