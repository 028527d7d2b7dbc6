// The PostgreSQL server stopped while travo-batch generates purchase
// orders, then started again and the generation run once more: the first
// run stored all of its orders or none, and the second adds what is
// missing without ordering an item twice. The cluster is the test's own
// (stopping the suite's would cut the tests running beside it).

#include "support/BatchRunner.h"
#include "support/DbTest.h"

#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

const std::string kClusterScript = TRAVO_SOURCE_DIR "/scripts/pg-test-cluster.sh";

std::string shellQuoted(const std::string &s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A command's exit status and standard output.
int shell(const std::string &command, std::string *out = nullptr)
{
    FILE *p = ::popen(command.c_str(), "r");
    if (!p)
        return -1;
    char buf[4096];
    std::string text;
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        text.append(buf, n);
    const int status = ::pclose(p);
    if (out)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FailoverGeneration : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testsupport::pgTestUrl().empty())
            GTEST_SKIP() << "no PostgreSQL test cluster";
        std::string pattern = (fs::temp_directory_path() / "travo-failover.XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        dir_ = pattern;
        // Should the test program be killed outright, a watchdog stops the cluster.
        shell("setsid sh -c 'while kill -0 \"$1\" 2>/dev/null; do sleep 2; done; \"$2\" stop \"$3\"' watchdog " +
              std::to_string(::getpid()) + " " + shellQuoted(kClusterScript) + " " + shellQuoted(dir_) +
              " </dev/null >/dev/null 2>&1 &");
        std::string out;
        ASSERT_EQ(shell(shellQuoted(kClusterScript) + " start " + shellQuoted(dir_), &out), 0) << out;
        const std::size_t open = out.find('\''), close = out.rfind('\'');
        ASSERT_TRUE(open != std::string::npos && close > open) << out;
        url_ = out.substr(open + 1, close - open - 1);
    }
    void TearDown() override
    {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (!dir_.empty())
            shell(shellQuoted(kClusterScript) + " stop " + shellQuoted(dir_) + " >/dev/null 2>&1");
    }

    bool server(const char *command)
    {
        return shell(shellQuoted(kClusterScript) + " " + command + " " + shellQuoted(dir_) + " >/dev/null") == 0;
    }
    int64_t count(const std::string &sql)
    {
        std::string error;
        std::unique_ptr<db::Connection> c = db::Connection::open(url_, &error);
        if (!c) {
            ADD_FAILURE() << error;
            return -1;
        }
        std::unique_ptr<db::Cursor> r = c->query(sql, {});
        if (!r || !r->next()) {
            ADD_FAILURE() << sql << ": " << c->error().message;
            return -1;
        }
        return r->integer(0);
    }
    std::string generate() const
    {
        return std::string(TRAVO_BATCH_EXE) + " --yes --db " + shellQuoted(url_) + " --user ADMIN generate-orders";
    }
    // Starts the generation in the background, its messages to a file of the runner.
    void startGeneration()
    {
        child_ = ::fork();
        if (child_ == 0) {
            const int out = ::open((batch_.dir() / "generacion.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execl("/bin/sh", "sh", "-c", generate().c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
    }
    // Whether the generation's transaction holds its table locks (an
    // advisory lock of another session); false when the child ended first.
    bool generationUnderWay()
    {
        std::string error;
        std::unique_ptr<db::Connection> c = db::Connection::open(url_, &error);
        if (!c)
            return false;
        for (int i = 0; i < 3000; ++i) {
            if (::waitpid(child_, &status_, WNOHANG) == child_) {
                child_ = -1;
                return false;
            }
            std::unique_ptr<db::Cursor> r = c->query(
                "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND pid <> pg_backend_pid()", {});
            if (r && r->next() && r->integer(0) > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    int waitGeneration()
    {
        if (child_ > 0) {
            ::waitpid(child_, &status_, 0);
            child_ = -1;
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }
    std::string told() const
    {
        std::ifstream f(batch_.dir() / "generacion.txt");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    testsupport::BatchRunner batch_{TRAVO_BATCH_EXE, "travo-failover"};
    std::string dir_, url_;
    pid_t child_ = -1;
    int status_ = 0;
};

TEST_F(FailoverGeneration, aRunCutByTheServerStoppingStoresAllOrNothingAndTheRerunOrdersEachItemOnce)
{
    testsupport::BatchResult r = batch_.run("--db " + shellQuoted(url_) + " init --scale 3000");
    ASSERT_EQ(r.code, 0) << r.err;
    const int64_t awarded = count("SELECT COUNT(*) FROM CTZI WHERE ADJUDICADO = '4'");
    ASSERT_GT(awarded, 0);
    ASSERT_EQ(count("SELECT COUNT(*) FROM OCPI"), 0);

    startGeneration();
    const bool cut = generationUnderWay();
    ASSERT_TRUE(server("down"));
    const int first = waitGeneration();
    ASSERT_TRUE(server("up"));
    // Told to its user, whatever the moment it was cut.
    if (first != 0) {
        EXPECT_EQ(first, 1) << told();
        EXPECT_FALSE(told().empty());
    }
    const int64_t lines = count("SELECT COUNT(*) FROM OCPI");
    EXPECT_TRUE(lines == 0 || lines == awarded) << lines << " of " << awarded << " items ordered\n" << told();
    if (lines == 0) {
        EXPECT_EQ(count("SELECT COUNT(*) FROM OCP"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM CTZI WHERE ADJUDICADO = '4'"), awarded);
    }
    if (!cut)
        std::cerr << "(the generation ended before the server stopped: " << told() << ")\n";

    // Run again after the restart, and once more: every awarded item in one order line.
    for (int run = 0; run < 2; ++run) {
        std::string out;
        shell(generate() + " 2>&1", &out);
        EXPECT_EQ(count("SELECT COUNT(*) FROM OCPI"), awarded) << out;
        EXPECT_EQ(count("SELECT COUNT(*) FROM CTZI WHERE ADJUDICADO = '4'"), 0) << out;
        EXPECT_EQ(count("SELECT COUNT(*) FROM CTZI WHERE ADJUDICADO = '5'"), awarded) << out;
    }
}

} // namespace
