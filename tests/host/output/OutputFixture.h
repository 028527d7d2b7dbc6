#pragma once
// A session without tables, scripted seams and a settings file in a
// temporary folder, for the host's output operations.

#include "host/output/OutputServices.h"
#include "support/ShortTempDir.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ini.h"
#include "platform/ui/ScriptedSeams.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace outputtest {

inline std::string readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing " + path.toStdString() + ">";
    return f.readAll().toStdString();
}

// Runs python3 (Debian's, which has aiosmtpd) on a script; its standard output.
inline std::string python(const QString &script, const QStringList &args = {}, int *exitCode = nullptr)
{
    QProcess p;
    p.start("/usr/bin/python3", QStringList{"-c", script} + args);
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitCode();
    return (p.readAllStandardOutput() + p.readAllStandardError()).toStdString();
}

class OutputFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        session = std::make_unique<host::Session>(db::Connection::open("sqlite::memory:"));
        ini.init(dir.filePath("COMPRAS.INI").toStdString());
        ini.update("Correo", "Bandeja", dir.filePath("salida").toStdString());
        services = std::make_unique<host::output::OutputServices>(*session, seams, &ini);
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    testsupport::ShortTempDir dir;
    std::unique_ptr<host::Session> session;
    ui::ScriptedSeams seams;
    ui::Ini ini;
    std::unique_ptr<host::output::OutputServices> services;
};

} // namespace outputtest
