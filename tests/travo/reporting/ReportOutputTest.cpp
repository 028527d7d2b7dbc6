/*
 * Drives a report's output from the device choice to its end and checks what each destination
 * leaves on disk, shows or tells. A test queues the answer to the device dialog, calls start() on
 * a ReportOutput, and lets run() open a small report, feed the same records to pages, export rows
 * and text lines, and finish it. The answer has to be queued before start(), and the hooks
 * beforeFinish and seams.onPreview set before run(). The chosen path is base, in a temporary
 * folder made for each test, so leftovers can be found by name.
 */
#include "travo/reporting/ReportOutput.h"
#include "support/ShortTempDir.h"

#include "platform/report/OutputFile.h"
#include "platform/report/PrintOutput.h"
#include "travo/evaluation/EvaluationPrint.h"
#include "travo/evaluation/EvaluationReport.h"
#include "travo/printing/RequestPrint.h"

#include "platform/report/Report.h"
#include "platform/ui/ScriptedSeams.h"
#include "travo/frame/Module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using travo::ReportOutput;

// A missing file reads as "<missing>" so that it cannot pass for an empty one, a difference the
// text-file test depends on.
std::string readAll(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}

bool exists(const std::string &path) { return QFileInfo::exists(QString::fromStdString(path)); }

// One detail per page, so a run of n records makes n pages.
report::Layout onePerPage()
{
    report::Layout l;
    l.headerArea = {271, 200, 7917, 700};
    // This area and the detail height of 188 are the figures the MetaFile test expects in its list
    // file.
    l.bodyArea = {271, 927, 7917, 8885};
    l.pageHeader.field(0, 0, 4000, 200, "GLO:EMPRESA", "@s40");
    l.pageHeader.image(6000, 0, 1500, 600, "?LOGO");
    l.pageHeader.pageNumber(6000, 0, 1900, 200, "@pPagina <<<#p", report::Align::Right);
    auto &d = l.band("detail", 188);
    d.field(0, 0, 2000, 188, "N", "@n5");
    d.pageBreakAfter = true;
    return l;
}

class ReportOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // An in-memory database is enough, as the records come from run() and not from tables.
        session = std::make_unique<host::Session>(db::Connection::open("sqlite::memory:"));
        ini.init(dir.filePath("COMPRAS.INI").toStdString());
        // The folder in which the Email test looks for the mail written.
        ini.update("Correo", "Bandeja", dir.filePath("bandeja").toStdString());
        module.init(&errors, &ini);
        module.setSeams(&seams);
        session->GLO.EMPRESA = "Compañía Demo";
        // A path without extension: the outputs add .syt, .wsy or 001.wmf to it, while "Disco"
        // writes its PDF under this very name.
        base = dir.filePath("salida").toStdString();
    }

    // Queues one answer for one start(); a test that starts several outputs must call it before
    // each. The 2 copies are what the session is later expected to hold.
    void answerDevice(const std::string &destination)
    {
        ui::DeviceChoice c;
        c.destination = destination;
        c.path = base;
        c.copies = 2;
        seams.deviceAnswers.push_back(c);
    }

    // Runs a report of `records` records through the output.
    void run(ReportOutput &out, int records, bool completed = true)
    {
        report::Report r(onePerPage());
        ASSERT_TRUE(out.open(r));
        out.setExportColumns({"Tercero", "Cantidad"});
        for (int i = 1; i <= records; ++i) {
            r.print("detail", report::Values().set("N", i));
            out.addExportRow({"P" + std::to_string(i), std::to_string(i * 10)});
            out.writeLine(ReportOutput::joinFields({"P" + std::to_string(i), std::to_string(i * 10)}));
        }
        // The report is ended before the hook so that the hook finds its last page among the page
        // files and can alter them before finish() uses them.
        if (beforeFinish) {
            r.end();
            beforeFinish(r);
        }
        out.finish(r, completed);
    }

    // Stays ahead of module, whose initializer asks this folder for a path: members are
    // initialised in the order of declaration.
    testsupport::ShortTempDir dir;
    std::unique_ptr<host::Session> session;
    ui::ErrorManager errors;
    ui::Ini ini;
    // The module's own INI lives in the test's folder, never the current one.
    travo::Module module{dir.filePath("TRAVO.INI").toStdString()};
    ui::ScriptedSeams seams;
    std::string base;
    // Empty unless a test sets it, and it stays set for later runs of the same test.
    std::function<void(report::Report &)> beforeFinish;
};

TEST_F(ReportOutputTest, cancelledDeviceDialogEndsWithoutOutput)
{
    ReportOutput out(*session, module, travo::EvaluationPrint::profile());
    // With no answer queued the dialog counts as cancelled, though devicesAsked below shows that
    // it was put once.
    EXPECT_FALSE(out.start());
    EXPECT_EQ(session->ZUL.PROCESO.clipped(), "");
    EXPECT_EQ(session->GlobalRequest, 2);
    ASSERT_EQ(seams.devicesAsked.size(), 1u);
    EXPECT_TRUE(seams.messages.empty());
    EXPECT_EQ(seams.previews, 0);
}

TEST_F(ReportOutputTest, startSetsProcedureDateAndDevice)
{
    answerDevice("Pantalla");
    ReportOutput out(*session, module, travo::EvaluationPrint::profile());
    ASSERT_TRUE(out.start());
    // start() copies the choice into the session: destination, path and number of copies come from
    // answerDevice, the procedure name from the profile.
    EXPECT_EQ(session->ZUL.PROCESO.clipped(), "travo:RptCTZev");
    EXPECT_EQ(session->ZUL.DESTINO.clipped(), "Pantalla");
    EXPECT_EQ(session->ZUL.TMPFILE.clipped(), base);
    EXPECT_EQ(session->ZUL.NCOPIAS, 2);
    EXPECT_GT(session->GLO.FECHA, 0);
    run(out, 2);
    EXPECT_EQ(seams.previews, 1);
    EXPECT_FALSE(exists(base + ".syt"));
    EXPECT_FALSE(exists(base + ".wsy"));
    // The pages are counted for a preview too, one for each of the two records.
    EXPECT_EQ(out.host().countedPages().size(), 2u);
}

// The progress window is the seams' to open: scripted seams under widgets
// open it, seams that show no window leave the run with one that never
// cancels, though this test has widgets.
TEST_F(ReportOutputTest, theProgressWindowOpensOnlyWhereTheSeamsOpenIt)
{
    // Ignores the function it is handed, so no progress window is ever opened through it.
    struct NoWindows : ui::ScriptedSeams {
        void progressWindow(const std::function<void()> &) override {}
    };
    NoWindows quiet;
    // The cast gives both elements the same pointer type, which the braced list needs to have its
    // type deduced.
    for (ui::ScriptedSeams *s : {&seams, static_cast<ui::ScriptedSeams *>(&quiet)}) {
        SCOPED_TRACE(s == &seams ? "scripted" : "no windows");
        module.setSeams(s);
        ui::DeviceChoice c;
        c.destination = "Pantalla";
        c.path = base;
        // Queued on the seams of this pass; answerDevice would put it on the fixture's, which the
        // second pass does not use.
        s->deviceAnswers.push_back(c);
        ReportOutput out(*session, module, travo::EvaluationPrint::profile());
        ASSERT_TRUE(out.start());
        EXPECT_EQ(out.progressCancel() != nullptr, s == &seams);
        // True in both passes: without a window the run still gets a progress that lets it go on.
        EXPECT_TRUE(out.progress().step(1, 2));
        run(out, 1);
        EXPECT_EQ(s->previews, 1);
    }
}

// "Impresora" hands the pages to the printer through the seams: a job the
// queue refused fails the run (told, no preview), a job it took is the
// run's. Nothing reaches the queue; the device dialog only wants one named.
TEST_F(ReportOutputTest, impresoraGoesThroughTheSeamsPrinter)
{
    const std::vector<std::string> printers = report::PrintOutput::printerNames();
    if (printers.empty())
        GTEST_SKIP() << "no printer queue to name (scripts/test.sh starts one)";
    // 0 is a job the queue refused, 7 the number of one it took; the same value is expected back
    // from printJob().
    for (int answer : {0, 7}) {
        SCOPED_TRACE(answer);
        seams.clearRecord();
        seams.printAnswers = {answer};
        ui::DeviceChoice c;
        c.destination = "Impresora";
        c.printer = printers.front();
        seams.deviceAnswers.push_back(c);
        ReportOutput out(*session, module, travo::EvaluationPrint::profile());
        ASSERT_TRUE(out.start());
        // Done by hand instead of through run(), because the result of finish() is what tells the
        // two passes apart.
        report::Report r(onePerPage());
        ASSERT_TRUE(out.open(r));
        r.print("detail", report::Values().set("N", 1));
        EXPECT_EQ(out.finish(r), answer != 0);
        EXPECT_EQ(seams.printed, std::vector<std::string>{"Evaluación de Cotizaciones"});
        EXPECT_EQ(out.printJob().id, answer);
        EXPECT_EQ(seams.previews, answer != 0 ? 1 : 0);
        if (answer == 0) {
            ASSERT_EQ(seams.messages.size(), 1u);
            // rfind with position 0 can match at the start alone, so this is a prefix test; the
            // rest of the message may differ with the printer.
            EXPECT_EQ(seams.messages[0].text.rfind("No se pudo imprimir en ", 0), 0u) << seams.messages[0].text;
        } else {
            EXPECT_TRUE(seams.messages.empty());
        }
    }
}

TEST_F(ReportOutputTest, emailCopiesUsablePagesWithoutGapsAndListsThem)
{
    answerDevice("Email");
    // The second page file is empty when the pages are copied.
    std::string third;
    // Empties page 2 and keeps the content of page 3, both before finish() copies the pages. With
    // three pages, copies 001 and 002 must then hold pages 1 and 3.
    beforeFinish = [&](report::Report &r) {
        QFile(QString::fromStdString(r.pageFiles()[1])).resize(0);
        third = readAll(r.pageFiles()[2]);
    };
    ReportOutput out(*session, module, travo::EvaluationPrint::profile());
    ASSERT_TRUE(out.start());
    run(out, 3);

    const auto &counted = out.host().countedPages();
    ASSERT_EQ(counted.size(), 3u);
    // The count still covers all three pages, the emptied one included; just the copies leave it
    // out.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(counted[i].pages, 3);
        EXPECT_EQ(counted[i].position, i + 1);
    }
    EXPECT_EQ(out.pageCopies(), (std::vector<std::string>{base + "001.wmf", base + "002.wmf"}));
    EXPECT_TRUE(exists(base + "001.wmf"));
    EXPECT_TRUE(exists(base + "002.wmf"));
    EXPECT_FALSE(exists(base + "003.wmf"));
    // The figures in the first line differ from the area set in onePerPage, while the MetaFile
    // test prints the same layout under another profile and gets others, so they follow the
    // profile.
    EXPECT_EQ(readAll(base + ".wsy"),
              "#REPORT,AT(271,1323,10396,8490),PAPER(PAPER:USER,8500,11000)#DETAIL,AT(,,,146)\n" + base +
                  "001.wmf\n" + base + "002.wmf\n");
    // The third page became copy 2.
    EXPECT_EQ(readAll(base + "002.wmf"), third);
    EXPECT_EQ(QDir(dir.filePath("bandeja")).entryList({"*.eml"}, QDir::Files).size(), 1) << "one mail, in the outbox";
    EXPECT_EQ(module.FILENAME.clipped(), base + ".wsy");
}

TEST_F(ReportOutputTest, metaFileWritesTheSameFilesAndSendsNoMail)
{
    answerDevice("MetaFile");
    ReportOutput out(*session, module, travo::RequestPrint::profile());
    ASSERT_TRUE(out.start());
    run(out, 2);
    EXPECT_EQ(out.pageCopies().size(), 2u);
    EXPECT_EQ(readAll(base + ".wsy"),
              "#REPORT,AT(271,927,7917,8885),PAPER(PAPER:USER,8500,11000)#DETAIL,AT(,,,188)\n" + base +
                  "001.wmf\n" + base + "002.wmf\n");
    EXPECT_TRUE(out.host().lastMail().message.empty());
}

TEST_F(ReportOutputTest, noPageNoListNoMail)
{
    answerDevice("Email");
    ReportOutput out(*session, module, travo::EvaluationPrint::profile());
    ASSERT_TRUE(out.start());
    // No record means no page, and without a page neither the list nor the mail is made.
    run(out, 0);
    EXPECT_FALSE(exists(base + ".wsy"));
    EXPECT_FALSE(exists(base + "001.wmf"));
    EXPECT_TRUE(out.host().lastMail().message.empty());
    EXPECT_EQ(seams.previews, 0);
}

TEST_F(ReportOutputTest, archivoRecreatesTheTextFileEvenWhenNothingPrints)
{
    {
        // The inner block closes the file, so its old content is on disk before start() has to
        // deal with it.
        QFile old(QString::fromStdString(base + ".syt"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("viejo\n");
    }
    answerDevice("archivo");
    seams.answers.push_back(ui::Yes);   // to replace it
    {
        ReportOutput out(*session, module, travo::EvaluationPrint::profile());
        ASSERT_TRUE(out.start());
        EXPECT_TRUE(out.toTextFile());
        EXPECT_FALSE(exists(base + ".syt")) << "the old file is removed at the start";
        run(out, 0);
    }
    // Empty and not "<missing>": the file was created anew though no line was written.
    EXPECT_EQ(readAll(base + ".syt"), "");

    answerDevice("Archivo");
    // The empty file left by the first half also has to be replaced, so a second Yes is needed.
    seams.answers.push_back(ui::Yes);
    ReportOutput out(*session, module, travo::EvaluationPrint::profile());
    ASSERT_TRUE(out.start());
    run(out, 2);
    EXPECT_EQ(readAll(base + ".syt"), "P1|10\nP2|20\n");
}

TEST_F(ReportOutputTest, cancelledRunLeavesNoOutputFile)
{
    for (const char *destination : {"Archivo", "Disco", "MetaFile", "Email"}) {
        SCOPED_TRACE(destination);
        answerDevice(destination);
        ReportOutput out(*session, module, travo::EvaluationPrint::profile());
        ASSERT_TRUE(out.start());
        run(out, 3, false);
        // The pattern matches base itself and whatever is named by adding to it, so it finds the
        // PDF, the text file, the list and the page copies alike.
        EXPECT_TRUE(QDir(dir.path()).entryList({"salida*"}, QDir::Files | QDir::Hidden).isEmpty())
            << QDir(dir.path()).entryList().join(",").toStdString();
        EXPECT_EQ(seams.previews, 0);
    }
}

TEST_F(ReportOutputTest, discoWritesThePdfAtTheBasePath)
{
    answerDevice("Disco");
    ReportOutput out(*session, module, travo::EvaluationPrint::profile());
    ASSERT_TRUE(out.start());
    EXPECT_EQ(out.pdfFile(), base);
    run(out, 2);
    EXPECT_EQ(readAll(base).substr(0, 5), "%PDF-");
    // Lower case is not "Disco": no PDF.
    answerDevice("disco");
    ReportOutput other(*session, module, travo::EvaluationPrint::profile());
    ASSERT_TRUE(other.start());
    // Unlike "archivo" above, which is taken in lower case, this destination is matched exactly.
    EXPECT_EQ(other.pdfFile(), "");
}

TEST_F(ReportOutputTest, cancelWhileThePdfIsWrittenLeavesNoFile)
{
    // Lets the report run, cancels on the second page of the document.
    struct CancelOnSecondStep : report::NoProgress {
        bool step(long done, long) override
        {
            // done counts the pages already written, so the first call passes with 0 and the
            // second, with 1, cancels; the false returned then stops the writing.
            if (done >= 1)
                cancel();
            return !cancelled();
        }
    } progress;
    answerDevice("Disco");
    ReportOutput out(*session, module, travo::EvaluationPrint::profile());
    ASSERT_TRUE(out.start());
    // Comes after start(), which sets up a progress of its own that this one replaces.
    out.setProgress(&progress);
    run(out, 3);
    EXPECT_FALSE(exists(base));
    EXPECT_TRUE(QDir(dir.path()).entryList({"salida*"}, QDir::Files | QDir::Hidden).isEmpty());
    // A cancel is the user's wish and not a failure, so nothing is told.
    EXPECT_TRUE(seams.messages.empty());
    EXPECT_EQ(seams.previews, 0);
}

// A real file-size limit (as a full disk): each output of the run fails
// its writes part way. The run fails, no file takes its name and the
// cause is told. Run in a child process, which alone has the limit.
TEST_F(ReportOutputTest, aFileSizeLimitLeavesNoOutputNamed)
{
    for (const char *destination : {"Disco", "Archivo", "MetaFile"}) {
        SCOPED_TRACE(destination);
        answerDevice(destination);
        ReportOutput out(*session, module, travo::EvaluationPrint::profile());
        ASSERT_TRUE(out.start());
        // A few thousand characters for the text export, pages above the limit.
        const std::string line(2000, 'x');
        // About 8000 characters against a limit of 100 bytes, so the text export cannot fit
        // whatever the pages do.
        for (int i = 0; i < 4; ++i)
            out.writeLine(line);
        bool limited = false;
        beforeFinish = [&](report::Report &r) {
            // Empties the stdio buffers before the fork; the child would otherwise hold a copy of
            // pending output and could write it a second time.
            std::fflush(nullptr);
            const pid_t child = ::fork();
            // The child ignores SIGXFSZ because its default action kills the process; ignored, the
            // write past the limit fails with an error that finish() can report.
            if (child == 0) {
                ::signal(SIGXFSZ, SIG_IGN);
                struct rlimit limit = {100, 100};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                const bool written = out.finish(r, true);
                // The child's messages live in its own copy of seams, so the verdict travels back
                // as the exit status. _exit skips destructors and exit handlers, which would
                // otherwise remove the folder the parent still uses.
                const bool told = !seams.messages.empty() &&
                                  seams.messages.back().text.rfind("No se pudo escribir el archivo", 0) == 0;
                ::_exit(!written && told ? 0 : 1);
            }
            int status = -1;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child wrote or did not tell";
            // Reached just when the child was waited for: a failed ASSERT leaves the lambda alone,
            // and the test would go on without having tried the limit.
            limited = true;
            // The parent has no limit, so its own report is cancelled to keep it from writing the
            // files that must be absent below.
            r.cancel();
        };
        run(out, 3, false);
        // The hook refers to locals of this pass, such as out and limited, which are gone when the
        // next pass begins.
        beforeFinish = nullptr;
        EXPECT_TRUE(limited);
        EXPECT_TRUE(QDir(dir.path()).entryList({"salida*"}, QDir::Files | QDir::Hidden).isEmpty())
            << QDir(dir.path()).entryList().join(",").toStdString();
    }
}

TEST_F(ReportOutputTest, openingTakesLogoFontAndLandscapeFromTheSettings)
{
    answerDevice("Pantalla");
    ReportOutput out(*session, module, travo::EvaluationPrint::profile());
    ASSERT_TRUE(out.start());
    {
        report::Report r(onePerPage());
        // A logo file that does not exist leaves the image control blank, and open() still
        // succeeds.
        session->ZUL.LOGO = dir.filePath("no-existe.png").toStdString();
        ASSERT_TRUE(out.open(r));
        EXPECT_EQ(r.layout().control("?LOGO")->text, "");
        EXPECT_FALSE(r.layout().landscape);
        EXPECT_EQ(r.layout().band("detail").controls[0].font.face, report::Font().face);
    }
    std::string logo = dir.filePath("logo.png").toStdString();
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(QString::fromStdString(logo)));
    // Changed after start() and between two reports, which shows that open() reads these settings
    // anew for each report it is given.
    session->ZUL.LOGO = logo;
    session->ZUL.SLCFONT = 1;
    session->ZUL.TYPEFACE = "DejaVu Serif";
    session->ZUL.FONTSIZE = 10;
    session->ZUL.FONTSTYLE = report::Font::Bold;
    session->ZUL.LANDSCAPE = 1;
    report::Report r(onePerPage());
    ASSERT_TRUE(out.open(r));
    EXPECT_EQ(r.layout().control("?LOGO")->text, logo);
    EXPECT_TRUE(r.layout().landscape);
    // The font must reach the page header's controls as well as the detail's, hence the walk over
    // the whole layout.
    for (report::Control *c : r.layout().allControls()) {
        EXPECT_EQ(c->font.face, "DejaVu Serif");
        EXPECT_EQ(c->font.size, 10);
    }
    EXPECT_EQ(r.globals().text("GLO:EMPRESA"), "Compañía Demo");
}

TEST_F(ReportOutputTest, exportacionHandsOnTheReportsColumnsAndRows)
{
    answerDevice("Pantalla");
    ReportOutput out(*session, module, travo::EvaluationPrint::profile());
    ASSERT_TRUE(out.start());
    // Exports twice during the preview, so the two headers and two rows expected below also show
    // that a second export does not add to the first.
    seams.onPreview = [&] { out.exportData(); out.exportData(); };
    run(out, 2);
    EXPECT_EQ(out.exportParameters(),
              (std::vector<std::string>{"", ";", "Spanish", "", "1", "", "", "HTML|EXCEL|WORD|ASCII|XML|", "REPORT"}));
    // The proposed name is the procedure travo:RptCTZev with its colon turned into an underscore,
    // in the current folder.
    EXPECT_EQ(out.exportTarget(), QDir::current().filePath("travo_RptCTZev").toStdString());
    ASSERT_EQ(out.exportHeaders().size(), 2u);
    EXPECT_EQ(out.exportHeaders()[0].NOMBRE.clipped(), "Tercero");
    ASSERT_EQ(out.exportRows().size(), 2u);
    EXPECT_EQ(out.exportRows()[1].C[0].clipped(), "P2");
    EXPECT_EQ(out.exportRows()[1].C[1].clipped(), "20");
}

TEST_F(ReportOutputTest, exportacionToExcelWritesTheReportsData)
{
    answerDevice("Pantalla");
    ReportOutput out(*session, module, travo::EvaluationPrint::profile());
    ASSERT_TRUE(out.start());
    ui::ExportChoice excel;
    excel.target = "EXCEL";
    excel.path = dir.filePath("evaluacion.xlsx").toStdString();
    seams.exportAnswers.push_back(excel);
    // The export is asked for from inside the preview, which finish() opens, so the answer above
    // has to be queued before run().
    seams.onPreview = [&] { out.exportData(); };
    run(out, 2);
    ASSERT_EQ(out.host().lastExport(), excel.path);
    QProcess py;
    // Reads the workbook without the code under test. A cell marked t="s" holds an index into the
    // shared strings, any other cell the value itself.
    py.start("/usr/bin/python3", {"-c", R"PY(
import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
strings = re.findall(r'<t[^>]*>([^<]*)</t>', z.read('xl/sharedStrings.xml').decode())
sheet = z.read('xl/worksheets/sheet1.xml').decode()
cells = []
for attrs, val in re.findall(r'<c ([^>]*)><v>([^<]*)</v>', sheet):
    typ = re.search(r't="(\w+)"', attrs)
    cells.append(strings[int(val)] if typ and typ.group(1) == 's' else val)
print('|'.join(cells))
)PY", QString::fromStdString(excel.path)});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(py.readAllStandardOutput().toStdString(), "Tercero|Cantidad|P1|10|P2|20\n")
        << py.readAllStandardError().toStdString();
}

// The evaluation's export keeps its codes as texts: a supplier's NIT and
// the quotation number are text cells in Excel and left-aligned in HTML,
// the amounts numbers; the workbook gets the permissions of the other
// exports.
TEST_F(ReportOutputTest, exportacionKeepsCodesAsTexts)
{
    answerDevice("Pantalla");
    ReportOutput out(*session, module, travo::EvaluationPrint::profile());
    ASSERT_TRUE(out.start());
    // The pictures given beside the headings decide which columns are codes; the other export
    // tests pass headings alone.
    out.setExportColumns(travo::EvaluationReport::exportHeadings(), travo::EvaluationReport::exportPictures());
    // The amounts come as padded text with thousands separators: "    11,500.00" must arrive in
    // Excel as the number 11500, while "0001" must keep its zeros.
    out.addExportRow({"890900456", "Industrias del Valle", "       15.00", "    11,500.00", "  172,500.00", "COP", "UND",
                      "20240017", "0001", "30", "Crédito", "0000", "  0.00", "0005", "  172,500.00"});
    const std::string xlsx = dir.filePath("comparacion.xlsx").toStdString();
    const std::string html = dir.filePath("comparacion.html").toStdString();
    // One answer for each of the two exportData() calls below, used in this order, so the last
    // export is the HTML file.
    for (const auto &[target, file] : {std::pair{"EXCEL", xlsx}, std::pair{"HTML", html}}) {
        ui::ExportChoice c;
        c.target = target;
        c.path = file;
        seams.exportAnswers.push_back(c);
    }
    out.exportData();
    out.exportData();
    ASSERT_EQ(out.host().lastExport(), html);

    QProcess py;
    // Keeps just the cells of row 2, below the headings, and marks each as s: for text or n: for
    // number.
    py.start("/usr/bin/python3", {"-c", R"PY(
import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
strings = re.findall(r'<t[^>]*>([^<]*)</t>', z.read('xl/sharedStrings.xml').decode())
sheet = z.read('xl/worksheets/sheet1.xml').decode()
cells = []
for attrs, val in re.findall(r'<c ([^>]*)><v>([^<]*)</v>', sheet):
    if not re.search(r'r="[A-Z]+2"', attrs):
        continue
    typ = re.search(r't="(\w+)"', attrs)
    cells.append(('s:' + strings[int(val)]) if typ and typ.group(1) == 's' else 'n:' + val)
print('|'.join(cells))
)PY", QString::fromStdString(xlsx)});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(py.readAllStandardOutput().toStdString(),
              "s:890900456|s:Industrias del Valle|n:15|n:11500|n:172500|s:COP|s:UND|s:20240017|s:0001|s:30|"
              "s:Crédito|s:0000|n:0|s:0005|n:172500\n")
        << py.readAllStandardError().toStdString();

    const std::string page = readAll(html);
    EXPECT_NE(page.find("<td>890900456</td>"), std::string::npos) << page;
    EXPECT_NE(page.find("<td>20240017</td>"), std::string::npos) << page;
    // Amounts carry the class n and keep their separators in HTML; the codes above sit in plain
    // cells.
    EXPECT_NE(page.find("<td class=\"n\">172,500.00</td>"), std::string::npos) << page;

    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(xlsx).permissions(), fs::status(html).permissions());
}

// An export that cannot be written is told with its cause and leaves no file.
TEST_F(ReportOutputTest, exportacionThatCannotBeWrittenLeavesNoFile)
{
    answerDevice("Pantalla");
    ReportOutput out(*session, module, travo::EvaluationPrint::profile());
    ASSERT_TRUE(out.start());
    out.setExportColumns({"Tercero"});
    out.addExportRow({"P1"});
    for (const char *target : {"EXCEL", "HTML", "ASCII"}) {
        SCOPED_TRACE(target);
        const std::string file = dir.filePath(QString("lleno.") + target).toStdString();
        // Makes writes fail for this one path for as long as the object lives, which is until the
        // end of the pass.
        report::OutputFile::FailWrites full([&](const std::string &f) { return f == file; });
        ui::ExportChoice c;
        c.target = target;
        c.path = file;
        seams.exportAnswers.push_back(c);
        out.exportData();
        EXPECT_EQ(out.host().lastExport(), "");
        // The ".*" pattern with the Hidden flag also catches a temporary file with a dot name that
        // a failed write might leave.
        EXPECT_TRUE(QDir(dir.path()).entryList({"lleno*", ".*"}, QDir::Files | QDir::Hidden).isEmpty())
            << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(",").toStdString();
        ASSERT_FALSE(seams.messages.empty());
        // Compares the message up to the file's path; the cause that follows is left out of the
        // comparison.
        EXPECT_EQ(seams.messages.back().text.rfind("No se pudo escribir el archivo " + file, 0), 0u)
            << seams.messages.back().text;
    }
}

} // namespace
