#pragma once
// Runs the built travo-batch as a user does, in a temporary folder of its own:
//
//   testsupport::BatchRunner batch_{TRAVO_BATCH_EXE, "travo-mycmd"};
//   auto r = batch_.onDb("init --demo");   // --db sqlite:<folder>/demo.db init --demo
//   EXPECT_EQ(r.code, 0) << r.err;
//
// Arguments go through the shell as written, so they may carry quotes;
// exec() passes each one as it stands and leaves nothing of its own in the folder.

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct BatchResult {
    int code = -1;   // the exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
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

private:
    std::string exe_;
    std::filesystem::path dir_;
    std::string url_;
};

} // namespace testsupport
