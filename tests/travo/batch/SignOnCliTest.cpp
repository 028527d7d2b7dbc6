// travo-batch as a door: sign-on, passwords and procedure rights, run as
// a program on a database of each engine.

#include "support/BatchRunner.h"
#include "support/ShortTemp.h"
#include "support/DbTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Starts travo-batch as a child process and judges it by its exit code, its two output streams and
// the rows it leaves behind. batch() forks, sends the child's output to files in dir_, waits and
// returns them in a Result; one() and moduleData() read the same database through the test's own
// connection. That way a refusal is checked by what is stored as well as by its message. Users and
// rights are added after init, since init makes their tables. The last test needs no fixture: it
// gives each case an SQLite database of its own.
struct Result {
    int code = -1;
    std::string out, err;
};

// A file that cannot be opened gives an empty text and no error, so checks for empty output rest
// on the exit code being checked as well.
std::string slurp(const fs::path &p)
{
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The name of the effective user, which a plain init registers as administrator. It is empty when
// the system has no entry for the user id, so callers assert on it before using it in SQL or
// expected messages.
std::string osUser()
{
    const passwd *pw = ::getpwuid(::geteuid());
    return pw ? pw->pw_name : "";
}

class SignOnCliTest : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The base SetUp may skip or fail without stopping this function, and there would then be
        // no database to work on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The process id keeps test processes running at the same time out of each other's folder.
        // Whatever an earlier process with the same id left is removed first.
        dir_ = testsupport::shortTempRoot() / ("travo-signon-cli-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        // With an error code remove_all does not throw, so a failed cleanup cannot keep the base
        // TearDown from running.
        std::error_code ec;
        fs::remove_all(dir_, ec);
        DbTest::TearDown();
    }

    // travo-batch --db <test database> args..., stdin from /dev/null; env
    // names the variables set for the run (TRAVO_PASSWORD and
    // TRAVO_NEW_PASSWORD are unset otherwise).
    Result batch(std::vector<std::string> args, const std::map<std::string, std::string> &env = {})
    {
        // args is a copy, so the caller's list stays as it was; the case tables can be run from
        // const data. The program's path comes first because it is both the file to execute and
        // argv[0].
        args.insert(args.begin(), {TRAVO_BATCH_EXE, "--db", freshUrl()});
        const fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
        // From here to execv the child works on its own copy of the process, so the variables and
        // descriptors it changes do not reach the test.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::unsetenv("TRAVO_PASSWORD");
            ::unsetenv("TRAVO_NEW_PASSWORD");
            // Set after the two password variables are cleared: a password reaches the program
            // only when the test passes it, not from the shell that started the tests.
            for (const auto &[k, v] : env)
                ::setenv(k.c_str(), v.c_str(), 1);
            // With /dev/null as input nobody can answer a question, so a command that needs a
            // password or a confirmation has to refuse instead of waiting.
            const int in = ::open("/dev/null", O_RDONLY);
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(in, 0);
            ::dup2(o, 1);
            ::dup2(e, 2);
            // The pointers lead into the strings of args, which must stay alive and unchanged
            // until execv has taken them.
            std::vector<char *> argv;
            for (std::string &a : args)
                argv.push_back(a.data());
            // execv finds the end of the list by this null pointer.
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // Waiting first matters: the output files are complete only when the child has ended.
        int status = 0;
        ::waitpid(pid, &status, 0);
        Result r;
        // A child ended by a signal gives -1 and one whose execv failed gives 127. No test expects
        // either number, so neither can pass for a refusal.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
    // The first column of the first row. Without a row, or when the query fails, it gives the
    // connection's error text in angle brackets, so that a failed comparison shows it.
    std::string one(const std::string &sql)
    {
        auto c = db().query(sql);
        return c && c->next() ? c->text(0) : "<" + db().error().message + ">";
    }
    // Everything the commands may change, as one text.
    std::string moduleData()
    {
        // Two of these texts are compared to show that a command stored nothing, so the queries
        // that return several rows are ordered: the same rows must give the same text. Columns are
        // joined by a comma and rows end in a semicolon, as in "1,2;3,4;". The last two tables
        // count only by their number of rows, so a changed value in them would not show.
        std::string all;
        for (const char *sql : {"SELECT CNSCTZ, ITEM_CTZ, ADJUDICADO, Q_OFRECIDA, PCIO_UNT_OFR FROM CTZI "
                                "ORDER BY CNSCTZ, ITEM_CTZ",
                                "SELECT CNSCTZ, STATUS, F_RESPUESTA FROM CTZ ORDER BY CNSCTZ",
                                "SELECT CNSCTZ, ITEM_CTZC, COSTO FROM CTZC ORDER BY CNSCTZ, ITEM_CTZC",
                                "SELECT CNSOCP, NRO_OC FROM OCP ORDER BY CNSOCP",
                                "SELECT COUNT(*) FROM OCPI", "SELECT COUNT(*) FROM OCPC"}) {
            auto c = db().query(sql);
            EXPECT_TRUE(c) << db().error().message;
            while (c && c->next())
                for (int i = 0; i < c->columnCount(); ++i)
                    all += c->text(i) + (i + 1 < c->columnCount() ? "," : ";");
        }
        return all;
    }
    // Looks in the error stream only, where the program writes its messages; listings are checked
    // on r.out.
    static bool has(const Result &r, const std::string &text) { return r.err.find(text) != std::string::npos; }

    fs::path dir_;
};

// The steps build on each other: init registers the administrator, set-password gives that user a
// password, and the later sign-ons need both. From set-password on, a run as this user without
// TRAVO_PASSWORD is refused.
TEST_P(SignOnCliTest, firstAdministratorPasswordsAndRefusedSignOns)
{
    const std::string me = osUser();
    ASSERT_FALSE(me.empty());
    Result r = batch({"quotations"});
    EXPECT_EQ(r.code, 2) << "no tables yet\n" << r.err;

    r = batch({"init"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r, "administrador " + me + " registrado, sin clave")) << r.err;
    // COALESCE is needed because joining a NULL with || gives NULL in standard SQL; with it a
    // missing password and an empty one both read as "1/1/".
    EXPECT_EQ(one("SELECT ADMIN || '/' || ACTIVO || '/' || COALESCE(CLAVE, '') FROM ZUSR WHERE USUARIO = '" + me + "'"),
              "1/1/");
    r = batch({"quotations"});
    EXPECT_EQ(r.code, 0) << "the first administrator signs on without password\n" << r.err;

    // Unknown and inactive users: asked for a password like a user who has
    // one, then refused as a wrong password is (exit 2, the attempt logged):
    // nothing tells which names exist.
    ASSERT_TRUE(db().exec("INSERT INTO ZUSR (USUARIO, NOMBRE, GRUPO, CLAVE, ADMIN, ACTIVO) "
                          "VALUES ('LUIS', 'Luis', 'CMP', '', 0, 0)"));
    // PEDRO has no row and LUIS has an inactive one. Each is tried without and with a password,
    // and both must get the same answers.
    for (const std::string user : {"PEDRO", "LUIS"}) {
        r = batch({"--user", user, "quotations"});
        EXPECT_EQ(r.code, 2) << user << "\n" << r.err;
        EXPECT_TRUE(has(r, "Ingreso: falta la clave de " + user)) << r.err;
        r = batch({"--user", user, "quotations"}, {{"TRAVO_PASSWORD", "x"}});
        EXPECT_EQ(r.code, 2) << user << "\n" << r.err;
        EXPECT_TRUE(has(r, "Ingreso: Ingreso rechazado para el usuario " + user)) << r.err;
        EXPECT_TRUE(has(r, "ingreso rechazado: usuario \"" + user + "\"")) << r.err;
        // These two words would tell an inactive user from an unknown one.
        EXPECT_FALSE(has(r, "inactivo")) << r.err;
        EXPECT_FALSE(has(r, "registrado")) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // A name with a line break writes no line of its own into the log.
    r = batch({"--user", "X\n2027-01-01 00:00:00 ingreso aceptado", "quotations"});
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_TRUE(has(r, "El usuario lleva caracteres de control")) << r.err;
    // The search includes the line break: the text of the name may be quoted inside a line, but
    // must not begin one.
    EXPECT_EQ(r.err.find("\n2027-01-01"), std::string::npos) << r.err;
    // Places: exit 1.
    for (const auto &[option, value, message] :
         {std::tuple{"--company", "99", "No existe la compañía 99"},
          std::tuple{"--warehouse", "07", "No existe la bodega 07 en la compañía 01"},
          std::tuple{"--site", "S9", "No existe la sede S9 en la compañía 01"},
          std::tuple{"--company", "012345678901234567890", "tiene más de 20 caracteres"},
          std::tuple{"--warehouse", "0101", "tiene más de 2 caracteres"}}) {
        // The last two values break a length limit and not a lookup: the company has 21 characters
        // where 20 fit, the warehouse 4 where 2 fit.
        r = batch({option, value, "quotations"});
        EXPECT_EQ(r.code, 1) << option << " " << value << "\n" << r.err;
        EXPECT_TRUE(has(r, message)) << r.err;
    }

    // A password: set by an administrator, stored as a hash, then asked for.
    r = batch({"set-password", me}, {{"TRAVO_NEW_PASSWORD", "Secreto.1"}});
    ASSERT_EQ(r.code, 0) << r.err;
    // Kept to show further down that the refused set-password left the hash untouched.
    const std::string stored = one("SELECT CLAVE FROM ZUSR WHERE USUARIO = '" + me + "'");
    // rfind with position 0 matches only at the start, so the stored text must begin with the
    // Argon2id mark.
    EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << stored;
    EXPECT_EQ(stored.find("Secreto.1"), std::string::npos);

    r = batch({"quotations"});
    EXPECT_EQ(r.code, 2) << "no terminal, no TRAVO_PASSWORD\n" << r.err;
    EXPECT_TRUE(has(r, "TRAVO_PASSWORD")) << r.err;
    // Differs from the password only in the case of its first letter, so a comparison that ignored
    // case would let it in.
    r = batch({"quotations"}, {{"TRAVO_PASSWORD", "secreto.1"}});
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_TRUE(has(r, "Ingreso rechazado para el usuario " + me)) << r.err;
    EXPECT_TRUE(has(r, "ingreso rechazado")) << r.err;
    EXPECT_FALSE(has(r, "secreto.1")) << "the typed password is never logged\n" << r.err;
    r = batch({"quotations"}, {{"TRAVO_PASSWORD", "Secreto.1"}});
    EXPECT_EQ(r.code, 0) << r.err;
    // The password is the right one, so exit 2 comes from giving it as an option.
    r = batch({"--password", "Secreto.1", "quotations"});
    EXPECT_EQ(r.code, 2) << "never on the command line\n" << r.err;

    // Only administrators set passwords; init registers no second one.
    ASSERT_TRUE(db().exec("INSERT INTO ZUSR (USUARIO, NOMBRE, GRUPO, CLAVE, ADMIN, ACTIVO) "
                          "VALUES ('ANA', 'Ana', 'CMP', '', 0, 1)"));
    // ANA is active and has no password, so she passes the sign-on. The exit code is therefore 1,
    // a refused command, and not the 2 of a refused sign-on.
    r = batch({"--user", "ANA", "set-password", me}, {{"TRAVO_NEW_PASSWORD", "x"}});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(one("SELECT CLAVE FROM ZUSR WHERE USUARIO = '" + me + "'"), stored);
    r = batch({"init", "--admin", "ANA2"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZUSR WHERE USUARIO = 'ANA2'"), "0");
}

// A new database without demo rows: every command answers in words,
// refusals exit non-zero and store nothing.
TEST_P(SignOnCliTest, aFreshDatabaseAnswersEveryCommand)
{
    // A plain init, with no demo rows: the administrator it registers has no password, so the runs
    // below need no variable.
    Result r = batch({"init"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string before = moduleData();
    const fs::path pdf = dir_ / "x.pdf";
    // Queries and reminders that find nothing end with 0, commands that lack the thing they should
    // work on with 1, and a command line without a needed option with 2.
    const struct {
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {{"quotations"}, 0, "Cotizaciones: ninguna cotización de la compañía 01 bodega 01"},
        {{"quotations", "--status", "4"}, 0, "ninguna cotización de la compañía 01 bodega 01 con el estado 4"},
        {{"status", "--items"}, 0, "Cotizaciones: ninguna cotización de la compañía 01 bodega 01"},
        {{"print-requests", "--pdf", pdf.string()}, 1, "No hay Registros disponibles para Imprimir"},
        {{"evaluate", "--from", "00000001", "--to", "00000001", "--pdf", pdf.string()}, 1,
         "No existen cotizaciones para Evaluar"},
        {{"answer", "00000001", "--response-date", "20.11.2025"}, 1, "No existe la Cotización 00000001"},
        {{"award", "00000001"}, 1, "No existe la Cotización 00000001"},
        {{"generate-orders"}, 1, "No hay Items de Cotización Disponibles"},
        {{"delete-order", "00000001", "--yes"}, 1, "No existe la Orden de Compra 00000001"},
        {{"assignments", "00000001"}, 1, "No existe la Cotización 00000001"},
        {{"set-password", "NADIE"}, 1, "Clave: el usuario NADIE no está registrado"},
        {{"print-requests"}, 2, "print-requests lleva --pdf ARCHIVO, --export ARCHIVO y/o --email"},
        {{"remind"}, 0, "Recordatorios: ninguna solicitud vencida sin respuesta"},
    };
    for (const auto &c : cases) {
        r = batch(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[0] << "\n" << r.err;
        EXPECT_TRUE(has(r, c.message)) << c.args[0] << "\n" << r.err;
        // Even the answers with exit 0 go to the error stream, so a script reading the output gets
        // no line that is not data.
        EXPECT_EQ(r.out, "") << c.args[0];
    }
    // print-requests and evaluate were both given this path, and neither may leave an empty report
    // behind.
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_EQ(moduleData(), before);
}

// VISTA gets two procedures to look at and NADA none, and both are active and without password, so
// what stops them is the rights and not the sign-on.
TEST_P(SignOnCliTest, everyCommandChecksTheRightsOfItsWindow)
{
    Result r = batch({"init", "--demo", "--admin", "JEFE"});
    ASSERT_EQ(r.code, 0) << r.err;
    // VISTA may only look at quotations; NADA has no right at all.
    ASSERT_TRUE(db().exec("INSERT INTO ZUSR (USUARIO, NOMBRE, GRUPO, CLAVE, ADMIN, ACTIVO) VALUES "
                          "('VISTA', 'Vista', 'VIS', '', 0, 1), ('NADA', 'Nada', 'NAD', '', 0, 1)"));
    ASSERT_TRUE(db().exec("INSERT INTO ZPRC (APLICACION, PROCESO, GRUPO, EJECUTAR, A_ADI, A_MOD, A_BOR, A_VERONLY) "
                          "VALUES ('COMPRAS', 'travo:SlcCTZst', 'VIS', 1, 0, 0, 0, 1),"
                          " ('COMPRAS', 'travo:BrwCTZadj', 'VIS', 1, 0, 0, 0, 1)"));
    // A number that exists: delete-order then has something to delete, and only the missing right
    // can stop it.
    const std::string order = one("SELECT NRO_OC FROM OCP ORDER BY NRO_OC");
    const std::string before = moduleData();

    const struct {
        std::vector<std::string> args;
        std::string procedure;
    } cases[] = {
        {{"generate-orders"}, "travo:WinGenOCP"},
        {{"award", "00000010", "--withdraw"}, "travo:WinCTZadj"},
        {{"award", "00000011"}, "travo:WinCTZadj"},
        {{"delete-order", order, "--yes"}, "Travo:SlcOCPrev"},
        {{"remind"}, "travo:WinRptCTZfmto"},
    };
    for (const auto &c : cases) {
        // --yes answers the confirmation beforehand. Without it a command could stop for lack of
        // an answer, and the test would not show that the right was checked.
        std::vector<std::string> args = {"--user", "VISTA", "--yes"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        r = batch(args);
        EXPECT_EQ(r.code, 1) << c.args[0] << "\n" << r.err;
        EXPECT_TRUE(has(r, c.procedure + ": No tiene derechos para ejecutar este procedimiento")) << r.err;
        EXPECT_EQ(r.out, "") << c.args[0];
        // Compared after each command, so a change is reported under the command that made it.
        EXPECT_EQ(moduleData(), before) << c.args[0] << ": nothing stored";
    }
    r = batch({"--user", "NADA", "quotations"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(has(r, "travo:SlcCTZst: No tiene derechos")) << r.err;
    EXPECT_EQ(r.out, "");

    // The other side of the refusals: the same user gets the list that her one right to run
    // travo:SlcCTZst opens.
    r = batch({"--user", "VISTA", "quotations", "--status", "4"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("00000010"), std::string::npos) << r.out;
    // The buyers of the demo run every procedure (rights kept under names
    // of mixed case among them); the trace names the company of the
    // sign-on, as the window's does.
    r = batch({"--user", "COMPRAS", "assignments", "00000010"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("00000010"), std::string::npos) << r.out;
    const fs::path trace = dir_ / "rru.txt";
    r = batch({"--user", "COMPRAS", "generate-orders", "--trace", "--trace-file", trace.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    // The same command that VISTA was refused does store something for COMPRAS, so the unchanged
    // data above was not for lack of work.
    EXPECT_NE(moduleData(), before);
    std::ifstream in(trace);
    // Both lines are read but only the second is compared, the one with the user and the company.
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(second, "        El Usuario COMPRAS De la Empresa Distribuidora Andina de Suministros S.A.S.");
}

// Every kind of right each command's windows check, one at a time, taken
// from the demo's buyers (group CMP): the command is refused, says what
// refused it and stores nothing.
TEST_P(SignOnCliTest, eachCommandIsRefusedByEveryRightItsWindowsCheck)
{
    Result r = batch({"init", "--demo"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string pdf = (dir_ / "r.pdf").string();
    // The command lines are named once because several cases use the same one with a different
    // right missing. Cases may also differ only in an option: award with --item passes through
    // another window than award alone, and needs that window's rights.
    const std::vector<std::string> deleteOrder{"delete-order", "00000001", "--yes"}, generate{"generate-orders"},
        generateSome{"generate-orders", "--criteria", "NroCotizacion=00000010..00000012"},
        awardAll{"award", "00000011"}, awardItem{"award", "00000011", "--item", "0001"},
        header{"answer", "00000005", "--response-date", "18.11.2025"},
        item{"answer", "00000005", "--item", "0002", "--qty", "4", "--price", "50000"},
        cost{"answer", "00000005", "--cost", "FLETE-NACIONAL", "--amount", "5000"},
        evaluate{"evaluate", "--from", "00000005", "--to", "00000005", "--pdf", pdf},
        print{"print-requests", "--pdf", pdf}, trace{"generate-orders", "--trace"}, remind{"remind"},
        compare{"compare", "--from", "00000008", "--to", "00000009"},
        compareAward{"compare", "--from", "00000008", "--to", "00000009", "--award-best"},
        compareXlsx{"compare", "--quotation", "00000008", "--xlsx", (dir_ / "c.xlsx").string()},
        comparePdf{"compare", "--quotation", "00000008", "--pdf", (dir_ / "c.pdf").string()};
    // The first three clear a flag in the group's row of ZPRC: EJECUTAR, A_MOD or A_ADI. The other
    // three leave ZPRC alone and add a rule for one control, so control is empty for the first
    // three and filled for the rest.
    enum Kind { Run, Change, Add, Disabled, Hidden, DisabledOnChange };
    // The procedure is both the row to change and the start of the expected message, so its mixed
    // case has to be kept as written here. It need not be the command's own window: compare
    // --award-best is also refused by travo:WinCTZadj.
    const struct {
        Kind kind;
        std::string procedure, control;
        std::vector<std::string> args;
        std::string refusal;
    } cases[] = {
        {Run, "Travo:SlcOCPrev", "", deleteOrder, "No tiene derechos para ejecutar este procedimiento"},
        {Disabled, "Travo:SlcOCPrev", "?Button4", deleteOrder, "\"Borrar\" (?Button4) está deshabilitado"},
        {Hidden, "Travo:SlcOCPrev", "?Button4", deleteOrder, "\"Borrar\" (?Button4) está oculto"},
        {Run, "travo:WinGenOCP", "", generate, "No tiene derechos para ejecutar este procedimiento"},
        {Hidden, "travo:WinGenOCP", "?Button4", generate, "\"Aceptar\" (?Button4) está oculto"},
        {Disabled, "travo:WinGenOCP", "?Button4", generate, "\"Aceptar\" (?Button4) está deshabilitado"},
        {Disabled, "travo:WinGenOCP", "?loc:debug", trace, "el campo ?loc:debug está deshabilitado"},
        {Run, "travo:winclaCTZ", "", generateSome, "No tiene derechos para ejecutar este procedimiento"},
        {Run, "travo:FrmQCLCTZ", "", generateSome, "No tiene derechos para ejecutar este procedimiento"},
        {Hidden, "travo:winclaCTZ", "?Button3", generateSome, "\"Aceptar\" (?Button3) está oculto"},
        {DisabledOnChange, "travo:FrmQCLCTZ", "?QCL:DESDE", generateSome, "el campo ?QCL:DESDE está deshabilitado al modificar"},
        {Run, "travo:BrwCTZadj", "", awardAll, "No tiene derechos para ejecutar este procedimiento"},
        {Run, "travo:WinCTZadj", "", awardItem, "No tiene derechos para ejecutar este procedimiento"},
        {Disabled, "travo:BrwCTZadj", "?Button5", awardAll, "\"Adjudicacion Global\" (?Button5) está deshabilitado"},
        {Hidden, "travo:BrwCTZadj", "?Button4", awardItem, "\"Adjudicación por Item\" (?Button4) está oculto"},
        {Disabled, "travo:WinCTZadj", "?Button2", awardItem, "\"Aceptar\" (?Button2) está deshabilitado"},
        {Run, "travo:FrmCTZrpt", "", header, "No tiene derechos para ejecutar este procedimiento"},
        {Change, "travo:FrmCTZrpt", "", header, "No tiene derecho de modificar en Respuestas a Cotizaciones"},
        {Disabled, "travo:BrwCTZrpt", "?Button5", header, "\"Respuesta\" (?Button5) está deshabilitado"},
        {DisabledOnChange, "travo:FrmCTZrpt", "?OK", header, "\"Aceptar\" (?OK) está deshabilitado al modificar"},
        {Run, "travo:FrmCTZIrpt", "", item, "No tiene derechos para ejecutar este procedimiento"},
        {Change, "travo:FrmCTZIrpt", "", item, "No tiene derecho de modificar en Respuesta de Items de Cotizacion"},
        {Hidden, "travo:BrwCTZrpt", "?Button4", item, "\"Respuesta\" (?Button4) está oculto"},
        {Hidden, "travo:FrmCTZIrpt", "?CTZI:Q_OFRECIDA", item, "el campo ?CTZI:Q_OFRECIDA está oculto"},
        {Run, "TravO:FrmCTZC", "", cost, "No tiene derechos para ejecutar este procedimiento"},
        {Add, "TravO:FrmCTZC", "", cost, "No tiene derecho de adicionar en Respuesta a Costos de Cotizacion"},
        {Add, "travo:BrwCTZrpt", "", cost, "\"Insertar\" (?Insert) está oculto: no tiene derecho de adicionar"},
        {Disabled, "travo:BrwCTZrpt", "?Insert", cost, "\"Insertar\" (?Insert) está deshabilitado"},
        {Disabled, "TravO:FrmCTZC", "?OK", cost, "\"Aceptar\" (?OK) está deshabilitado"},
        {Run, "travo:RptCTZev", "", evaluate, "No tiene derechos para ejecutar este procedimiento"},
        {Disabled, "travo:WinRptCTZev", "?glo:Nro_d", evaluate, "el campo ?glo:Nro_d está deshabilitado"},
        {Hidden, "travo:WinRptCTZev", "?Button4", evaluate, "\"Aceptar\" (?Button4) está oculto"},
        {Run, "travo:rptCTZ", "", print, "No tiene derechos para ejecutar este procedimiento"},
        {Disabled, "travo:WinRptCTZfmto", "?Button4", print, "\"Aceptar\" (?Button4) está deshabilitado"},
        {Run, "travo:rptCTZ", "", remind, "No tiene derechos para ejecutar este procedimiento"},
        {Hidden, "travo:WinRptCTZfmto", "?Button4", remind, "\"Aceptar\" (?Button4) está oculto"},
        {Run, "travo:SlcCTZst", "", {"status"}, "No tiene derechos para ejecutar este procedimiento"},
        {Run, "travo:WinCTZcmp", "", compare, "No tiene derechos para ejecutar este procedimiento"},
        {Disabled, "travo:WinCTZcmp", "?Button1", compare, "\"Comparar\" (?Button1) está deshabilitado"},
        {Hidden, "travo:WinCTZcmp", "?Button3", compareAward, "\"Adjudicar\" (?Button3) está oculto"},
        {Disabled, "travo:WinCTZcmp", "?Button2", compareAward, "\"Elegir lo mejor\" (?Button2) está deshabilitado"},
        {Hidden, "travo:WinCTZcmp", "?Button4", compareXlsx, "\"Excel\" (?Button4) está oculto"},
        {Disabled, "travo:WinCTZcmp", "?Button5", comparePdf, "\"PDF\" (?Button5) está deshabilitado"},
        {Run, "travo:WinCTZadj", "", compareAward, "No tiene derechos para ejecutar este procedimiento"},
        {Disabled, "travo:WinCTZadj", "?Button2", compareAward, "\"Aceptar\" (?Button2) está deshabilitado"},
        {Run, "Travo:SlcCTZasg", "", {"assignments", "00000010"}, "No tiene derechos para ejecutar este procedimiento"},
    };
    // Taken once for all cases: as long as each command stores nothing, the text holds for the
    // next one too.
    const std::string before = moduleData();
    for (const auto &c : cases) {
        // Names the failing case in the test output, for example "travo:BrwCTZrpt ?Insert 3:
        // answer 00000005" and the rest of its arguments; 3 is the place of Disabled in Kind.
        std::string what = c.procedure + " " + c.control + " " + std::to_string(int(c.kind)) + ":";
        for (const std::string &a : c.args)
            what += " " + a;
        SCOPED_TRACE(what);
        const db::Value proc(c.procedure), control(c.control);
        switch (c.kind) {
        case Run:
        case Change:
        case Add:
            // The column name is picked by the kind and cannot be a bound value, so it is joined
            // into the text. The update also succeeds when no row matches; a wrong procedure name
            // shows only when the command is then not refused.
            ASSERT_TRUE(db().exec(std::string("UPDATE ZPRC SET ") +
                                      (c.kind == Run ? "EJECUTAR" : c.kind == Change ? "A_MOD" : "A_ADI") +
                                      " = 0 WHERE APLICACION = 'COMPRAS' AND PROCESO = ? AND GRUPO = 'CMP'",
                                  {proc}));
            break;
        case Disabled:
        case Hidden:
        case DisabledOnChange:
            // A control rule takes two rows, one in ZSPR for the procedure and one in ZCTL for the
            // control and the group.
            ASSERT_TRUE(db().exec("INSERT INTO ZSPR (APLICACION, PROCESO, CTLSEG) VALUES ('COMPRAS', ?, '1')", {proc}));
            // NIVEL and MODO carry the kind: Disabled stores '1' and 'd', DisabledOnChange '2' and
            // 'd', and Hidden has the level of Disabled with MODO left empty.
            ASSERT_TRUE(db().exec("INSERT INTO ZCTL (APLICACION, PROCESO, CONTROL, GRUPO, NIVEL, MODO) "
                                  "VALUES ('COMPRAS', ?, ?, 'CMP', ?, ?)",
                                  {proc, control, std::string(c.kind == DisabledOnChange ? "2" : "1"),
                                   std::string(c.kind == Hidden ? "" : "d")}));
            break;
        }
        std::vector<std::string> args = {"--user", "COMPRAS", "--yes"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        r = batch(args);
        EXPECT_EQ(r.code, 1) << r.err;
        // The message must name the procedure and the reason together, since several cases share
        // the same reason.
        EXPECT_TRUE(has(r, c.procedure + ": " + c.refusal)) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(moduleData(), before) << "nothing stored";
        // Only the evaluate and print-requests cases write to this path; in the others the check
        // holds anyway.
        EXPECT_FALSE(fs::exists(pdf));
        // Without this the rules of one case would also refuse the next one, and a right that is
        // no longer checked would go unnoticed.
        ASSERT_TRUE(db().exec("DELETE FROM ZSPR"));
        ASSERT_TRUE(db().exec("DELETE FROM ZCTL"));
        // Gives the group all four flags in all its rows, not only the one that was changed, so
        // each later case starts with the same full rights.
        ASSERT_TRUE(db().exec("UPDATE ZPRC SET EJECUTAR = 1, A_ADI = 1, A_MOD = 1, A_BOR = 1 WHERE GRUPO = 'CMP'"));
    }
    // Rights on other groups, and a disable-on-change in a window opened
    // from the menu, stop nothing.
    ASSERT_TRUE(db().exec("INSERT INTO ZSPR (APLICACION, PROCESO, CTLSEG) VALUES ('COMPRAS', 'Travo:SlcOCPrev', '1')"));
    // The first row disables the button for group ADM, the second for the buyers' own group but at
    // level 2, the one used above for refusals on change. Neither applies to COMPRAS deleting an
    // order, so the command must go through.
    ASSERT_TRUE(db().exec("INSERT INTO ZCTL (APLICACION, PROCESO, CONTROL, GRUPO, NIVEL, MODO) VALUES "
                          "('COMPRAS', 'Travo:SlcOCPrev', '?Button4', 'ADM', '1', 'D'),"
                          " ('COMPRAS', 'Travo:SlcOCPrev', '?Button4', 'CMP', '2', 'D')"));
    r = batch({"--user", "COMPRAS", "--yes", "delete-order", "00000001"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(moduleData(), before);

    // Control rights that cannot be read refuse, as missing rights do.
    const std::string after = moduleData();
    // ZPRC still grants the procedure, so the refusal can come only from the unreadable control
    // rules. This step stays last, because the cases above need the table.
    ASSERT_TRUE(db().exec("DROP TABLE ZCTL"));
    r = batch({"--user", "COMPRAS", "--yes", "delete-order", "00000002"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(has(r, "Travo:SlcOCPrev: No se pudieron leer los derechos de Travo:SlcOCPrev")) << r.err;
    // Compared with the data after the successful delete, not with before, which no longer holds.
    EXPECT_EQ(moduleData(), after);
}

// Puts a password on init's administrator first, so that there is something the demo load could
// overwrite; the order of init, set-password and init --demo is the point of the test.
TEST_P(SignOnCliTest, initDemoAfterInitKeepsWhatInitMade)
{
    const std::string me = osUser();
    ASSERT_FALSE(me.empty());
    Result r = batch({"init"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = batch({"set-password", me}, {{"TRAVO_NEW_PASSWORD", "Secreto.1"}});
    ASSERT_EQ(r.code, 0) << r.err;
    // Read before the demo is loaded and compared after it, so a reset or newly made hash would
    // show.
    const std::string stored = one("SELECT CLAVE FROM ZUSR WHERE USUARIO = '" + me + "'");

    r = batch({"init", "--demo"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r, "init: datos de demostración cargados")) << r.err;
    // init's administrator, group, places, counters and logo variable stay as they were.
    EXPECT_EQ(one("SELECT GRUPO || '/' || ADMIN || '/' || ACTIVO || '/' || CLAVE FROM ZUSR WHERE USUARIO = '" + me +
                  "'"),
              "ADM/1/1/" + stored);
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZGRP WHERE GRUPO = 'ADM'"), "1");
    // One row with empty data reads as "1/". UPPER is there because a second row whose name
    // differs only in case would be a duplicate too.
    EXPECT_EQ(one("SELECT COUNT(*) || '/' || MAX(DATO) FROM VSV WHERE UPPER(IDVARIABLE) = 'RPT:LOGO'"), "1/");
    // Both counts are equal only when no two variables share a name apart from case, which covers
    // those the test does not name.
    EXPECT_EQ(one("SELECT COUNT(*) FROM VSV"), one("SELECT COUNT(DISTINCT UPPER(IDVARIABLE)) FROM VSV"));
    // The demo's own rows are added: its users, groups, second warehouse, variables.
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZUSR WHERE USUARIO IN ('ADMIN', 'COMPRAS')"), "2");
    // Counts the groups without a filter: init's ADM and the buyers' CMP, with no copy of the
    // first.
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZGRP"), "2");
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZBOD WHERE COMPANIA = '01'"), "2");
    EXPECT_EQ(one("SELECT COUNT(*) FROM VSV WHERE UPPER(IDVARIABLE) = 'TRAVO:REDONDEO'"), "1");
    // The counters follow the demo's numbers, one row each.
    EXPECT_EQ(one("SELECT COUNT(*) FROM GCSP"), "4");
    // The counters existed before the demo rows came in. Left at their old values, they would hand
    // out numbers that the demo already uses.
    EXPECT_EQ(one("SELECT ULTIMO FROM GCSP WHERE PREFIJO = 'CTZ'"), "23");
    EXPECT_EQ(one("SELECT ULTIMO FROM GCSP WHERE PREFIJO = 'OCP'"), "4");

    // init's administrator signs on as before and sees the demo.
    r = batch({"quotations", "--status", "4"}, {{"TRAVO_PASSWORD", "Secreto.1"}});
    // The old password still works, so the demo load has kept the sign-on as well as the row.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("00000010"), std::string::npos) << r.out;
    // The demo's buyers order the awarded items under new order numbers.
    r = batch({"--user", "COMPRAS", "generate-orders"});
    EXPECT_EQ(r.code, 0) << r.err;
    // stoi throws when one() returns its error text, so a failed query fails the test instead of
    // comparing as a number.
    EXPECT_GT(std::stoi(one("SELECT COUNT(*) FROM OCP")), 7);
    // The totals differ as soon as two orders share a number, so this shows that the new orders
    // took unused ones.
    EXPECT_EQ(one("SELECT COUNT(*) FROM OCP"), one("SELECT COUNT(DISTINCT NRO_OC) FROM OCP"));

    // The database already holds the demo, and a second load is refused with exit 1.
    r = batch({"init", "--demo"});
    EXPECT_EQ(r.code, 1) << "only once\n" << r.err;
}

TRAVO_INSTANTIATE_DB_TESTS(SignOnCliTest);

// Who init registers: with the demo or the benchmark data their own users
// (the OS user only when --admin names it); a plain init the first
// administrator. A name with a control character is refused, nothing made.
TEST(InitUsers, theDataSetsBringTheirUsersAndAdminAddsOneWhenAsked)
{
    const std::string me = osUser();
    ASSERT_FALSE(me.empty());
    // The arguments are one text that a shell reads: printf makes the line break and the escape
    // character inside the quotes, so the program gets real control characters.
    const struct {
        std::string args;
        int code;
        std::string users;   // ZUSR, in name order, administrators marked *
    } cases[] = {
        {"init --demo", 0, "ADMIN* COMPRAS"},
        {"--user ADMIN init --demo", 0, "ADMIN* COMPRAS"},
        {"init --demo --admin JEFE", 0, "ADMIN* COMPRAS JEFE*"},
        {"init --scale 3", 0, "ADMIN* COMPRAS"},
        {"init", 0, me + "*"},
        {"init --admin JEFE", 0, "JEFE*"},
        {"init --demo --admin \"$(printf 'JE\\nFE')\"", 2, ""},
        {"--company \"$(printf '0\\0331')\" init", 2, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        // Made inside the loop, so each case has its own runner and the users of one case are not
        // counted in the next.
        testsupport::BatchRunner batch(TRAVO_BATCH_EXE, "travo-init-users");
        const std::string db = batch.url();
        testsupport::BatchResult r = batch.onDb(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        if (c.code != 0) {
            EXPECT_NE(r.err.find("lleva caracteres de control"), std::string::npos) << r.err;
            // Cutting "sqlite:" off the URL leaves the path of the file. It must not exist: the
            // name has to be refused before the database is created, not after.
            EXPECT_FALSE(fs::exists(db.substr(std::string("sqlite:").size()))) << "nothing made";
            // There is no database to open after a refusal, and opening one here could create it.
            continue;
        }
        auto conn = db::Connection::open(db);
        ASSERT_TRUE(conn);
        // The order by name makes the list comparable with the expected text.
        auto users = conn->query("SELECT USUARIO, ADMIN FROM ZUSR ORDER BY USUARIO");
        ASSERT_TRUE(users);
        std::string listed;
        while (users->next())
            listed += (listed.empty() ? "" : " ") + users->text(0) + (users->integer(1) ? "*" : "");
        // The whole list is compared, so an extra user fails the case as a missing one does: after
        // init --demo the text is "ADMIN* COMPRAS", without the OS user.
        EXPECT_EQ(listed, c.users);
    }
}

} // namespace
