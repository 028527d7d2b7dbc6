// The evaluation printed through the report output: the PDF a buyer reads,
// the text export file, a cancelled device dialog or run, and the launcher
// running the report.

#include "support/OpenSecurity.h"
#include "support/ShortTempDir.h"
#include "EvaluationFixture.h"

#include "travo/evaluation/EvaluationPrint.h"
#include "travo/evaluation/RptCTZev.h"
#include "travo/evaluation/WinRptCTZev.h"
#include "travo/frame/Module.h"
#include "platform/report/OutputFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using namespace travo;
using evaltest::EvaluationTest;
using evaltest::Item;
using evaltest::Quote;

namespace {

// "-layout" keeps the columns in their places and the last "-" sends the text to standard output.
// If the program cannot start or takes over 20 seconds, the marker comes back instead, so a failed
// search prints the cause.
std::string pdfText(const std::string &path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", QString::fromStdString(path), "-"});
    if (!p.waitForFinished(20000))
        return "<pdftotext did not finish>";
    return p.readAllStandardOutput().toStdString();
}

// The marker keeps a missing file apart from an empty one; the test with nothing to evaluate
// depends on that.
std::string fileText(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}

// Lets a given number of steps pass and cancels at the next one. With 1, the first step counts to
// 1 and goes on; the second counts to 2, which is more than 1, and stops the run.
class CancelAfter : public report::Progress {
public:
    explicit CancelAfter(int after) : after_(after) {}
    // True means go on. Once set, the flag stays set and the count stands still, so cancelled()
    // agrees with the last step's answer.
    bool step(long, long) override { return !(cancelled_ = cancelled_ || ++steps_ > after_); }
    void setText(const std::string &, const std::string &) override {}
    bool cancelled() const override { return cancelled_; }

private:
    int after_;
    int steps_ = 0;
    bool cancelled_ = false;
};

// Cancels at the first step once the output file is being written.
class CancelWhileWriting : public report::Progress {
public:
    // The text alone does not cancel; the step that follows it does, so the run is stopped with
    // the output already begun.
    bool step(long, long) override { return !(cancelled_ = cancelled_ || writing_); }
    void setText(const std::string &text, const std::string &) override
    {
        // rfind with position 0 only tests the beginning of the text. The flag is kept once set,
        // so a later text cannot clear it before the next step.
        writing_ = writing_ || text.rfind("Escribiendo", 0) == 0;
    }
    bool cancelled() const override { return cancelled_; }

private:
    bool writing_ = false;
    bool cancelled_ = false;
};

// Two quotations offer the same article to the same range, and one earlier order gives it a last
// purchase. Each test queues a device answer, runs the report and then compares files, messages
// and statuses. The INI file and the output lie in a temporary folder.
class EvaluationPrintTest : public EvaluationTest {
protected:
    void SetUp() override
    {
        EvaluationTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here before the session is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        ini.init(dir.filePath("TRAVO.INI").toStdString());
        module.init(&errors, &ini);
        module.setSeams(&seams);
        module.setSecurityFactory(testsupport::openSecurityFactory());
        session().GLO.EMPRESA = "Distribuidora de Prueba S.A.S.";
        addSupplier("P1", "Ferretería El Tornillo Ltda.");
        addSupplier("P2", "Aceros y Perfiles de Antioquia S.A.");
        addPayment("CR30", "Crédito 30 días");
        // Quotation 1 is P1's at 11,001 and quotation 2 is P2's at 11,002, each for 15 units of
        // FER001.
        for (int q = 1; q <= 2; ++q) {
            const std::string cns = "C" + std::to_string(q);
            addQuote({cns, "0000000" + std::to_string(q), "P" + std::to_string(q)});
            addItem({cns, "0001", "FER001", "2", 15, 11000.0 + q});
        }
        addOrder("O1", "OC000009", "P2", 80000);
        addOrderLine("O1", "1", "FER001", 10990);
        rangeFilter("00000001", "00000002");
        // The report takes the status from the module, so this must follow rangeFilter; a test
        // that sets another range repeats both steps.
        module.STATUS_SAVED = reportStatus;
    }
    // Must be called before the run. With no answer queued the device dialog counts as cancelled
    // and the run does not start.
    void device(const std::string &destination, const std::string &path)
    {
        ui::DeviceChoice c;
        c.destination = destination;
        c.path = path;
        seams.deviceAnswers.push_back(c);
    }
    std::string path(const char *name) const { return dir.filePath(name).toStdString(); }

    testsupport::ShortTempDir dir;
    // The module is given pointers to the error manager and the INI, so it is declared after them
    // and destroyed before them. The folder, declared first, goes last.
    ui::ErrorManager errors;
    ui::Ini ini;
    Module module{""};   // no INI file: nothing in the current folder
};

TEST_P(EvaluationPrintTest, pdfShowsTheOffersWithTheirLastPurchase)
{
    device("Disco", path("evaluacion.pdf"));
    EvaluationPrint print(session(), module);
    EvaluationPrintResult r = print.run();
    EXPECT_TRUE(r.evaluation.evaluated());
    EXPECT_EQ(r.pages, 1);
    EXPECT_EQ(r.pdfFile, path("evaluacion.pdf"));
    const std::string text = pdfText(r.pdfFile);
    // The amounts follow from SetUp: 15 x 11,001 = 165,015.00 for the first offer, and 10,990.00
    // from the order placed with P2. The second supplier's name is looked for by its beginning
    // only.
    for (const char *shown : {"Distribuidora de Prueba S.A.S.", "Evaluación de Cotizaciones", "Pagina    1",
                              "Artículo :", "FER001", "Articulo FER001", "Ultimas Compras : P2", "10,990.00",
                              "Ferretería El Tornillo Ltda.", "Aceros y Per", "11,001.00",
                              "165,015.00", "Crédito 30 días", "00000002"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    EXPECT_EQ(status("C1"), "3");
    EXPECT_EQ(seams.previews, 1);

    // "Exportacion" gets the text export's columns and one row per offer.
    EXPECT_EQ(r.exportColumns, EvaluationReport::exportHeadings());
    // Two offers give two rows, although this run wrote a PDF and no text export.
    EXPECT_EQ(r.exportRows, 2);
}

TEST_P(EvaluationPrintTest, anArticleGoingOnOverAPageBreakShowsItsHeaderAgain)
{
    // Groups the 68 further quotations and their items in one transaction, which has to be
    // committed before the report runs.
    db::Transaction tx(session().db(), 5000);
    for (int q = 3; q <= 70; ++q) {
        char nro[16];
        // Padded to eight digits: 3 becomes "00000003" and its key "C00000003", which cannot clash
        // with the "C1" and "C2" of SetUp.
        std::snprintf(nro, sizeof nro, "%08d", q);
        addQuote({std::string("C") + nro, nro, "P1"});
        addItem({std::string("C") + nro, "0001", "FER001"});
    }
    ASSERT_TRUE(tx.commit());
    // SetUp's range ends at quotation 2. With this one the single article has 70 offers, enough to
    // pass the end of a page.
    rangeFilter("00000001", "00000070");
    module.STATUS_SAVED = reportStatus;
    device("Disco", path("largo.pdf"));
    EvaluationPrint print(session(), module);
    EvaluationPrintResult r = print.run();
    ASSERT_TRUE(r.evaluation.evaluated());
    // Fatal, because the second page is read below.
    ASSERT_GE(r.pages, 2);
    // "-f" and "-l" with the same number extract that page alone, so text from one page cannot
    // satisfy a check on the other.
    auto page = [&](int n) {
        QProcess p;
        p.start("pdftotext", {"-f", QString::number(n), "-l", QString::number(n), "-layout",
                              QString::fromStdString(r.pdfFile), "-"});
        p.waitForFinished(20000);
        return p.readAllStandardOutput().toStdString();
    };
    const std::string first = page(1), second = page(2);
    // The article begins on the first page, so the mark of a continued article may appear only
    // from the second page on.
    EXPECT_EQ(first.find("(continuación)"), std::string::npos) << first;
    EXPECT_NE(second.find("(continuación)"), std::string::npos) << second;
    EXPECT_NE(second.find("FER001"), std::string::npos) << second;
}

TEST_P(EvaluationPrintTest, archivoWritesTheTextExportAndBothFilesWhenAsked)
{
    // The name has no extension here; the export is then found as "evaluacion.syt".
    device("Archivo", path("evaluacion"));
    EvaluationPrint print(session(), module);
    print.alsoPdf(path("tambien.pdf"));
    EvaluationPrintResult r = print.run();
    EXPECT_TRUE(r.evaluation.evaluated());
    const std::string text = fileText(path("evaluacion.syt"));
    const std::string header = EvaluationReport::exportHeaderLine() + "\n";
    // The export opens with its heading line twice, so the first two line lengths must equal the
    // heading written two times.
    EXPECT_EQ(text.substr(0, 2 * header.size()), header + header);
    EXPECT_NE(text.find("P1|Ferretería El Tornillo Ltda.|       15.00|    11,001.00|  165,015.00|COP|UND|00000001|"
                        "0001|CR30|Crédito 30 días|0000|  0.00|0005|  165,015.00\n"),
              std::string::npos)
        << text;
    EXPECT_NE(pdfText(path("tambien.pdf")).find("Evaluación de Cotizaciones"), std::string::npos);
}

TEST_P(EvaluationPrintTest, cancelledDeviceDialogChangesNothing)
{
    // No device answer was queued, which is how the cancelled dialog is played.
    EvaluationPrint print(session(), module);
    EvaluationPrintResult r = print.run();
    EXPECT_FALSE(r.started);
    EXPECT_EQ(status("C1"), "2");
    EXPECT_TRUE(seams.messages.empty());
}

TEST_P(EvaluationPrintTest, cancelledRunLeavesNoFileAndNoStatusChange)
{
    device("Disco", path("cancelado.pdf"));
    // The first step passes and the second cancels, before any status has been stored.
    CancelAfter cancel(1);
    EvaluationPrint print(session(), module);
    print.setProgress(&cancel);
    EvaluationPrintResult r = print.run();
    EXPECT_EQ(r.evaluation.outcome, EvaluationResult::Outcome::Cancelled);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("cancelado.pdf"))));
    EXPECT_EQ(status("C1"), "2");
    EXPECT_EQ(status("C2"), "2");
}

// The statuses change once the output is written whole; a cancel while the
// PDF is written leaves no file, names none and changes no status.
TEST_P(EvaluationPrintTest, cancelWhileThePdfIsWrittenNamesNoFile)
{
    device("Disco", path("a-medias.pdf"));
    CancelWhileWriting cancel;
    EvaluationPrint print(session(), module);
    print.setProgress(&cancel);
    EvaluationPrintResult r = print.run();
    EXPECT_EQ(r.evaluation.outcome, EvaluationResult::Outcome::Cancelled);
    // Shows that the run was stopped by this progress object, and so while the output was being
    // written, not for some other reason.
    EXPECT_TRUE(cancel.cancelled());
    EXPECT_EQ(r.pdfFile, "");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("a-medias.pdf"))));
    EXPECT_EQ(status("C1"), "2");
    EXPECT_EQ(seams.previews, 0);
}

// A run killed while its PDF is written (the process ends there and then)
// leaves every quotation to be evaluated again, and no PDF. The run is a
// child process; on PostgreSQL it would share the parent's connection.
TEST_P(EvaluationPrintTest, killedWhileThePdfIsWrittenChangesNoStatus)
{
    if (session().db().engine() != db::Engine::Sqlite)
        GTEST_SKIP() << "a child process cannot take the server connection over";
    device("Disco", path("cortado.pdf"));
    // Output still in the buffers would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // The report's page folder goes into the test's folder: the child
        // ends without removing it.
        const std::string own = std::filesystem::path(path("cortado.pdf")).parent_path().string();
        ::setenv("TMPDIR", own.c_str(), 1);
        // Ends the process at the first text that announces writing, with no destructor run and
        // nothing tidied up, as a kill would. Exit code 0 means that this point was reached; 3
        // means that the run came to its end without it.
        struct EndWhileWriting : report::Progress {
            bool step(long, long) override { return true; }
            void setText(const std::string &text, const std::string &) override
            {
                if (text.rfind("Escribiendo", 0) == 0)
                    ::_exit(0);
            }
            bool cancelled() const override { return false; }
        } end;
        EvaluationPrint print(session(), module);
        print.setProgress(&end);
        print.run();
        ::_exit(3);   // the PDF was never written
    }
    int exit = -1;
    // The database and the folder are looked at only after the child has ended, so the checks do
    // not race with its work.
    ASSERT_EQ(::waitpid(child, &exit, 0), child);
    // Without this, a child that crashed early or never wrote would also leave the statuses at
    // "2", and the checks below would pass for the wrong reason.
    ASSERT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << "the run did not reach its PDF";
    EXPECT_EQ(status("C1"), "2");
    EXPECT_EQ(status("C2"), "2");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("cortado.pdf"))));
}

// An output that cannot be written whole (a full disk) changes no status:
// the run fails with the cause, no file is named and the quotations wait to
// be evaluated again; a PDF asked for besides is dropped with it.
TEST_P(EvaluationPrintTest, outputThatCannotBeWrittenChangesNoStatus)
{
    // Each output file fails in turn. With a PDF besides the export, either of the two may be the
    // one that fails, and neither may remain. MetaFile makes more than one file from its name, so
    // a page file and the ".wsy" file are both tried.
    const struct {
        const char *destination;
        const char *failing;   // the file whose writes fail
        bool besides;          // a PDF besides the text export
    } cases[] = {
        {"Disco", "evaluacion.pdf", false},
        {"Archivo", "evaluacion.syt", false},
        {"Archivo", "tambien.pdf", true},
        {"Archivo", "evaluacion.syt", true},
        {"MetaFile", "evaluacion001.wmf", false},
        {"MetaFile", "evaluacion.wsy", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.destination) + " " + c.failing);
        // Messages and previews of the case before would otherwise be counted in the checks below.
        seams.clearRecord();
        const std::string failing = path(c.failing);
        // Writes fail for the file of exactly this path and for no other. The object has to live
        // until the run is over, and it ends with this turn of the loop.
        report::OutputFile::FailWrites full([&](const std::string &file) { return file == failing; });
        // Disco is given the full file name, the other destinations a name without extension.
        device(c.destination, c.destination == std::string("Disco") ? path("evaluacion.pdf") : path("evaluacion"));
        EvaluationPrint print(session(), module);
        if (c.besides)
            print.alsoPdf(path("tambien.pdf"));
        EvaluationPrintResult r = print.run();
        EXPECT_EQ(r.evaluation.outcome, EvaluationResult::Outcome::Failed);
        EXPECT_TRUE(r.outputFailed);
        EXPECT_EQ(r.pdfFile, "");
        EXPECT_EQ(status("C1"), "2");
        EXPECT_EQ(status("C2"), "2");
        // Covers the files that did not fail as well: an export written whole must also go when
        // the PDF beside it fails.
        EXPECT_EQ(QDir(dir.path()).entryList({"evaluacion*", "tambien*"}, QDir::Files | QDir::Hidden),
                  QStringList());
        ASSERT_FALSE(seams.messages.empty());
        // Only the beginning is compared, up to the file name and colon; the cause that follows is
        // left open.
        EXPECT_EQ(seams.messages.back().text.rfind("No se pudo escribir el archivo " + failing + ": ", 0), 0u)
            << seams.messages.back().text;
        EXPECT_EQ(seams.previews, 0);
    }
}

// Statuses stored and a report that cannot take its name (a folder of the
// name): the complete file stays under its temporary name, which is told.
TEST_P(EvaluationPrintTest, reportThatCannotBeNamedAfterTheStatusesStayWhole)
{
    const struct {
        const char *destination;
        const char *blocked;   // a folder of this name in the way
    } cases[] = {
        {"Disco", "evaluacion.pdf"},
        {"Archivo", "evaluacion.syt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.destination) + " " + c.blocked);
        seams.clearRecord();
        // The turn before left the quotations at "3", where the range filter would no longer find
        // them. Items and quotations are both put back so that each destination starts alike.
        ASSERT_TRUE(session().db().exec("UPDATE CTZ SET STATUS = '2'"));
        ASSERT_TRUE(session().db().exec("UPDATE CTZI SET ADJUDICADO = '2'"));
        rangeFilter("00000001", "00000002");
        module.STATUS_SAVED = reportStatus;
        const std::string blocked = path(c.blocked);
        // A folder that already has the report's name: the file can be written under its temporary
        // name but cannot be renamed over it.
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(blocked)));
        device(c.destination, c.destination == std::string("Disco") ? blocked : path("evaluacion"));
        seams.answers.push_back(ui::Yes);   // "ya existe. ¿Desea reemplazarlo?"
        EvaluationPrint print(session(), module);
        EvaluationPrintResult r = print.run();
        // Both hold at once here: the statuses are stored although the report has no final name. A
        // write that fails earlier leaves them at "2" instead.
        EXPECT_TRUE(r.outputFailed);
        EXPECT_TRUE(r.evaluation.evaluated());
        EXPECT_EQ(status("C1"), "3");
        // The temporary name is the report's name with a dot before it and more after it, as in
        // ".evaluacion.pdf.x". It is a hidden file, so the list has to ask for those.
        const QStringList kept =
            QDir(dir.path()).entryList({"." + QString(c.blocked) + ".*"}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(kept.size(), 1) << kept.join(" ").toStdString();
        const std::string keptPath = dir.filePath(kept[0]).toStdString();
        EXPECT_GT(QFileInfo(QString::fromStdString(keptPath)).size(), 0);
        ASSERT_FALSE(seams.messages.empty());
        EXPECT_NE(seams.messages.back().text.find("el informe completo quedó en " + keptPath), std::string::npos)
            << seams.messages.back().text;
        QFile::remove(QString::fromStdString(keptPath));
        QDir(QString::fromStdString(blocked)).removeRecursively();
    }
}

// Statuses that cannot be stored (a refused write) leave every quotation
// and item as it was, and no report named: a new run evaluates them again.
TEST_P(EvaluationPrintTest, statusesNotStoredLeaveNoReport)
{
    db::Connection &db = session().db();
    const bool sqlite = db.engine() == db::Engine::Sqlite;
    // The trigger refuses the update of C2 only, so C1's could succeed by itself. That C1 is still
    // "2" at the end shows that the changes are kept or dropped together. TRIM allows for a key
    // stored with padding.
    ASSERT_TRUE(sqlite ? db.exec("CREATE TRIGGER REFUSE_C2 BEFORE UPDATE ON CTZ WHEN TRIM(OLD.CNSCTZ) = 'C2' "
                                 "BEGIN SELECT RAISE(ABORT, 'rechazado'); END")
                       : db.exec("CREATE OR REPLACE FUNCTION REFUSE_ROW() RETURNS trigger LANGUAGE plpgsql AS "
                                 "$$ BEGIN RAISE EXCEPTION 'rechazado'; END $$") &&
                             db.exec("CREATE TRIGGER REFUSE_C2 BEFORE UPDATE ON CTZ FOR EACH ROW WHEN "
                                     "(TRIM(OLD.CNSCTZ) = 'C2') EXECUTE FUNCTION REFUSE_ROW()"))
        << db.error().message;
    device("Disco", path("evaluacion.pdf"));
    EvaluationPrint print(session(), module);
    EvaluationPrintResult r = print.run();
    // Dropped before the checks, so a fatal failure among them cannot leave the trigger in the
    // database.
    db.exec(sqlite ? "DROP TRIGGER REFUSE_C2" : "DROP TRIGGER REFUSE_C2 ON CTZ");
    EXPECT_EQ(r.evaluation.outcome, EvaluationResult::Outcome::Failed);
    EXPECT_EQ(r.evaluation.itemsUpdated, 0);
    EXPECT_EQ(status("C1"), "2");
    EXPECT_EQ(status("C2"), "2");
    auto items = db.query("SELECT COUNT(*) FROM CTZI WHERE ADJUDICADO = '2'");
    ASSERT_TRUE(items && items->next());
    // One item for C1 and one for C2, both with their flag as it was.
    EXPECT_EQ(items->integer(0), 2);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("evaluacion.pdf"))));
    EXPECT_EQ(r.pdfFile, "");
    EXPECT_EQ(seams.previews, 0);
}

TEST_P(EvaluationPrintTest, nothingToEvaluateLeavesAnEmptyTextFile)
{
    rangeFilter("00000050", "00000060");
    module.STATUS_SAVED = reportStatus;
    device("Archivo", path("nada"));
    EvaluationPrint print(session(), module);
    EvaluationPrintResult r = print.run();
    EXPECT_EQ(r.evaluation.outcome, EvaluationResult::Outcome::NoQuotations);
    // The file exists but does not hold even the heading lines; a missing file would have read as
    // "<missing>".
    EXPECT_EQ(fileText(path("nada.syt")), "");
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "No existen cotizaciones para Evaluar");
    EXPECT_EQ(seams.previews, 0);
}

TEST_P(EvaluationPrintTest, launcherRunsTheReportOnItsRange)
{
    session().ZUL.A_MOD = 1;
    // The call is recorded in seams.procedures and the report is also carried out, as the changed
    // status of C2 shows.
    seams.runUnscripted = true;
    device("Disco", path("desde-ventana.pdf"));
    // Narrower than the range SetUp prepared. C1 staying at "2" shows that the launcher builds its
    // filter from these two numbers and does not reuse the earlier one.
    module.NRO_D = "00000002";
    module.NRO_H = "00000002";
    WinRptCTZev w(session(), module);
    ASSERT_TRUE(w.open());
    QTest::mouseClick(w.control<QPushButton>("?BUTTON4"), Qt::LeftButton);
    w.finish();
    EXPECT_EQ(seams.procedures, (std::vector<std::string>{"RptCTZev"}));
    EXPECT_EQ(status("C1"), "2");
    EXPECT_EQ(status("C2"), "3");
    const std::string text = pdfText(path("desde-ventana.pdf"));
    EXPECT_NE(text.find("00000002"), std::string::npos) << text;
    EXPECT_EQ(text.find("00000001"), std::string::npos) << text;
}

TEST_P(EvaluationPrintTest, progressCancelFollowsTheReportsControlRights)
{
    // Takes the place of the factory set in SetUp, so it must be set before the report is made.
    // All that differs is the right for the one control.
    module.setSecurityFactory([](host::Session &, ui::Seams &) -> std::unique_ptr<host::Security> {
        auto s = std::make_unique<testsupport::OpenSecurity>();
        s->controlRights["?Progress:Cancel"] = "1D";
        return s;
    });
    device("Disco", path("derechos.pdf"));
    // Both start at the opposite of what is expected, so the test fails if the preview hook never
    // runs or finds no such button.
    bool seen = false, enabled = true;
    seams.onPreview = [&] {
        // The hook runs during the report, while its progress window still exists. The test has no
        // pointer to that window, so the button is looked for by name among all widgets of the
        // application.
        for (QWidget *w : QApplication::allWidgets())
            if (w->objectName() == "?Progress:Cancel") {
                seen = true;
                enabled = w->isEnabled();
            }
    };
    RptCTZev report(session(), module);
    report.Run();
    // Fatal, because the result is dereferenced in the next line.
    ASSERT_TRUE(report.result());
    EXPECT_TRUE(report.result()->evaluation.evaluated());
    EXPECT_TRUE(seen);
    EXPECT_FALSE(enabled);
}

TRAVO_INSTANTIATE_DB_TESTS(EvaluationPrintTest);

} // namespace
