/*
 * Runs a private PostgreSQL cluster through a shell script, with a unique temporary folder naming
 * the cluster in each command. The constructor makes the folder, launches a detached watchdog,
 * runs "start" and cuts the URL out of its output; the destructor runs "stop". A failed start does
 * not throw: it leaves url_ empty and the reason in failure_.
 */
#include "OwnCluster.h"

#include <QProcess>
#include <QStringList>

#include <filesystem>

#include <stdlib.h>
#include <unistd.h>

namespace testsupport {
namespace {

const QString kClusterScript = QStringLiteral(TRAVO_SOURCE_DIR "/scripts/pg-test-cluster.sh");

} // namespace

OwnCluster::OwnCluster()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "travo-cluster.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        failure_ = "mkdtemp " + pattern;
        return;
    }
    dir_ = QString::fromStdString(pattern);
    // Launched before "start", so a test program killed while the server is coming up is covered
    // too. setsid gives the watchdog a session of its own, out of reach of signals sent to the
    // test's process group.
    QProcess::startDetached("setsid", {"sh", "-c", "while kill -0 \"$1\" 2>/dev/null; do sleep 2; done; \"$2\" stop \"$3\"",
                                       "watchdog", QString::number(::getpid()), kClusterScript, dir_});
    QString out;
    if (!run("start", &out))
        return;
    // export TRAVO_TEST_PG_URL='...'
    const qsizetype open = out.indexOf('\''), close = out.lastIndexOf('\'');
    if (open >= 0 && close > open)
        url_ = out.mid(open + 1, close - open - 1).toStdString();
    else
        failure_ = "start said: " + out.toStdString();
}

OwnCluster::~OwnCluster()
{
    // dir_ is empty only when mkdtemp failed, so a cluster whose start failed is stopped as well.
    if (!dir_.isEmpty())
        run("stop");
}

bool OwnCluster::run(const char *command, QString *out)
{
    QProcess p;
    p.start(kClusterScript, {command, dir_});
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        failure_ = std::string(command) + ": " + p.readAllStandardError().toStdString();
        return false;
    }
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return true;
}

} // namespace testsupport
