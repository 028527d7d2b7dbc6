#pragma once
// Spreadsheets written and read by openpyxl (python3-openpyxl), as another
// program than ours saves them. Without it a test skips with a message in a
// developer's checkout and fails under CI, which installs it.
//
//   QString python;
//   TRAVO_NEED_OPENPYXL(python);
//   testsupport::PythonRun r = testsupport::runPython(python, script, {path});

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// A Python that imports openpyxl (the system's first); empty when none does.
inline QString openpyxlPython()
{
    for (const QString &p : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(p, {"-c", "import openpyxl"});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return p;
    }
    return {};
}

struct PythonRun {
    int code = -1;
    std::string out, err;
};

inline PythonRun runPython(const QString &python, const QString &script, const QStringList &args = {})
{
    QProcess p;
    p.start(python, QStringList{"-c", script} + args);
    PythonRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.err = "python did not finish";
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

} // namespace testsupport

#define TRAVO_NEED_OPENPYXL(python)                                                                  \
    do {                                                                                             \
        (python) = testsupport::openpyxlPython();                                                    \
        if ((python).isEmpty()) {                                                                    \
            if (qEnvironmentVariableIsSet("CI"))                                                     \
                FAIL() << "python3-openpyxl is missing (scripts/install-deps.sh installs it)";      \
            GTEST_SKIP() << "python3-openpyxl is not installed: apt-get install python3-openpyxl";   \
        }                                                                                            \
    } while (0)
