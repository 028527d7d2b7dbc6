// The batch runner tells a run that did not happen as such: a program that
// cannot be started is no exit status 0 whose empty output a test would
// take for a quiet success.

#include "support/BatchRunner.h"

#include <gtest/gtest.h>

#include <filesystem>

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

} // namespace
