// travo-batch --criteria-set NAME: the criteria a user saved in the criteria
// window, taken by name from the user's settings.

#include "support/BatchRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using Result = testsupport::BatchResult;

// Runs travo-batch on a demo database with a settings file written by the test, and checks that a
// saved set picked by name gives the same output as the same criteria typed out. SetUp makes the
// database, keeps the caller's XDG_CONFIG_HOME and points it at the test's folder before any set
// is looked up; TearDown puts it back. The variable belongs to the whole test process, so leaving
// it changed would reach later tests.
class CriteriaSetCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Result r = batch_.onDb("init --demo");
        ASSERT_EQ(r.code, 0) << r.err;
        // The tool finds the user's settings under XDG_CONFIG_HOME, here a
        // folder of the test's own.
        if (const char *was = std::getenv("XDG_CONFIG_HOME"))
            keptConfig_ = was;
        ::setenv("XDG_CONFIG_HOME", (batch_.dir() / "config").c_str(), 1);
        fs::create_directories(batch_.dir() / "config/travo/usuarios");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a command reads it. Its name is the user that run() signs on with.
        std::ofstream(batch_.dir() / "config/travo/usuarios/ADMIN.ini")
            << "[Criterios guardados]\n"
               "Tres y cuatro=1:NroCotizacion=00000003..00000004\n"
               "Aereos=1:Via=AER..AER\n";
    }
    void TearDown() override
    {
        if (keptConfig_)
            ::setenv("XDG_CONFIG_HOME", keptConfig_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    Result run(const std::string &args) { return batch_.onDb("--user ADMIN " + args); }

    testsupport::BatchRunner batch_{TRAVO_BATCH_EXE, "travo-criteria-set-cli"};
    // Empty when the variable was not set at all, which is not the same as set to an empty text:
    // TearDown then unsets it.
    std::optional<std::string> keptConfig_;
};

TEST_F(CriteriaSetCliTest, aSavedSetNarrowsTheCommandAsItsCriteriaWould)
{
    const Result byCriteria = run("status --criteria \"NroCotizacion=00000003..00000004\"");
    ASSERT_EQ(byCriteria.code, 0) << byCriteria.err;
    // The name is typed in lower case while the file has "Tres y cuatro", so this run also needs
    // the lookup to ignore case.
    const Result bySet = run("status --criteria-set \"tres y cuatro\"");
    ASSERT_EQ(bySet.code, 0) << bySet.err;
    EXPECT_EQ(bySet.out, byCriteria.out);
    // Equal outputs would also come from two empty or two unfiltered lists. So 00000003, inside
    // the range, must be there and 00000005, just past its end, must not.
    EXPECT_NE(bySet.out.find("00000003"), std::string::npos) << bySet.out;
    EXPECT_EQ(bySet.out.find("00000005"), std::string::npos) << bySet.out;
}

TEST_F(CriteriaSetCliTest, bothKindsOfCriteriaOrAnUnknownNameAreRefused)
{
    struct Case {
        const char *what;
        const char *args;
        const char *told;
    } cases[] = {
        {"both", "status --criteria-set Aereos --criteria \"Via=TER..TER\"", "--criteria y --criteria-set no van juntos"},
        {"twice", "status --criteria-set Aereos --criteria-set \"Tres y cuatro\"", "--criteria-set se da una sola vez"},
        {"unknown", "generate-orders --criteria-set Maritimos",
         "no hay criterios guardados con el nombre \"Maritimos\" para el usuario ADMIN (tiene \"Tres y cuatro\", "
         "\"Aereos\")"},
        {"another user's", "--user COMPRAS status --criteria-set Aereos",
         "no hay criterios guardados con el nombre \"Aereos\" para el usuario COMPRAS (no tiene ninguno en "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // rfind with position 0 is a "starts with" test. Such a case brings its own user, and
        // run() would put --user ADMIN before it.
        const Result r = std::string(c.args).rfind("--user", 0) == 0 ? batch_.onDb(c.args) : run(c.args);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
