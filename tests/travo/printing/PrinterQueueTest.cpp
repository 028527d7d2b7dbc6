// Printing on a real CUPS queue: the queue scripts/test.sh starts (the
// request and the evaluation of the demo company, the device dialog
// offering it), and servers of the test's own for a queue that stops
// taking jobs during a run. Skipped without a test queue.

#include "support/OpenSecurity.h"
#include "support/ShortTempDir.h"
#include "support/PrinterQueue.h"
#include "support/SessionTest.h"

#include "host/demo/DemoData.h"
#include "host/output/DeviceDialog.h"
#include "platform/report/PageFile.h"
#include "platform/report/PrintOutput.h"
#include "platform/ui/ErrorManager.h"
#include "platform/ui/Ini.h"
#include "platform/ui/ScriptedSeams.h"
#include "travo/evaluation/EvaluationFilter.h"
#include "travo/evaluation/EvaluationPrint.h"
#include "travo/frame/Module.h"
#include "travo/printing/RequestLauncher.h"
#include "travo/printing/RequestPrint.h"

#include <QComboBox>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>

#include <functional>
#include <string>
#include <vector>

using namespace travo;

namespace {

// The progress of a run that does `act` once, at its first step.
class ActingProgress : public report::Progress {
public:
    explicit ActingProgress(std::function<void()> act) : act_(std::move(act)) {}
    // The action runs inside the first progress call, so it falls in the middle of the run: after
    // the run has begun and before it returns its result.
    bool step(long, long) override
    {
        if (act_) {
            // The action leaves act_ before it is called, so a step reported from within act()
            // finds nothing to do. The explicit nullptr is needed because a moved-from
            // std::function is not guaranteed to be empty.
            auto act = std::move(act_);
            act_ = nullptr;
            act();
        }
        // The answer is the same whether or not the action ran, and cancelled() stays false, so a
        // print that fails does so because of what the action did and not because the progress
        // stopped it.
        return true;
    }
    void setText(const std::string &, const std::string &) override {}
    bool cancelled() const override { return false; }

private:
    // Empty once the action has run. The lambdas passed in capture by reference, so what they name
    // must outlive the run.
    std::function<void()> act_;
};

// Runs each test on the demo company in the session's database. The seams supply the device
// dialog's answers and record messages and previews, so a test queues an answer, prints, then
// compares the record, the database and what the queue received.
class PrinterQueueTest : public testsupport::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function. Without
        // this test the code below would go on to use a session that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        // The settings file lies in the test's temporary folder, so the settings of whoever runs
        // the tests play no part.
        ini.init(dir.filePath("TRAVO.INI").toStdString());
        module.init(&errors, &ini);
        module.setSeams(&seams);
        module.setSecurityFactory(testsupport::openSecurityFactory());
        std::string error;
        ASSERT_TRUE(host::demo::loadDemo(session().db(), &error)) << error;
        // The demo's company and warehouse become the current ones. The SQL in these tests spells
        // both as '01', so the constants and those literals must agree or the counts would
        // describe other rows than the run prints.
        session().GLO.CIAUSR = host::demo::kCompany;
        session().GLO.BODEGA = host::demo::kWarehouse;
        session().GLO.EMPRESA = host::demo::kCompanyName;
    }
    // Queues one answer for the device dialog. Each printing here is preceded by one call, made
    // after any clearRecord().
    void printTo(const std::string &queue, int copies = 1)
    {
        seams.deviceAnswers.push_back({"Impresora", "", queue, copies});
    }
    std::string scalar(const std::string &sql)
    {
        auto cursor = session().db().query(sql);
        return cursor && cursor->next() ? cursor->text(0) : std::string("<none>");
    }
    // The tail of a query, with its leading space, to follow "SELECT COUNT(*)", "SELECT
    // MIN(NRO_CTZ)" or "SELECT CNSCTZ". It picks quotations with an empty status that have at
    // least one item. Marking changes the status, so the same text finds fewer rows after a
    // successful print.
    static constexpr const char *kBlank = " FROM CTZ WHERE STATUS = '' AND COMPANIA = '01' AND BODEGA = '01' "
                                          "AND CNSCTZ IN (SELECT CNSCTZ FROM CTZI)";
    // The first printing of the demo's requests through the launcher.
    LaunchResult printRequests(RequestPrintResult &printed, report::Progress *progress = nullptr)
    {
        RequestLauncher launcher(session(), module);
        launcher.setPrintMode(false);
        launcher.buildFilter(false);
        // With an empty format name the callback prints the module's own report. Its answer tells
        // the launcher whether the requests were printed, and the marking depends on that.
        return launcher.accept("", [&] {
            RequestPrint print(session(), module);
            print.setProgress(progress);
            // The print object ends with the callback, so its result is copied out for the job
            // number and page count that the tests compare.
            printed = print.run();
            return printed.request.printed();
        });
    }

    // Members are destroyed in reverse order, so module goes first, while the errors, ini and
    // seams whose addresses it received still exist. Keep module last.
    testsupport::ShortTempDir dir;
    ui::ErrorManager errors;
    ui::Ini ini;
    ui::ScriptedSeams seams;
    Module module{""};   // no INI file: nothing in the current folder
};

TEST_P(PrinterQueueTest, qtSeesTheTestQueueAndTheDeviceDialogOffersIt)
{
    const auto queue = testsupport::TestQueue::shared();
    if (!queue)
        GTEST_SKIP() << "no test CUPS queue (scripts/test.sh starts one)";
    EXPECT_TRUE(QPrinterInfo::availablePrinterNames().contains(QString::fromStdString(queue->queue)));
    EXPECT_EQ(report::PrintOutput::defaultPrinterName(), queue->queue);

    // A printer no longer there is not offered: the default is.
    ui::DeviceChoice start{"Impresora", "", "gone-printer", 1};
    host::output::DeviceDialog d(start);
    // The combo box is found by its object name, and findChild gives null when there is none,
    // hence the fatal check before it is used.
    auto *printers = d.findChild<QComboBox *>("?Impresora");
    ASSERT_NE(printers, nullptr);
    EXPECT_NE(printers->findText(QString::fromStdString(queue->queue)), -1);
    EXPECT_EQ(printers->currentText().toStdString(), queue->queue);
    // A list that cannot be edited leaves no way to type the name of a printer that does not
    // exist.
    EXPECT_FALSE(printers->isEditable());
    EXPECT_EQ(d.choice().printer, queue->queue);
    EXPECT_EQ(host::output::DeviceDialog::check(d.choice()), "");
    // The dialog replaced the missing printer in its own choice only. start still names it, and
    // check() refuses it with a message where a valid choice gives an empty text.
    EXPECT_EQ(host::output::DeviceDialog::check(start), "No existe la impresora gone-printer");
}

TEST_P(PrinterQueueTest, requestsPrintAsOneNamedJobAndAreMarkedOnceTheQueueTookIt)
{
    const auto queue = testsupport::TestQueue::shared();
    if (!queue)
        GTEST_SKIP() << "no test CUPS queue (scripts/test.sh starts one)";
    // Count and numbers are taken before printing, because the marking removes these rows from the
    // set that kBlank finds.
    const std::string count = scalar("SELECT COUNT(*)" + std::string(kBlank));
    const std::string first = scalar("SELECT MIN(NRO_CTZ)" + std::string(kBlank));
    const std::string last = scalar("SELECT MAX(NRO_CTZ)" + std::string(kBlank));
    ASSERT_NE(count, "0");

    printTo(queue->queue);
    RequestPrintResult printed;
    LaunchResult r = printRequests(printed);
    // The streamed text is evaluated only when the expectation fails, that is when a message
    // exists, so messages[0] is not read from an empty list.
    EXPECT_TRUE(seams.messages.empty()) << seams.messages[0].text;
    // Zero means that the queue took no job. The check is fatal because everything read from the
    // queue below goes by this number.
    ASSERT_GT(printed.printJob, 0);
    EXPECT_EQ(std::to_string(r.marked), count);
    EXPECT_EQ(scalar("SELECT COUNT(*)" + std::string(kBlank)), "0");
    EXPECT_EQ(seams.previews, 1);

    // Waiting comes first: the title, options and PDF are read once the job has reached its final
    // state.
    EXPECT_EQ(queue->waitForJob(printed.printJob), IPP_JSTATE_COMPLETED);
    // The title joins the lowest and highest number printed: with 00000001 and 00000002 it ends in
    // "00000001-00000002". The numbers are zero-padded text, so MIN and MAX follow their numeric
    // order.
    EXPECT_EQ(queue->read(printed.printJob, ".title"), "Solicitud de Cotización " + first + "-" + last);
    const std::string options = queue->read(printed.printJob, ".options");
    EXPECT_TRUE(queue->hasOption(printed.printJob, "media=Letter")) << options;
    // Portrait is expected as the absence of both orientation options, not as an explicit
    // "nolandscape".
    EXPECT_FALSE(queue->hasOption(printed.printJob, "landscape")) << options;
    EXPECT_FALSE(queue->hasOption(printed.printJob, "nolandscape")) << options;
    EXPECT_EQ(queue->read(printed.printJob, ".copies"), "1");
    const std::string pdf = queue->file(printed.printJob, ".pdf");
    EXPECT_EQ(testsupport::pdfPages(pdf), printed.pages);
    const std::string text = testsupport::pdfText(pdf);
    for (const std::string &shown : {std::string("Solicitud de Cotizaciones"), std::string("Cotización Nro."),
                                     std::string("Distribuidora Andina de Suministros"), first, last,
                                     std::string("Firma / Sello Solicitante")})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
}

TEST_P(PrinterQueueTest, theEvaluationPrintsInLandscapeAsOneNamedJobWithItsCopies)
{
    const auto queue = testsupport::TestQueue::shared();
    if (!queue)
        GTEST_SKIP() << "no test CUPS queue (scripts/test.sh starts one)";
    const std::string answered = " FROM CTZ WHERE STATUS = '2' AND COMPANIA = '01' AND BODEGA = '01'";
    const std::string first = scalar("SELECT MIN(NRO_CTZ)" + answered);
    const std::string last = scalar("SELECT MAX(NRO_CTZ)" + answered);
    ASSERT_NE(first, "<none>");
    text::CString<21> status = "2";
    // The evaluation takes its selection from the module, so the filter has to be stored before
    // run(). It spans the lowest to the highest answered quotation.
    module.STATUS_SAVED = prepareEvaluationFilter(session(), status, false, first, last);

    printTo(queue->queue, 2);
    EvaluationPrint print(session(), module);
    EvaluationPrintResult r = print.run();
    EXPECT_TRUE(seams.messages.empty()) << seams.messages[0].text;
    EXPECT_TRUE(r.evaluation.evaluated());
    ASSERT_GT(r.printJob, 0);
    EXPECT_EQ(queue->waitForJob(r.printJob), IPP_JSTATE_COMPLETED);
    const std::string title = queue->read(r.printJob, ".title");
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
    // What follows the first number in the title is left open.
    EXPECT_EQ(title.rfind("Evaluación de Cotizaciones " + first, 0), 0u) << title;
    const std::string options = queue->read(r.printJob, ".options");
    EXPECT_TRUE(queue->hasOption(r.printJob, "landscape")) << options;
    EXPECT_TRUE(queue->hasOption(r.printJob, "media=Letter")) << options;
    EXPECT_EQ(queue->read(r.printJob, ".copies"), "2");
    const std::string pdf = queue->file(r.printJob, ".pdf");
    EXPECT_EQ(testsupport::pdfPages(pdf), r.pages);
    const std::string text = testsupport::pdfText(pdf);
    for (const std::string &shown : {std::string("Evaluación de Cotizaciones"), first})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    EXPECT_EQ(seams.previews, 1);
}

// A queue that stops taking jobs during the run: the print is not taken,
// the user is told, no preview opens and nothing is marked. On a server of
// the test's own, so that no other test loses its queue.
TEST_P(PrinterQueueTest, aQueueStoppedDuringTheRunMarksNothing)
{
    // The shared queue serves only as the sign that CUPS can be used here. The jobs go to the
    // servers started below.
    if (!testsupport::TestQueue::shared())
        GTEST_SKIP() << "no test CUPS queue (scripts/test.sh starts one)";
    // One way of making the queue unusable, with the name that a failure shows in its trace.
    struct Case {
        const char *name;
        std::function<void(testsupport::OwnCupsServer &)> stop;
    };
    const std::vector<Case> cases = {
        {"queue refusing jobs",
         [](testsupport::OwnCupsServer &s) {
             QProcess p;
             p.start("cupsreject", {QString::fromStdString(s.queue().queue)});
             // The wait keeps the run halted inside its progress step until the queue refuses
             // jobs. Without it the print could reach the queue first.
             p.waitForFinished(30000);
             // A fatal failure here leaves only the lambda, and the run and the expectations after
             // it still go on.
             ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
         }},
        {"server stopped", [](testsupport::OwnCupsServer &s) { s.stop(); }},
    };
    const std::string blank = scalar("SELECT COUNT(*)" + std::string(kBlank));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share the fixture's seams. Without clearing, the second case would also count
        // the first one's message and fail the check for exactly one.
        seams.clearRecord();
        // A new server for each case, since the previous one ends its turn refusing jobs or
        // stopped.
        testsupport::OwnCupsServer server(CUPS_TEST_QUEUE_SCRIPT);
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        const std::string queue = server.queue().queue;
        printTo(queue);
        // The queue still works when the run starts, and it fails at the first step, before the
        // job is handed over.
        ActingProgress stopping([&] { c.stop(server); });
        RequestPrintResult printed;
        LaunchResult r = printRequests(printed, &stopping);
        EXPECT_EQ(printed.printJob, 0);
        EXPECT_EQ(r.marked, 0);
        EXPECT_EQ(scalar("SELECT COUNT(*)" + std::string(kBlank)), blank);
        // The items are checked as well as the quotations: none belonging to a blank quotation may
        // carry the mark '1'.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM CTZI WHERE ADJUDICADO = '1' AND CNSCTZ IN (SELECT CNSCTZ" +
                         std::string(kBlank) + ")"),
                  "0");
        EXPECT_EQ(seams.previews, 0);
        ASSERT_EQ(seams.messages.size(), 1u);
        // Only the part up to the "|" is fixed. The reason after it depends on how the queue
        // failed.
        EXPECT_EQ(seams.messages[0].text.rfind("No se pudo imprimir en " + queue + "|", 0), 0u)
            << seams.messages[0].text;
    }
}

// The evaluation on a queue that stops taking jobs during the run: told,
// no preview, and no quotation or item moves to "3".
TEST_P(PrinterQueueTest, theEvaluationOnAQueueThatStopsTakingJobsStoresNoStatus)
{
    if (!testsupport::TestQueue::shared())
        GTEST_SKIP() << "no test CUPS queue (scripts/test.sh starts one)";
    testsupport::OwnCupsServer server(CUPS_TEST_QUEUE_SCRIPT);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const std::string queue = server.queue().queue;
    const std::string answered = " FROM CTZ WHERE STATUS = '2' AND COMPANIA = '01' AND BODEGA = '01'";
    const std::string first = scalar("SELECT MIN(NRO_CTZ)" + answered);
    const std::string last = scalar("SELECT MAX(NRO_CTZ)" + answered);
    const std::string before = scalar("SELECT COUNT(*)" + answered);
    const std::string evaluatedItems = "SELECT COUNT(*) FROM CTZI WHERE ADJUDICADO = '3'";
    // Items at '3' are counted over the whole table, so the comparison is with the count before
    // the run and not with zero.
    const std::string itemsBefore = scalar(evaluatedItems);
    ASSERT_NE(before, "0");
    text::CString<21> status = "2";
    module.STATUS_SAVED = prepareEvaluationFilter(session(), status, false, first, last);

    printTo(queue);
    ActingProgress stopping([&] {
        QProcess p;
        p.start("cupsreject", {QString::fromStdString(queue)});
        p.waitForFinished(30000);
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    });
    EvaluationPrint print(session(), module);
    print.setProgress(&stopping);
    EvaluationPrintResult r = print.run();
    EXPECT_EQ(r.printJob, 0);
    // An unchanged count at status '2' shows that no quotation moved on.
    EXPECT_EQ(scalar("SELECT COUNT(*)" + answered), before);
    EXPECT_EQ(scalar(evaluatedItems), itemsBefore);
    EXPECT_EQ(seams.previews, 0);
    ASSERT_FALSE(seams.messages.empty());
    EXPECT_EQ(seams.messages[0].text.rfind("No se pudo imprimir en " + queue + "|", 0), 0u) << seams.messages[0].text;
}

// The example format COTSTD prints through the queue as the module's own
// report does: one named job, marked once taken; a queue that refuses it
// marks nothing (and the format answers its error).
TEST_P(PrinterQueueTest, aFormatLibraryPrintsThroughTheQueueToo)
{
    if (!testsupport::TestQueue::shared())
        GTEST_SKIP() << "no test CUPS queue (scripts/test.sh starts one)";
    testsupport::OwnCupsServer server(CUPS_TEST_QUEUE_SCRIPT);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const testsupport::TestQueue &queue = server.queue();
    // The folder in which the launcher looks for the format library named in accept().
    session().GLO.PATHDLL = COTSTD_DIR;
    const std::string count = scalar("SELECT COUNT(*)" + std::string(kBlank));
    const std::string first = scalar("SELECT MIN(NRO_CTZ)" + std::string(kBlank));
    const std::string last = scalar("SELECT MAX(NRO_CTZ)" + std::string(kBlank));
    // The keys are kept because the first print marks these quotations, after which kBlank no
    // longer finds them to be reset. The cursor closes with the if, before the printing updates
    // the table.
    std::vector<std::string> blank;
    if (auto cursor = session().db().query("SELECT CNSCTZ" + std::string(kBlank)))
        while (cursor->next())
            blank.push_back(cursor->text(0));
    auto print = [&] {
        RequestLauncher launcher(session(), module);
        launcher.setPrintMode(false);
        launcher.buildFilter(false);
        // Here the library does the printing. The callback for the module's own report answers
        // false, so it could not pass for a successful print.
        return launcher.accept("COTSTD", [] { return false; });
    };

    printTo(queue.queue);
    LaunchResult r = print();
    EXPECT_TRUE(seams.messages.empty()) << seams.messages[0].text;
    EXPECT_EQ(std::to_string(r.marked), count);
    // The server is new and CUPS numbers its jobs from 1, so the first print is job 1.
    EXPECT_EQ(queue.waitForJob(1), IPP_JSTATE_COMPLETED);
    EXPECT_EQ(queue.read(1, ".title"), "Solicitud de Cotización " + first + "-" + last);
    const std::string text = testsupport::pdfText(queue.file(1, ".pdf"));
    EXPECT_NE(text.find("SOLICITUD DE COTIZACIÓN"), std::string::npos) << text;
    EXPECT_NE(text.find(first), std::string::npos) << text;

    // Again, on a queue that refuses jobs.
    for (const std::string &key : blank)
        ASSERT_TRUE(session().db().exec("UPDATE CTZ SET STATUS = '' WHERE CNSCTZ = '" + key + "'"));
    QProcess reject;
    reject.start("cupsreject", {QString::fromStdString(queue.queue)});
    reject.waitForFinished(30000);
    ASSERT_EQ(reject.exitCode(), 0) << reject.readAllStandardError().toStdString();
    seams.clearRecord();
    printTo(queue.queue);
    r = print();
    EXPECT_EQ(r.marked, 0);
    // All the quotations reset above are still blank, so the count equals the one taken before the
    // first print.
    EXPECT_EQ(scalar("SELECT COUNT(*)" + std::string(kBlank)), count);
    EXPECT_EQ(seams.previews, 0);
    // The failed print is told first, then the error that the format library answers because of
    // it.
    ASSERT_EQ(seams.messages.size(), 2u);
    EXPECT_EQ(seams.messages[0].text.rfind("No se pudo imprimir en " + queue.queue + "|", 0), 0u)
        << seams.messages[0].text;
    EXPECT_EQ(seams.messages[1].text.rfind("Error de Ejecución del DLL : ", 0), 0u) << seams.messages[1].text;
}

// The preview's "Imprimir", after its print dialog: the pages of the range
// chosen go to the queue as one named job; a job the queue refuses is told.
TEST(PreviewPrinting, thePagesChosenGoToTheQueueAsOneJobOrTheRefusalIsTold)
{
    if (!testsupport::TestQueue::shared())
        GTEST_SKIP() << "no test CUPS queue (scripts/test.sh starts one)";
    QTemporaryDir pagesDir;
    const report::PageSize size{8500, 11000};
    std::vector<std::string> pages;
    for (int n = 1; n <= 3; ++n) {
        report::PageItem item;
        item.control.at = {1000, 1000, 4000, 300};
        item.control.text = "Hoja de prueba " + std::to_string(n);
        item.control.font.face = "DejaVu Sans";
        item.control.font.size = 12;
        // The position in the list gives the page number: p1.page is page 1, p3.page is page 3.
        pages.push_back(pagesDir.filePath(QString("p%1.page").arg(n)).toStdString());
        ASSERT_TRUE(report::PageFile::write(pages.back(), size, {item}));
    }
    testsupport::OwnCupsServer server(CUPS_TEST_QUEUE_SCRIPT);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const testsupport::TestQueue &queue = server.queue();

    QPrinter printer(QPrinter::HighResolution);
    report::PrintOutput::setUp(printer, size, 1, queue.queue);
    // Native output goes to the print system. With PDF output Qt would write a file and no job
    // would reach the queue.
    ASSERT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
    printer.setPrintRange(QPrinter::PageRange);
    // The range counts from 1 and includes both ends, so 2 to 3 gives the two pages expected
    // below, without "Hoja de prueba 1".
    printer.setFromTo(2, 3);
    EXPECT_TRUE(report::PrintOutput::printChosen(pages, size, printer, "Prueba 2-3", &error)) << error;
    EXPECT_EQ(queue.waitForJob(1), IPP_JSTATE_COMPLETED);
    EXPECT_EQ(queue.read(1, ".title"), "Prueba 2-3");
    EXPECT_EQ(testsupport::pdfPages(queue.file(1, ".pdf")), 2);
    const std::string text = testsupport::pdfText(queue.file(1, ".pdf"));
    EXPECT_EQ(text.find("Hoja de prueba 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Hoja de prueba 3"), std::string::npos) << text;

    QProcess reject;
    reject.start("cupsreject", {QString::fromStdString(queue.queue)});
    reject.waitForFinished(30000);
    ASSERT_EQ(reject.exitCode(), 0) << reject.readAllStandardError().toStdString();
    // The variable has served earlier calls, so it is emptied to leave only the text of the
    // refusal.
    error.clear();
    EXPECT_FALSE(report::PrintOutput::printChosen(pages, size, printer, "Prueba", &error));
    EXPECT_EQ(error.rfind("No se pudo imprimir en " + queue.queue + "|", 0), 0u) << error;
}

// Runs the TEST_P tests for each database configured. PreviewPrinting is a plain TEST, uses no
// database and runs once.
TRAVO_INSTANTIATE_DB_TESTS(PrinterQueueTest);

} // namespace
