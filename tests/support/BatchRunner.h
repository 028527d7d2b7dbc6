#pragma once
// Runs the built travo-batch as a user does, in a temporary folder of its own:
//
//   testsupport::BatchRunner batch_{TRAVO_BATCH_EXE, "travo-mycmd"};
//   auto r = batch_.onDb("init --demo");   // --db sqlite:<folder>/demo.db init --demo
//   EXPECT_EQ(r.code, 0) << r.err;
//
// Arguments go through the shell as written, so they may carry quotes;
// exec() passes each one as it stands and leaves nothing of its own in the folder;
// its code is -1 for a run that did not start or did not end (killed then).
// start() runs the tool beside the test, for a test that acts while it runs:
//
//   testsupport::BatchChild child = batch_.start({"--db=" + batch_.url(), "init"}, batch_.dir() / "err.txt");
//   ASSERT_NO_FATAL_FAILURE(child.signalWhen(SIGTERM, [&] { return ...; }));
//   if (child.endedFirst()) ...;  child.status() is the waitpid status, child.told() what it wrote

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct BatchResult {
    int code = -1;   // the exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// A travo-batch run started by BatchRunner::start(). Killed (SIGKILL) and
// waited for when it goes while still running, and by the kernel when the
// test program ends without it (killed outright), so no test leaves one behind.
class BatchChild {
public:
    BatchChild(pid_t pid, std::filesystem::path told) : pid_(pid), told_(std::move(told)), running_(pid > 0) {}
    ~BatchChild();
    BatchChild(BatchChild &&other) noexcept;
    BatchChild &operator=(BatchChild &&) = delete;
    BatchChild(const BatchChild &) = delete;
    BatchChild &operator=(const BatchChild &) = delete;

    // Whether the run has ended (waited for then, its status kept).
    bool ended();
    // Waits until the run ends or `ready` holds, and then sends it `signal`
    // and waits for it to end; endedFirst() tells whether it ended before.
    void signalWhen(int signal, const std::function<bool()> &ready);
    // Waits for the end; the exit status, -1 when it did not exit normally.
    int wait();
    bool endedFirst() const { return endedFirst_; }
    // How it ended, as waitpid gives it.
    int status() const { return status_; }
    // What it wrote so far, output and messages.
    std::string told() const;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_;
    std::filesystem::path told_;
    bool running_;
    bool endedFirst_ = false;
    int status_ = 0;
};

class BatchRunner {
public:
    // The folder is <temp>/<name>-<pid>, emptied now and removed with the object.
    BatchRunner(std::string exe, const std::string &name);
    ~BatchRunner();
    BatchRunner(const BatchRunner &) = delete;
    BatchRunner &operator=(const BatchRunner &) = delete;

    const std::filesystem::path &dir() const { return dir_; }
    // The SQLite database in the folder (not created until a command does).
    const std::string &url() const { return url_; }

    // travo-batch <args> in dir(), with no input.
    BatchResult run(const std::string &args) const;
    // travo-batch --db <url()> <args>.
    BatchResult onDb(const std::string &args) const;
    // travo-batch with these arguments, no shell between, in dir(); its output
    // is read from pipes, so the folder holds only what the tool writes.
    BatchResult exec(const std::vector<std::string> &args) const;
    // travo-batch with these arguments started beside the test, no shell
    // between, in dir(), with no input: its output and messages go to the
    // file `told`, and `env` is set for it besides the test's own.
    BatchChild start(const std::vector<std::string> &args, const std::filesystem::path &told,
                     const std::map<std::string, std::string> &env = {}) const;

private:
    std::string exe_;
    std::filesystem::path dir_;
    std::string url_;
};

} // namespace testsupport
