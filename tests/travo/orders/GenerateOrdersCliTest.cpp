// `travo-batch generate-orders` as a user runs it, on a demo SQLite file.

#include "platform/db/Connection.h"
#include "support/BatchRunner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Result = testsupport::BatchResult;

// SELECT COUNT(*) FROM <what> on the database; -1 when it cannot be read.
int64_t countIn(const std::string &url, const std::string &what)
{
    auto db = db::Connection::open(url);
    // The text is pasted in after FROM, so it may carry a condition, as in "CTZI WHERE ADJUDICADO
    // = '4'".
    auto c = db->query("SELECT COUNT(*) FROM " + what);
    return c && c->next() ? c->integer(0) : -1;
}

// Each test gets its own runner and a newly made demo database. run() drives the tool and captures
// its exit code and both output streams; count() then opens the database separately to see what
// was really stored. The exit codes checked are 0 for orders generated, 1 for a run that stored
// nothing and 2 for a wrong command line.
class GenerateOrdersCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here is fatal, so the test body does not run on a half-made database.
        Result r = run("init --demo");
        ASSERT_EQ(r.code, 0) << r.err;
    }

    // As the demo's administrator.
    Result run(const std::string &args) { return batch_.onDb("--user ADMIN " + args); }

    int64_t count(const std::string &what) { return countIn(url_, what); }

    // Must stay ahead of dir_ and url_: members are initialised in declaration order, and those
    // two are references obtained from this one.
    testsupport::BatchRunner batch_{TRAVO_BATCH_EXE, "travo-genocp-cli"};
    const fs::path &dir_ = batch_.dir();
    const std::string &url_ = batch_.url();
};

TEST_F(GenerateOrdersCliTest, generatesOnceThenFindsNothing)
{
    // The run is judged by the change from these starting counts, so the tests need not know how
    // many orders the demo data hold.
    const int64_t orders = count("OCP");
    const int64_t awarded = count("CTZI WHERE ADJUDICADO = '4'");
    ASSERT_GT(awarded, 0);
    const fs::path trace = dir_ / "rru.txt";
    Result r = run("generate-orders --trace --trace-file " + trace.string());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("Proceso Satisfactorio: Ordenes de Compra Generadas "), std::string::npos) << r.err;
    EXPECT_GT(count("OCP"), orders);
    // An ordered item goes from '4' to '5', so the awarded count has to fall.
    EXPECT_LT(count("CTZI WHERE ADJUDICADO = '4'"), awarded);
    std::ifstream in(trace);
    std::string first;
    std::getline(in, first);
    // rfind with position 0 can match only at the start of the line, which makes this a
    // starts-with test.
    EXPECT_EQ(first.rfind("Para el Proceso travo:WinGenOCP - Generacion de Ordenes de Compra ", 0), 0u) << first;

    // The counts follow the Part's message.
    EXPECT_NE(r.err.find("Ordenes de Compra Generadas  "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" items, "), std::string::npos) << r.err;

    // Nothing left to order: the Part's empty-table message, and a failure.
    r = run("generate-orders");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("No hay Items de Cotización Disponibles"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Proceso Satisfactorio"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(GenerateOrdersCliTest, criteriaNarrowTheRunAndBadCriteriaAreUsageErrors)
{
    // The quotation range is wide and the supplier range matches nobody. Finding nothing shows
    // that an item has to meet both criteria.
    Result r = run("generate-orders --criteria \"Proveedor=ZZZZ..ZZZZ\" --criteria \"NroCotizacion=1..99999999\"");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("No hay Items de Cotización Disponibles"), std::string::npos) << r.err;
    // Awarded items remain, so it was the criteria that emptied the selection.
    EXPECT_GT(count("CTZI WHERE ADJUDICADO = '4'"), 0);

    // One quotation's items make one order, told in the singular.
    r = run("generate-orders --criteria \"NroCotizacion=10..10\"");
    EXPECT_EQ(r.code, 0) << r.err;
    // An exact match: standard output holds this line and nothing else. Quotation 10 gives one
    // order with 3 items and 2 costs, and the order number is padded to eight digits.
    EXPECT_EQ(r.out, "1 orden, 3 items, 2 costos, número 00000005\n");

    // In turn: an unknown field, a field without a value, a day that does not exist (31 February)
    // and a switch without its argument. All must end in 2, apart from the 1 of a run that found
    // nothing.
    for (const char *bad : {"--criteria Color=A..B", "--criteria Via", "--criteria \"Fecha de Cierre=31.02.2026\"",
                            "--criteria"}) {
        r = run(std::string("generate-orders ") + bad);
        EXPECT_EQ(r.code, 2) << bad << "\n" << r.err;
    }
}

TEST_F(GenerateOrdersCliTest, rolledBackRunExitsWithOne)
{
    {
        auto db = db::Connection::open(url_);
        // ABORT undoes only the refused UPDATE and leaves SQLite's transaction open, so removing
        // whatever the run had stored before it is the tool's own work. The enclosing block drops
        // the connection before the tool starts.
        ASSERT_TRUE(db->exec("CREATE TRIGGER refuse BEFORE UPDATE ON CTZI BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    const int64_t orders = count("OCP");
    Result r = run("generate-orders --trace-file " + (dir_ / "rru.txt").string());
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("Revise: No generadas Ordenes de Compra "), std::string::npos) << r.err;
    // The cause: the first rejected statement with the driver's text.
    EXPECT_NE(r.err.find("ERROR EN SENTENCIA SQL CTZIrefused"), std::string::npos) << r.err;
    EXPECT_EQ(count("OCP"), orders);
}

TEST_F(GenerateOrdersCliTest, theTraceReplacesOnlyARegularFileInAnExistingFolder)
{
    const int64_t awarded = count("CTZI WHERE ADJUDICADO = '4'");
    const fs::path folder = dir_ / "a-folder";
    fs::create_directories(folder / "inside");
    struct Case {
        const char *name;
        fs::path path;
    } refused[] = {
        {"a directory", folder},
        {"a device", "/dev/null"},
        {"a missing folder", dir_ / "missing" / "rru.txt"},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        Result r = run("generate-orders --trace-file " + c.path.string());
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(c.path.string()), std::string::npos) << r.err;
        // The awarded items are untouched, so the trace path is refused before any order is
        // stored.
        EXPECT_EQ(count("CTZI WHERE ADJUDICADO = '4'"), awarded) << "nothing ran";
    }
    // The inner folder shows that the directory was neither emptied nor replaced.
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    EXPECT_FALSE(fs::exists(dir_ / "missing"));

    // A regular file is replaced, readable by its owner only.
    const fs::path file = dir_ / "rru.txt";
    { std::ofstream(file) << "old contents\n"; }
    // Opened to everybody first, so that the narrow permissions checked below can only come from
    // the tool.
    fs::permissions(file, fs::perms::all);
    Result r = run("generate-orders --trace --trace-file " + file.string());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    std::ifstream in(file);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.rfind("Para el Proceso travo:WinGenOCP", 0), 0u) << first;
}

// The default trace lives in the user's state folder; without the trace
// switch a folder that cannot be made (HOME below a plain file) is not needed.
TEST_F(GenerateOrdersCliTest, withoutTheTraceNoTraceFolderIsNeeded)
{
    const fs::path plain = dir_ / "plain";
    { std::ofstream(plain) << "x\n"; }
    // Changes variables of the test process, which the tool inherits, and puts them back when the
    // test is left, including by a failed ASSERT. Without that, later tests in the same process
    // would run with the broken HOME.
    struct Environment {
        std::vector<std::pair<std::string, std::optional<std::string>>> saved;
        void set(const char *name, const char *value)
        {
            const char *old = std::getenv(name);
            // The old value is copied before setenv, which may invalidate the pointer from getenv.
            // nullopt keeps "was not set" apart from "was set to empty".
            saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            if (value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        }
        ~Environment()
        {
            // Restored last to first, so a variable set twice ends with its first saved value.
            for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
                if (it->second)
                    ::setenv(it->first.c_str(), it->second->c_str(), 1);
                else
                    ::unsetenv(it->first.c_str());
            }
        }
    } env;
    // No folder can be made below a regular file, whatever the user's rights. The other two
    // variables are unset so that the outcome rests on HOME alone.
    env.set("HOME", (plain / "home").c_str());
    env.set("XDG_STATE_HOME", nullptr);
    env.set("TRAVO_RRU", nullptr);

    const int64_t awarded = count("CTZI WHERE ADJUDICADO = '4'");
    Result traced = run("generate-orders --trace");
    EXPECT_EQ(traced.code, 1) << traced.err;
    EXPECT_NE(traced.err.find("traza"), std::string::npos) << traced.err;
    EXPECT_EQ(count("CTZI WHERE ADJUDICADO = '4'"), awarded) << "a trace asked for and not kept: nothing ran";

    Result r = run("generate-orders");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("Ordenes de Compra Generadas "), std::string::npos) << r.err;
    EXPECT_LT(count("CTZI WHERE ADJUDICADO = '4'"), awarded);
    // The file in the way was not swapped for a folder.
    EXPECT_TRUE(fs::is_regular_file(plain));
}

// SIGTERM while the orders are being generated: nothing is stored, and the
// tool says it was stopped and rolled back before it ends.
TEST(GenerateOrdersSignal, sigtermStopsTheRunAndSaysItWasRolledBack)
{
    testsupport::BatchRunner batch{TRAVO_BATCH_EXE, "travo-genocp-stop"};
    ASSERT_EQ(batch.onDb("init --scale 2000").code, 0);
    auto count = [&](const std::string &what) { return countIn(batch.url(), what); };
    const int64_t orders = count("OCP"), awarded = count("CTZI WHERE ADJUDICADO = '4'");
    // The run needs enough items to be still at work when the signal arrives.
    ASSERT_GT(awarded, 1000);
    const fs::path trace = batch.dir() / "rru.txt", err = batch.dir() / "err.txt";
    const std::string db = "--db=" + batch.url();
    const std::string traceFile = trace.string();

    testsupport::BatchChild child =
        batch.start({db, "--user", "ADMIN", "generate-orders", "--trace", "--trace-file", traceFile}, err);
    // The signal goes once the run traces its items.
    ASSERT_NO_FATAL_FAILURE(child.signalWhen(SIGTERM, [&] {
        std::error_code ec;
        // On an error file_size returns the largest value of its type, which is above 20000.
        // Without the test of ec, a trace file not yet created would send the signal at once.
        return fs::file_size(trace, ec) > 20000 && !ec;
    }));
    const int status = child.status();
    const bool ended = child.endedFirst();
    const std::string told = child.told();
    // The run can win the race against the signal. A normal end with code 0 then proves nothing
    // and is skipped; any other ending goes on to the checks.
    if (ended && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        GTEST_SKIP() << "the run ended before the signal";
    // False when the signal's default action killed the process. The tool has to catch SIGTERM,
    // roll back and exit by itself.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal without a word";
    // The shell's convention for a signal: 128 + 15 = 143.
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << told;
    EXPECT_NE(told.find("No generadas Ordenes de Compra"), std::string::npos) << told;
    EXPECT_NE(told.find("Proceso detenido por la señal SIGTERM"), std::string::npos) << told;
    EXPECT_NE(told.find("Se deshizo toda la generación"), std::string::npos) << told;
    EXPECT_EQ(count("OCP"), orders);
    EXPECT_EQ(count("CTZI WHERE ADJUDICADO = '4'"), awarded);
}

TEST_F(GenerateOrdersCliTest, theSystemVariableSwitchesTheTraceOn)
{
    const fs::path file = dir_ / "rru.txt";
    // Gives 0 when the file does not exist, since the stream then fails on the first read.
    auto traceLines = [&] {
        std::ifstream in(file);
        int n = 0;
        for (std::string l; std::getline(in, l);)
            ++n;
        return n;
    };
    {
        auto db = db::Connection::open(url_);
        // Clears any row of that name first, so that the inserted one is the only setting in
        // force.
        ASSERT_TRUE(db->exec("DELETE FROM VSV WHERE IDVARIABLE = 'travo:WinGenOCPDebug'"));
        ASSERT_TRUE(db->exec("INSERT INTO VSV (CHG, IDVARIABLE, RELACION, ARGUMENTO, DESCRIPCION, TP_VARIABLE, DATO, "
                             "DATO_DF, PROCESO, PRIORIDAD, CNSVSV) VALUES (0, 'travo:WinGenOCPDebug', '', '', 'x', "
                             "'Numerica', '1', '0', '', 0, 990)"));
    }
    // --trace-file only says where: the variable switches the trace on.
    Result r = run("generate-orders --trace-file " + file.string());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_GT(traceLines(), 3);
}


TEST(GenerateOrdersFreshInit, initCreatesTheNumberingTheModuleNeeds)
{
    for (const char *init : {"init", "init --demo"}) {
        SCOPED_TRACE(init);
        // A new runner for each round, so the plain init and the demo init both start without a
        // database.
        testsupport::BatchRunner batch(TRAVO_BATCH_EXE, "travo-genocp-fresh");
        Result r = batch.onDb(init);
        ASSERT_EQ(r.code, 0) << r.err;
        auto db = db::Connection::open(batch.url());
        ASSERT_TRUE(db);
        for (const char *prefix : {"CTZ", "OCP", "RQU", "RMR"}) {
            auto c = db->query("SELECT COUNT(*) FROM GCSP WHERE PREFIJO = ? AND SERIE = '1'", {std::string(prefix)});
            ASSERT_TRUE(c && c->next());
            // Exactly one: 0 would mean the numbering is missing, 2 that it was defined twice.
            EXPECT_EQ(c->integer(0), 1) << prefix;
        }
    }
}

} // namespace
