// The batch runner tells a run that did not happen as such: a program that
// cannot be started is no exit status 0 whose empty output a test would
// take for a quiet success. A run started beside a test goes with it, even
// when the test program is killed outright.

#include "support/BatchRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(BatchRunner, aProgramThatDoesNotStartHasNoExitStatus)
{
    testsupport::BatchRunner batch("/nonexistent/travo-batch", "travo-runner-test");
    const testsupport::BatchResult r = batch.exec({"version"});
    EXPECT_EQ(r.code, -1);
    EXPECT_NE(r.err.find("/nonexistent/travo-batch"), std::string::npos) << r.err;
    const std::filesystem::path dir = batch.dir();
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// Whether the process is gone or left only as a zombie for its new parent.
bool dead(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

TEST(BatchChild, endsWithTheTestProgramKilledOutright)
{
    testsupport::BatchRunner batch("/bin/sleep", "travo-child-test");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // The "test program": starts its child, then ends without running
        // any destructor, as a SIGKILL would end it.
        ::close(fds[0]);
        auto *child = new testsupport::BatchChild(batch.start({"300"}, batch.dir() / "told.txt"));
        const pid_t pid = child->pid();
        ::_exit(::write(fds[1], &pid, sizeof pid) == sizeof pid ? 0 : 1);
    }
    ::close(fds[1]);
    pid_t sleeper = 0;
    const bool told = ::read(fds[0], &sleeper, sizeof sleeper) == sizeof sleeper;
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    ASSERT_TRUE(told && sleeper > 0);
    bool gone = dead(sleeper);
    for (int i = 0; i < 1000 && !gone; ++i) {   // the kernel's signal, at most a few seconds away
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        gone = dead(sleeper);
    }
    if (!gone)
        ::kill(sleeper, SIGKILL);   // not left behind either way
    EXPECT_TRUE(gone) << "the run outlived the program that started it";
}

} // namespace
