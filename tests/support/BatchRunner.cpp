#include "BatchRunner.h"
#include "ShortTemp.h"

#include <QProcess>
#include <QStringList>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {
namespace {

std::string readFile(const fs::path &p)
{
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace

BatchRunner::BatchRunner(std::string exe, const std::string &name)
    : exe_(std::move(exe)), dir_(shortTempRoot() / (name + "-" + std::to_string(::getpid())))
{
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    url_ = "sqlite:" + (dir_ / "demo.db").string();
}

BatchRunner::~BatchRunner()
{
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

BatchResult BatchRunner::run(const std::string &args) const
{
    const fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
    // Run in the folder, so that whatever the tool writes beside it stays there.
    const std::string cmd = "cd '" + dir_.string() + "' && " + exe_ + " " + args + " >" + out.string() + " 2>" +
                            err.string() + " </dev/null";
    BatchResult r;
    const int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    return r;
}

BatchResult BatchRunner::onDb(const std::string &args) const { return run("--db " + url_ + " " + args); }

BatchResult BatchRunner::exec(const std::vector<std::string> &args) const
{
    QStringList list;
    for (const std::string &a : args)
        list << QString::fromStdString(a);
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(dir_.string()));
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QString::fromStdString(exe_), list);
    p.waitForFinished(120000);
    BatchResult r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

} // namespace testsupport
