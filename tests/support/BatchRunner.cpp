/*
 * Runs a command-line program in a temporary folder of the runner's own and hands back its exit
 * code and output. run() goes through the shell, exec() starts the program directly with a time
 * limit, and start() forks it and returns a BatchChild for a test that must signal it midway. A
 * BatchChild keeps running_ true until the process has been reaped, and its destructor kills what
 * is left.
 */
#include "BatchRunner.h"
#include "ShortTemp.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace fs = std::filesystem;

namespace testsupport {
namespace {

// A file that cannot be opened gives an empty string.
std::string readFile(const fs::path &p)
{
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace

// The process id keeps test programs running side by side apart. A folder left under the same name
// is emptied first, so two live runners in one process need different names.
BatchRunner::BatchRunner(std::string exe, const std::string &name)
    : exe_(std::move(exe)), dir_(shortTempRoot() / (name + "-" + std::to_string(::getpid())))
{
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    url_ = "sqlite:" + (dir_ / "demo.db").string();
}

BatchRunner::~BatchRunner()
{
    // With an error code remove_all() reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

// The arguments are one string that the shell splits, so quoting is up to the caller; exec()
// passes them on untouched.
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
    BatchResult r;
    // A program that does not start leaves the result's code as constructed, with the reason in
    // err.
    if (!p.waitForStarted()) {
        r.err = exe_ + ": " + p.errorString().toStdString();
        return r;
    }
    const bool finished = p.waitForFinished(120000);
    if (!finished) {   // killed and waited for: nothing left running
        p.kill();
        p.waitForFinished();
    }
    // The exit code counts only after a normal end; a crash or a run past the limit gives -1.
    r.code = finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    if (!finished)
        r.err += exe_ + ": did not end within 120 s, killed";
    return r;
}

// execve() does not search PATH, and it runs after the change to dir_, so a relative exe_ would be
// looked up from there.
BatchChild BatchRunner::start(const std::vector<std::string> &args, const fs::path &told,
                              const std::map<std::string, std::string> &env) const
{
    std::vector<std::string> argv{exe_};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char *> pointers;
    for (std::string &a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    // The environment is made before the fork: between fork and exec the
    // child of a program with threads may only make async-signal-safe calls.
    std::vector<std::string> environment;
    // Inherited variables that env sets again are left out, so each of those appears once:
    // "HOME=/x" is compared as "HOME".
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!env.contains(entry.substr(0, entry.find('='))))
            environment.push_back(entry);
    }
    for (const auto &[name, value] : env)
        environment.push_back(name + "=" + value);
    std::vector<char *> envp;
    for (std::string &e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::fflush(nullptr);
    // Taken before the fork. If the parent dies before prctl() takes effect, no signal would come;
    // the child notices by its changed parent and exits with 127.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Killed with the test program, however that ends.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(127);
        const int in = ::open("/dev/null", O_RDONLY);
        // Opened before chdir(), so a relative path means the same file here as in told().
        const int out = ::open(told.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || ::chdir(dir_.c_str()) != 0)
            ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execve(pointers[0], pointers.data(), envp.data());
        ::_exit(127);
    }
    EXPECT_GE(pid, 0) << "fork";
    return BatchChild(pid, told);
}

BatchChild::BatchChild(BatchChild &&other) noexcept
    : pid_(other.pid_), told_(std::move(other.told_)), running_(other.running_), endedFirst_(other.endedFirst_), status_(other.status_)
{
    // The moved-from object must no longer kill or reap the process.
    other.running_ = false;
}

BatchChild::~BatchChild()
{
    if (running_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool BatchChild::ended()
{
    // Does not block. Once reaped, the process is not waited for again, since its id may be
    // reused.
    if (running_ && pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_)
        running_ = false;
    return !running_;
}

// Polls every millisecond and signals once ready() holds. A child that ends earlier sets
// endedFirst_ and gets no signal. It then blocks until the child is gone, so the signal must be
// one that ends it.
void BatchChild::signalWhen(int signal, const std::function<bool()> &ready)
{
    endedFirst_ = false;
    ASSERT_GT(pid_, 0) << "not started";
    for (;;) {
        if (ended()) {
            endedFirst_ = true;
            return;
        }
        if (ready())
            break;
        ::usleep(1000);
    }
    ::kill(pid_, signal);
    ASSERT_EQ(::waitpid(pid_, &status_, 0), pid_);
    running_ = false;
}

std::string BatchChild::told() const { return readFile(told_); }

int BatchChild::wait()
{
    // Skipped when the child was already reaped; the status kept then gives the code, or -1 if a
    // signal ended it.
    if (running_ && pid_ > 0 && ::waitpid(pid_, &status_, 0) == pid_)
        running_ = false;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

} // namespace testsupport
