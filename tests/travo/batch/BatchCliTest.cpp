// The batch tool as a user runs it: the built executable on a temporary
// SQLite file.

#include "support/BatchRunner.h"

#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Result = testsupport::BatchResult;

class BatchCliTest : public ::testing::Test {
protected:
    Result run(const std::string &args) { return batch_.run(args); }

    testsupport::BatchRunner batch_{TRAVO_BATCH_EXE, "travo-batch-test"};
    const fs::path &dir_ = batch_.dir();
    const std::string &url_ = batch_.url();
};

TEST_F(BatchCliTest, badUsageExitsWithTwo)
{
    const struct {
        const char *name;
        std::string args;
    } cases[] = {
        {"no command", "--db " + url_},
        {"unknown command", "--db " + url_ + " frobnicate"},
        {"unknown global option", "--colour --db " + url_ + " init"},
        {"missing option value", "--db"},
        {"no database", "init"},
    };
    for (const auto &c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find("travo-batch: "), std::string::npos) << c.name;
    }
    EXPECT_FALSE(fs::exists(dir_ / "demo.db")) << "bad usage must not create the database";

    // A command's own arguments are read once the database is open.
    for (const char *args : {" init --bogus", " init --scale many", " init --scale 0", " quotations extra"}) {
        Result r = run("--db " + url_ + args);
        EXPECT_EQ(r.code, 2) << args << "\n" << r.err;
    }
}

TEST_F(BatchCliTest, unusableDatabaseExitsWithTwo)
{
    Result r = run("--db sqlite:" + (dir_ / "no-such-folder" / "x.db").string() + " init");
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("no se puede abrir la base de datos"), std::string::npos) << r.err;

    r = run("--db " + url_ + " quotations");
    EXPECT_EQ(r.code, 2) << "a missing file is not created by a query command\n" << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "demo.db"));

    r = run("--db 'host=127.0.0.1 port=1 dbname=none connect_timeout=2' quotations");
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("no se puede conectar con PostgreSQL"), std::string::npos) << r.err;
}

TEST_F(BatchCliTest, initDemoThenListAwardedQuotations)
{
    Result r = run("--db " + url_ + " init --demo");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("init: datos de demostración cargados"), std::string::npos) << r.err;

    r = run("--db " + url_ + " --user ADMIN quotations --status 4");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "00000010\t800456123\t4\tAdjudicada\n"
              "00000012\t890100321\t4\tAdjudicada\n"
              "00000013\t900345672\t4\tAdjudicada\n");

    // The second warehouse has its own awarded quotation.
    r = run("--db " + url_ + " --user ADMIN --warehouse 02 quotations --status=4");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "00000022\t901234567\t4\tAdjudicada\n");

    // "All1": past printing, and with an item past printing.
    r = run("--db " + url_ + " --user ADMIN quotations --status All1");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("\t1\tImpresa"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("00000017\t860001234\tR\tRecibida\n"), std::string::npos) << r.out;

    // Without a selection every quotation shows, the one without items too.
    r = run("--db " + url_ + " --user ADMIN quotations");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("00000020\t890300789\t\tGenerada\n"), std::string::npos) << r.out;

    // Only into an empty database.
    r = run("--db " + url_ + " init --demo");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("init: "), std::string::npos) << r.err;
}

TEST_F(BatchCliTest, databasesAreNeverMadeUp)
{
    const fs::path folder = dir_ / "no-such-folder";
    const struct {
        std::string db, command, message;
    } cases[] = {
        {"mysql://ana:s3cr3t@h/compras", "quotations", "use sqlite:ARCHIVO o postgresql://..."},
        {(dir_ / "compras").string(), "init", "use sqlite:ARCHIVO o postgresql://..."},
        {"sqlite:" + (folder / "x.db").string(), "init", "no existe la carpeta"},
        {"sqlite:" + (dir_ / "x.db").string(), "quotations", "no existe la base de datos"},
        {"sqlite:" + (dir_ / "x.db").string(), "init --demo --bogus", "opción desconocida"},
    };
    for (const auto &c : cases) {
        Result r = run("--db '" + c.db + "' " + c.command);
        EXPECT_EQ(r.code, 2) << c.db << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.db << "\n" << r.err;
        EXPECT_EQ(r.err.find("s3cr3t"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(dir_ / "x.db"));
    EXPECT_FALSE(fs::exists(dir_ / "compras"));

    // A zero-byte file and a file that is no database stay as they are.
    { std::ofstream(dir_ / "empty.db"); }
    { std::ofstream(dir_ / "notes.db") << "no es una base de datos\n"; }
    for (const char *name : {"empty.db", "notes.db"}) {
        const auto size = fs::file_size(dir_ / name);
        for (const char *command : {"init", "init --demo", "quotations"}) {
            Result r = run("--db sqlite:" + (dir_ / name).string() + " " + command);
            EXPECT_EQ(r.code, 2) << name << " " << command << "\n" << r.err;
            EXPECT_EQ(fs::file_size(dir_ / name), size) << name;
        }
    }
    // The password of a PostgreSQL URL never shows.
    Result r = run("--db 'postgresql://ana:s3cr3t@127.0.0.1:1/compras?connect_timeout=2' quotations");
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_EQ(r.err.find("s3cr3t"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("postgresql://ana:***@127.0.0.1:1/compras"), std::string::npos) << r.err;
    r = run("--db 'host=127.0.0.1 port=1 password=s3cr3t connect_timeout=2' quotations");
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_EQ(r.err.find("s3cr3t"), std::string::npos) << r.err;
}

TEST_F(BatchCliTest, readOnlyDatabaseListsAndRefusesChanges)
{
    ASSERT_EQ(run("--db " + url_ + " init --demo").code, 0);
    const fs::path file = dir_ / "demo.db";
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Result r = run("--db " + url_ + " --user ADMIN quotations --status 4");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("00000010\t800456123\t4\tAdjudicada"), std::string::npos) << r.out;
    r = run("--db " + url_ + " --user ADMIN award 00000010 --withdraw");
    EXPECT_NE(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("La base de datos es de solo lectura"), std::string::npos) << r.err;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    r = run("--db " + url_ + " --user ADMIN quotations --status 4");
    EXPECT_NE(r.out.find("00000010\t800456123\t4\tAdjudicada"), std::string::npos) << "nothing changed\n" << r.out;
}

TEST_F(BatchCliTest, refusedStoresFailTheReportsOfAReadOnlyDatabase)
{
    ASSERT_EQ(run("--db " + url_ + " init --demo").code, 0);
    const fs::path file = dir_ / "demo.db";
    const std::string before = run("--db " + url_ + " --user ADMIN quotations").out;
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    for (const std::string &command :
         {"print-requests --criteria NroCotizacion=00000001..00000001 --pdf " + (dir_ / "s.pdf").string(),
          "evaluate --from 00000005 --to 00000005 --pdf " + (dir_ / "e.pdf").string()}) {
        Result r = run("--db " + url_ + " --user ADMIN " + command);
        EXPECT_EQ(r.code, 1) << command << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find("La base de datos es de solo lectura"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("travo-batch: "), std::string::npos) << r.err;
        // Refused before the report: nothing printed, nothing to mark.
        EXPECT_EQ(r.out, "") << command;
    }
    EXPECT_FALSE(fs::exists(dir_ / "s.pdf"));
    EXPECT_FALSE(fs::exists(dir_ / "e.pdf"));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(run("--db " + url_ + " --user ADMIN quotations").out, before);
}

// An output that cannot be written (here in /proc, where no file can be
// made, whoever runs the test) fails the command with its cause: no file is
// named as written, the one written besides is dropped, and no quotation is
// marked.
TEST_F(BatchCliTest, anOutputThatCannotBeWrittenFailsAndMarksNothing)
{
    ASSERT_EQ(run("--db " + url_ + " init --demo").code, 0);
    const std::string bad = "/proc/travo-salida-" + std::to_string(::getpid());
    const std::string good = (dir_ / "bien").string();
    const std::string before = run("--db " + url_ + " --user ADMIN quotations").out;
    const std::string print = "print-requests --criteria NroCotizacion=00000001..00000001 ";
    const std::string evaluate = "evaluate --from 00000005 --to 00000005 ";
    const struct {
        const char *name;
        std::string args;
    } cases[] = {
        {"print, PDF", print + "--pdf " + bad + ".pdf"},
        {"print, export", print + "--export " + bad},
        {"print, export and PDF", print + "--export " + good + " --pdf " + bad + ".pdf"},
        {"evaluate, PDF", evaluate + "--pdf " + bad + ".pdf"},
        {"evaluate, export", evaluate + "--export " + bad},
        {"evaluate, export and PDF", evaluate + "--export " + good + " --pdf " + bad + ".pdf"},
    };
    for (const auto &c : cases) {
        Result r = run("--db " + url_ + " --user ADMIN " + c.args);
        EXPECT_EQ(r.code, 1) << c.name << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find("No se pudo crear el archivo " + bad), std::string::npos) << c.name << "\n" << r.err;
        EXPECT_EQ(r.out.find("PDF:"), std::string::npos) << c.name << "\n" << r.out;
        EXPECT_EQ(r.out.find("exportación:"), std::string::npos) << c.name << "\n" << r.out;
        EXPECT_FALSE(fs::exists(good + ".syt")) << c.name;
    }
    EXPECT_EQ(run("--db " + url_ + " --user ADMIN quotations").out, before);
}

// A small filesystem of its own, mounted for the test (skipped where the
// test may not mount one) and unmounted however the test ends.
class SmallFilesystem {
public:
    SmallFilesystem(const fs::path &dir, std::size_t bytes) : dir_(dir)
    {
        std::error_code ec;
        fs::create_directories(dir_, ec);
        mounted_ = !ec && ::mount("tmpfs", dir_.c_str(), "tmpfs", 0,
                                  ("size=" + std::to_string(bytes) + ",mode=0700").c_str()) == 0;
    }
    ~SmallFilesystem()
    {
        if (mounted_)
            ::umount2(dir_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    fs::path dir_;
    bool mounted_ = false;
};

// A full disk under the output: the report fails with the cause, leaves no
// file, not even a partial one, and marks nothing.
TEST_F(BatchCliTest, aFullDiskUnderTheOutputFailsAndMarksNothing)
{
    ASSERT_EQ(run("--db " + url_ + " init --demo").code, 0);
    const fs::path full = dir_ / "lleno";
    SmallFilesystem small(full, 8192);
    if (!small.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string before = run("--db " + url_ + " --user ADMIN quotations").out;
    for (const std::string &command :
         {"print-requests --pdf " + (full / "solicitud.pdf").string(),
          "evaluate --from 00000005 --to 00000005 --pdf " + (full / "evaluacion.pdf").string()}) {
        Result r = run("--db " + url_ + " --user ADMIN " + command);
        EXPECT_EQ(r.code, 1) << command << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find("No se pudo escribir el archivo " + full.string()), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("PDF:"), std::string::npos) << r.out;
        EXPECT_TRUE(fs::is_empty(full)) << command;
    }
    EXPECT_EQ(run("--db " + url_ + " --user ADMIN quotations").out, before);
}

// A report's file that exists is replaced only with --overwrite: without
// it the command is refused before anything runs, the file untouched and
// nothing marked.
TEST_F(BatchCliTest, anExistingOutputIsReplacedOnlyWithOverwrite)
{
    ASSERT_EQ(run("--db " + url_ + " init --demo").code, 0);
    const fs::path pdf = dir_ / "solicitud.pdf";
    const fs::path syt = dir_ / "solicitud.syt";
    std::ofstream(pdf) << "anterior\n";
    std::ofstream(syt) << "anterior\n";
    const std::string before = run("--db " + url_ + " --user ADMIN quotations").out;
    const std::string print = "--db " + url_ + " --user ADMIN print-requests --criteria NroCotizacion=00000001..00000001 ";
    for (const std::string &output : {"--pdf " + pdf.string(), "--export " + (dir_ / "solicitud").string()}) {
        Result refused = run(print + output);
        EXPECT_EQ(refused.code, 2) << output << "\n" << refused.err;
        EXPECT_NE(refused.err.find("ya existe; para reemplazarlo agregue --overwrite"), std::string::npos)
            << refused.err;
    }
    std::ifstream old(pdf);
    std::string first;
    std::getline(old, first);
    EXPECT_EQ(first, "anterior");
    EXPECT_EQ(run("--db " + url_ + " --user ADMIN quotations").out, before);

    Result replaced = run(print + "--pdf " + pdf.string() + " --overwrite");
    EXPECT_EQ(replaced.code, 0) << replaced.err;
    std::ifstream now(pdf);
    std::string head(5, '\0');
    now.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
}

// A quotation number typed without its zeros is that quotation in every
// command that takes one, as in the criteria.
TEST_F(BatchCliTest, aQuotationNumberTypedWithoutItsZerosIsTheQuotation)
{
    ASSERT_EQ(run("--db " + url_ + " init --demo").code, 0);
    const struct {
        std::string args, out;
    } cases[] = {
        {"assignments 8", "00000008\t830045678\t19.11.2025\t3\tEvaluada"},
        {"award 8", "Cotización 00000008: 4 items adjudicados"},
        {"evaluate --from 5 --to 6", "2 cotizaciones evaluadas"},
        {"answer 3 --response-date 20.11.2025", "Cotización 00000003: respuesta 20.11.2025"},
        {"compare --quotation 9", "00000008            00000009"},
    };
    for (const auto &c : cases) {
        Result r = run("--db " + url_ + " --user ADMIN " + c.args);
        EXPECT_EQ(r.code, 0) << c.args << "\n" << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args << "\n" << r.out;
    }
    // Anything but digits stays as typed.
    Result r = run("--db " + url_ + " --user ADMIN award 8x");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("No existe la Cotización 8x "), std::string::npos) << r.err;
}

// On a read-only file every command that writes is refused before it
// starts, with one message: no output file, no half-told run. Looking works.
TEST_F(BatchCliTest, aReadOnlyDatabaseRefusesWritingCommandsBeforeTheyStart)
{
    ASSERT_EQ(run("--db " + url_ + " init --demo").code, 0);
    const fs::path file = dir_ / "demo.db";
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string pdf = (dir_ / "salida.pdf").string();
    const struct {
        const char *name;
        std::string args;
    } writers[] = {
        {"init", "init"},
        {"generate-orders", "generate-orders"},
        {"print-requests", "print-requests --pdf " + pdf + " --export " + (dir_ / "salida").string()},
        {"evaluate", "evaluate --from 00000005 --to 00000005 --pdf " + pdf},
        {"award", "award 00000005"},
        {"compare --award-best", "compare --from 00000008 --to 00000009 --award-best"},
        {"answer", "answer 00000001 --response-date 20.11.2025"},
        {"delete-order", "delete-order 00000001 --yes"},
        {"rates set", "rates set USD 4000 --from 01.12.2025"},
        {"rates delete", "rates delete USD --from 01.11.2025"},
        {"remind", "remind"},
    };
    for (const auto &w : writers) {
        Result r = run("--db " + url_ + " --user ADMIN " + w.args);
        EXPECT_EQ(r.code, 1) << w.name << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("travo-batch: La base de datos es de solo lectura", 0), 0u) << w.name << "\n" << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << w.name << "\n" << r.err;
        EXPECT_EQ(r.out, "") << w.name;
    }
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_FALSE(fs::exists(dir_ / "salida.syt"));
    EXPECT_NE(run("--db " + url_ + " --user ADMIN delete-order 00000001 --yes").err.find(
                  "no se borra la Orden de Compra 00000001"),
              std::string::npos);

    Result look = run("--db " + url_ + " --user ADMIN status");
    EXPECT_EQ(look.code, 0) << look.err;
    EXPECT_NE(look.out.find("00000001"), std::string::npos);
    look = run("--db " + url_ + " --user ADMIN rates");
    EXPECT_EQ(look.code, 0) << look.err;
    EXPECT_NE(look.out.find("USD\t01.11.2025\t3,950.000000\n"), std::string::npos) << look.out;
    EXPECT_EQ(run("--db " + url_ + " --user ADMIN delete-order 00000001").code, 0);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(BatchCliTest, aFolderGivenForAReportFileIsRefusedBeforeAnythingRuns)
{
    ASSERT_EQ(run("--db " + url_ + " init --demo").code, 0);
    const std::string before = run("--db " + url_ + " --user ADMIN status").out;
    fs::create_directories(dir_ / "carpeta.syt");
    for (const std::string &command :
         {"print-requests --pdf " + dir_.string(), "print-requests --export " + (dir_ / "carpeta").string(),
          "evaluate --from 00000005 --to 00000005 --pdf " + dir_.string(),
          "evaluate --from 00000005 --to 00000005 --export " + (dir_ / "carpeta.syt").string()}) {
        Result r = run("--db " + url_ + " --user ADMIN " + command);
        EXPECT_EQ(r.code, 2) << command << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find("es una carpeta"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << command;
    }
    EXPECT_EQ(run("--db " + url_ + " --user ADMIN status").out, before) << "nothing marked or evaluated";
}

TEST_F(BatchCliTest, anEvaluationWithoutOutputSaysNoReportWasKept)
{
    ASSERT_EQ(run("--db " + url_ + " init --demo").code, 0);
    Result r = run("--db " + url_ + " --user ADMIN evaluate --from 00000005 --to 00000005");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("1 cotizaciones evaluadas"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("el reporte no se guardó"), std::string::npos) << r.out;
}

TEST_F(BatchCliTest, reportsLeaveNoSettingsInTheCurrentFolder)
{
    ASSERT_EQ(run("--db " + url_ + " init --demo").code, 0);
    Result r = run("--db " + url_ + " --user ADMIN print-requests --criteria NroCotizacion=00000001..00000001 --pdf " +
                   (dir_ / "s.pdf").string());
    ASSERT_EQ(r.code, 0) << r.err;
    r = run("--db " + url_ + " --user ADMIN evaluate --from 00000005 --to 00000005 --pdf " + (dir_ / "e.pdf").string());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "TRAVO.INI"));
}

TEST_F(BatchCliTest, aDatabaseWithoutTablesIsToldHowToStart)
{
    const fs::path file = dir_ / "sin tablas.db";
    {
        std::unique_ptr<db::Connection> c = db::Connection::open("sqlite:" + file.string());
        ASSERT_TRUE(c && c->exec("CREATE TABLE OTRA (X TEXT)"));
    }
    Result r = run("--db 'sqlite:" + file.string() + "' quotations");
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("ejecute primero: travo-batch --db \"sqlite:" + file.string() + "\" init"),
              std::string::npos)
        << r.err;
}

TEST_F(BatchCliTest, unknownStatusCodesAreRefused)
{
    ASSERT_EQ(run("--db " + url_ + " init --demo").code, 0);
    for (const char *command : {" quotations", " status"}) {
        for (const char *status : {"ZZ", "6", "All2", "R"}) {
            Result r = run("--db " + url_ + " --user ADMIN" + command + " --status " + status);
            EXPECT_EQ(r.code, 2) << command << " " << status << "\n" << r.err;
            EXPECT_NE(r.err.find("estado desconocido"), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
        }
        for (const char *status : {"all", "ALL1", "3", "''"})
            EXPECT_EQ(run("--db " + url_ + " --user ADMIN" + command + " --status " + status).code, 0) << command << " " << status;
    }
    // A number that is blank is no number.
    for (const char *command : {" award ''", " answer '' --response-date 01.01.2025", " delete-order ''",
                                " assignments ''"}) {
        Result r = run("--db " + url_ + " --user ADMIN" + command);
        EXPECT_EQ(r.code, 2) << command << "\n" << r.err;
        EXPECT_NE(r.err.find("lleva un número de"), std::string::npos) << command << "\n" << r.err;
    }
}

TEST_F(BatchCliTest, helpListsTheCommands)
{
    Result r = run("--help");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("quotations [--status S]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("init [--demo] [--scale N]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("TRAVO_PASSWORD"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("set-password NOMBRE"), std::string::npos) << r.out;
    // The criteria names generate-orders takes, with an example.
    EXPECT_NE(r.out.find("\"NroCotizacion\" \"Via\" \"Fecha de Emision\" \"Comprador\" \"Fecha de Cierre\" "
                         "\"Proveedor\""),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("generate-orders --criteria \"Proveedor="), std::string::npos) << r.out;
}

static int filesUnder(const fs::path &dir)
{
    std::error_code ec;
    int files = 0;
    for (auto e = fs::recursive_directory_iterator(dir, ec); !ec && e != fs::recursive_directory_iterator();
         e.increment(ec))
        files += e->is_regular_file(ec) ? 1 : 0;
    return files;
}

// A signal while print-requests writes its PDF: the tool says it was
// stopped, ends with 128 + the signal, and no quotation is marked.
TEST(BatchSignal, aWritingCommandStoppedBySignalSaysSo)
{
    testsupport::BatchRunner batch{TRAVO_BATCH_EXE, "travo-batch-stop"};
    ASSERT_EQ(batch.onDb("init --scale 10000").code, 0);
    auto printed = [&] {
        auto db = db::Connection::open(batch.url());
        auto c = db->query("SELECT COUNT(*) FROM CTZ WHERE STATUS = '1'");
        return c && c->next() ? c->integer(0) : -1;
    };
    const int64_t before = printed();
    const std::string db = "--db=" + batch.url();
    const fs::path pdf = batch.dir() / "s.pdf", err = batch.dir() / "err.txt", tmp = batch.dir() / "tmp";
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        fs::remove_all(tmp);
        fs::create_directory(tmp);
        testsupport::BatchChild child =
            batch.start({db, "--user", "ADMIN", "print-requests", "--pdf", pdf.string()}, err, {{"TMPDIR", tmp.string()}});
        // The signal goes once the report has drawn some of its pages.
        ASSERT_NO_FATAL_FAILURE(child.signalWhen(signal, [&] { return filesUnder(tmp) >= 20; }));
        const int status = child.status();
        const bool ended = child.endedFirst();
        const std::string told = child.told();
        if (ended && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            GTEST_SKIP() << "the run ended before the signal";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal without a word";
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << told;
        EXPECT_NE(told.find("Proceso detenido por la señal " + std::string(signal == SIGTERM ? "SIGTERM" : "SIGINT")),
                  std::string::npos)
            << told;
        EXPECT_EQ(printed(), before);
        EXPECT_FALSE(fs::exists(pdf));
        // Stopped while drawing: the run is cancelled, its pages removed.
        EXPECT_NE(told.find("no se marcó ninguna cotización"), std::string::npos) << told;
        EXPECT_EQ(filesUnder(tmp), 0);
    }
}

// A signal while init fills a new database in its transaction: told that
// the open transaction was not stored, and none of it is.
TEST(BatchSignal, aCommandStoppedInItsTransactionSaysNothingOfItWasStored)
{
    testsupport::BatchRunner batch{TRAVO_BATCH_EXE, "travo-batch-stop-init"};
    const fs::path file = batch.dir() / "travo.db", err = batch.dir() / "err.txt";
    const std::string db = "--db=sqlite:" + file.string();
    testsupport::BatchChild child = batch.start({db, "init", "--scale", "10000"}, err);
    // The signal goes once the transaction has written a few megabytes.
    ASSERT_NO_FATAL_FAILURE(child.signalWhen(SIGHUP, [&] {
        std::error_code ec;
        return fs::file_size(fs::path(file.string() + "-wal"), ec) > 4'000'000 && !ec;
    }));
    const int status = child.status();
    const bool ended = child.endedFirst();
    const std::string told = child.told();
    if (ended && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        GTEST_SKIP() << "the run ended before the signal";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal without a word";
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP) << told;
    if (told.find("no había ninguna transacción abierta") != std::string::npos)
        GTEST_SKIP() << "the signal came after the commit";
    EXPECT_NE(told.find("Proceso detenido por la señal SIGHUP; no se guardó nada de la transacción abierta"),
              std::string::npos)
        << told;
    auto opened = db::Connection::open("sqlite:" + file.string());
    ASSERT_TRUE(opened);
    auto c = opened->query("SELECT COUNT(*) FROM CTZ");
    EXPECT_FALSE(c && c->next() && c->integer(0) > 0) << "rows of the stopped transaction were stored";
}

} // namespace
