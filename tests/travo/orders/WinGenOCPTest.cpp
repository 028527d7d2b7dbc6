/*
 * Works the purchase order generation window through its own controls and checks what it says and
 * what it leaves in the database. A typical test adds quotations, builds and opens the window,
 * clicks controls by name, calls finish(), then reads the tables, the stored result and the
 * messages recorded in seams. The criteria list runs through a handler in seams.onProcedure, which
 * fills session->GLO.QCL and sets GlobalResponse; the window reads its choice from those two.
 * Session, module and seams are shared by the windows opened within one test, so the record is
 * cleared where a later check counts messages from the start.
 */
#include "GenerationFixture.h"
#include "support/SignOnRows.h"

#include "host/demo/DemoData.h"
#include "platform/ui/Ini.h"
#include "travo/criteria/CriteriaQueue.h"
#include "travo/criteria/winclaCTZ.h"
#include "travo/frame/Module.h"
#include "travo/orders/TraceViewer.h"
#include "travo/orders/WinGenOCP.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <set>

using namespace ordertest;
using travo::WinGenOCP;

namespace {

class WinGenOCPTest : public GenerationTest {
protected:
    void SetUp() override
    {
        GenerationTest::SetUp();
        // A skip raised in the base SetUp returns only from that function; without this check the
        // lines below would run on a fixture that was never fully set up.
        if (IsSkipped())
            return;
        testsupport::registerAdministrator(*session);
        // Sends the window's messages, procedure calls and opened files to seams, so a test can
        // queue answers and read back what was shown.
        module.setSeams(&seams);
    }
    // Builds the window without opening it: each test calls open() itself, because its answer is
    // part of what is checked.
    std::unique_ptr<WinGenOCP> openWindow()
    {
        auto w = std::make_unique<WinGenOCP>(*session, module);
        w->setTracePath(tracePath);
        return w;
    }
    // ASSERT_TRUE leaves only this function, not the calling test, so after a missing control the
    // test goes on and its later checks fail too.
    static void click(ui::WindowManager &w, const char *name)
    {
        auto *b = w.control<QAbstractButton>(name);
        ASSERT_TRUE(b) << name;
        // A simulated mouse click lands in the middle of the widget, which in a wide check box can
        // lie beyond the box and its label and toggle nothing. click() toggles it whatever the
        // size.
        if (qobject_cast<QCheckBox *>(b))
            b->click();
        else
            QTest::mouseClick(b, Qt::LeftButton);
    }
    travo::Module module{""};   // no INI file: nothing in the current folder
};

TEST_P(WinGenOCPTest, refusesToOpenWithoutItemsOrQuotations)
{
    // With no quotation added, the message about items comes out, not the one about quotations, so
    // the items are checked first.
    auto w = openWindow();
    EXPECT_FALSE(w->open());
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "No hay Items de Cotización Disponibles");
    EXPECT_EQ(seams.messages[0].icon, ui::Icon::Question);
    w->finish();

    addQuote({"Q1"}, {{"0001"}});
    // Removes the quotation but leaves its item, so the first check passes and the second one
    // refuses.
    db().exec("DELETE FROM CTZ");
    // Without this the message of the first window would still be in the record and the size check
    // below would find 2.
    seams.clearRecord();
    auto w2 = openWindow();
    EXPECT_FALSE(w2->open());
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "No hay Cotizaciones Disponibles");
    w2->finish();
}

TEST_P(WinGenOCPTest, acceptRunsTheGenerationOnceAndCloses)
{
    addQuote({"Q1"}, {{"0001"}, {"0002"}});
    addQuote({"Q2", "P2"}, {{"0001"}});
    session->GLO.QCL.push_back(travo::makeRow("Via", "CTZ.VIA"));
    session->GLO.QCL.back().CNS = 1;   // left over from another window: emptied on opening
    // A value other than "4" beforehand shows that open() itself sets the status checked below.
    module.STATUS = "2";
    auto w = openWindow();
    ASSERT_TRUE(w->open());
    EXPECT_EQ(w->window().windowTitle().toStdString(), "Generacion de Ordenes de Compra");
    EXPECT_EQ(w->text("?STRING1").toStdString(), "Visualizar con ===> travo:WinGenOCPDebug");
    EXPECT_EQ(w->text("?LOC:DEBUG").toStdString(), "0");
    EXPECT_EQ(w->text("?LOC:CRITERIOS").toStdString(), "Utiliza Criterios ?");
    EXPECT_EQ(w->text("?Close").toStdString(), "Salir");
    EXPECT_EQ(w->text("?Button4").toStdString(), "Aceptar");
    ASSERT_TRUE(w->control<QProgressBar>("?GLO:TREG"));
    EXPECT_EQ(w->control<QProgressBar>("?GLO:TREG")->maximum(), 100);
    EXPECT_TRUE(session->GLO.QCL.empty());
    EXPECT_EQ(module.STATUS, "4");

    // No answer is queued, yet the run goes ahead: seams lets the question through by default. The
    // question is also recorded, so the report is read with back().
    click(*w, "?Button4");
    EXPECT_FALSE(w->isOpen());
    w->finish();
    ASSERT_TRUE(w->result());
    EXPECT_TRUE(w->result()->committed());
    // One order per quotation here: Q1 brings 2 items and Q2 brings 1, which gives 2 orders and 3
    // items. No cost was added, hence the 0 cost lines in the report.
    EXPECT_EQ(count("OCP"), 2);
    EXPECT_EQ(count("OCPI"), 3);
    EXPECT_EQ(seams.messages.back().text, "Ordenes de Compra Generadas |2 órdenes de compra, 3 items, 0 líneas de costo|"
                                          "Ordenes de compra " +
                                              w->result()->firstOrderNumber + ", " + w->result()->lastOrderNumber);
    EXPECT_TRUE(seams.opened.empty()) << "nothing traced, nothing opened";
}

// "Aceptar" first says what the run will order and asks; Cancelar stores
// nothing and leaves the window open, Aceptar then runs.
TEST_P(WinGenOCPTest, theRunIsToldAndAskedFirstAndCancelarStoresNothing)
{
    // Item 0003 carries "3" and is left out of the count, as is the whole of Q3 below. What
    // remains is 2 items of Q1 and 1 of Q2: the "3 items" of "2 cotizaciones" in the question.
    addQuote({"Q1", "P1"}, {{"0001"}, {"0002"}, {"0003", "3"}});
    addQuote({"Q2", "P2"}, {{"0001"}});
    addQuote({.cnsctz = "Q3", .supplier = "P3", .status = "3"}, {{"0001"}});   // not awarded: not counted
    auto w = openWindow();
    ASSERT_TRUE(w->open());
    seams.answers = {ui::Cancel};
    click(*w, "?Button4");
    ASSERT_EQ(seams.messages.size(), 1u);
    const auto &asked = seams.messages[0];
    EXPECT_EQ(asked.text, "Se generarán las órdenes de compra de 3 items adjudicados de 2 cotizaciones|"
                          "de todas las cotizaciones adjudicadas de la bodega||¿Generar las órdenes de compra?");
    EXPECT_EQ(asked.buttons, ui::Ok | ui::Cancel);
    EXPECT_EQ(asked.icon, ui::Icon::Question);
    EXPECT_TRUE(w->isOpen());
    // An empty result means the generation was never started, which differs from a result that is
    // present but not committed.
    EXPECT_FALSE(w->result()) << "nothing ran";
    EXPECT_EQ(count("OCP"), 0);
    EXPECT_EQ(count("OCPI"), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM CTZI WHERE ADJUDICADO = '5'"), "0");

    // With a criterion the question names it, and counts what it leaves.
    seams.onProcedure["winclaCTZ"] = [&] {
        // Takes the place of the criteria list: fills the standard rows, gives the supplier row
        // priority 1 and reports completion. The window tells a confirmed list from a cancelled
        // one by GlobalResponse, so it has to be set.
        travo::fillStandardRows(session->GLO.QCL);
        travo::applyCriterion(session->GLO.QCL, "Proveedor=P2", 1, nullptr);
        session->GlobalResponse = ui::RequestCompleted;
    };
    click(*w, "?LOC:CRITERIOS");
    seams.clearRecord();
    seams.answers = {ui::Ok};
    click(*w, "?Button4");
    ASSERT_EQ(seams.messages.size(), 2u);
    // Supplier P2 leaves only the single item of Q2, so the texts switch to the singular, and the
    // report below names one order number instead of a first and a last.
    EXPECT_EQ(seams.messages[0].text, "Se generarán las órdenes de compra de 1 item adjudicado de 1 cotización|"
                                      "con los criterios:|   Proveedor: P2||¿Generar las órdenes de compra?");
    EXPECT_FALSE(w->isOpen());
    w->finish();
    ASSERT_TRUE(w->result() && w->result()->committed());
    EXPECT_EQ(seams.messages[1].text, "Ordenes de Compra Generadas |1 orden de compra, 1 item, 0 líneas de costo|"
                                      "Orden de compra " +
                                          w->result()->firstOrderNumber);
    EXPECT_EQ(rows("SELECT IDTERCERO FROM OCP"), (std::vector<std::vector<std::string>>{{"P2"}}));
}

TEST_P(WinGenOCPTest, anUnwritableTraceIsToldAndNothingRuns)
{
    addQuote({"Q1"}, {{"0001"}});
    auto w = std::make_unique<WinGenOCP>(*session, module);
    const std::filesystem::path folder = tracePath.parent_path();   // a directory
    // A directory cannot be opened for writing as a file, so the trace fails without any change of
    // permissions.
    w->setTracePath(folder);
    ASSERT_TRUE(w->open());
    click(*w, "?Button4");
    w->finish();
    ASSERT_TRUE(w->result());
    EXPECT_FALSE(w->result()->committed());
    ASSERT_FALSE(seams.messages.empty());
    EXPECT_NE(seams.messages.back().text.find(folder.string()), std::string::npos) << seams.messages.back().text;
    EXPECT_NE(seams.messages.back().text.find("No generadas Ordenes de Compra "), std::string::npos);
    EXPECT_EQ(count("OCP"), 0);
    // The item keeps its "4", so it is still awarded and a later run can order it.
    EXPECT_EQ(value("SELECT ADJUDICADO FROM CTZI"), "4");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_P(WinGenOCPTest, theOwnTraceViewerShowsTheFile)
{
    {
        // The inner block closes the stream before the viewer loads the file; otherwise the text
        // could still be sitting in the buffer.
        std::ofstream out(tracePath);
        out << "Para el Proceso travo:WinGenOCP - Generacion de Ordenes de Compra 18.12.2026\n"
               "        El Usuario COMPRAS De la Empresa Empresa Demo\n"
               "ERROR AL INSERTAR (OCPC) UNIQUE constraint failed: OCPC.CNSOCP, OCPC.ITEM_OCPC\n";
    }
    travo::TraceViewer v(nullptr, tracePath);
    ASSERT_TRUE(v.load());
    EXPECT_NE(v.text()->toPlainText().toStdString().find("ERROR AL INSERTAR (OCPC)"), std::string::npos);
    EXPECT_TRUE(v.text()->isReadOnly());
    v.show();
    // The picture is written only when the variable names a folder, so an ordinary run leaves no
    // file behind.
    if (const char *dir = std::getenv("TRAVO_SCREENSHOTS"))
        v.grab().save(QString::fromStdString(std::string(dir) + "/trace-viewer.png"));
    auto *close = v.findChild<QPushButton *>("?Close");
    ASSERT_TRUE(close);
    EXPECT_TRUE(close->isDefault());
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
}

TEST_P(WinGenOCPTest, traceSwitchStartsFromTheSystemVariable)
{
    addQuote({"Q1"}, {{"0001"}});
    // Reads the variable with "0" as its default before the UPDATE. An UPDATE that matches no row
    // still succeeds, so a missing row would only show up later, as a wrong text in the window.
    host::LEERVSV(db(), "travo:WinGenOCPDebug", 0, "Ver Generacion de Ordenes de Compra", "Numerica", "0");
    ASSERT_TRUE(db().exec("UPDATE VSV SET DATO = '1' WHERE IDVARIABLE = 'travo:WinGenOCPDebug'"));
    auto w = openWindow();
    ASSERT_TRUE(w->open());
    EXPECT_EQ(w->text("?LOC:DEBUG").toStdString(), "1");
    click(*w, "?Button4");
    w->finish();
    ASSERT_EQ(seams.opened.size(), 1u);
    EXPECT_EQ(seams.opened[0], tracePath.string());
    auto lines = traceLines();
    ASSERT_EQ(lines.size(), 5u);   // header, statement, one order, one item
    // Searching backwards from position 0 can match only at the start, so this tests that the line
    // begins with the statement.
    EXPECT_EQ(lines[2].rfind(" SELECT * FROM CTZ,CTZI,RQUI", 0), 0u);
}

TEST_P(WinGenOCPTest, cancelledCriteriaClearTheBox)
{
    addQuote({"Q1"}, {{"0001"}});
    auto w = openWindow();
    ASSERT_TRUE(w->open());
    seams.onProcedure["winclaCTZ"] = [&] {
        // The rows are filled even though the list is cancelled, so the empty queue checked below
        // proves that the window dropped them.
        travo::fillStandardRows(session->GLO.QCL);
        session->GlobalResponse = ui::RequestCancelled;
    };
    click(*w, "?LOC:CRITERIOS");
    ASSERT_EQ(seams.procedures.size(), 1u);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "Proceso no Continuado ");
    EXPECT_EQ(seams.messages[0].caption, "Cancelado en Clasificacion");
    EXPECT_EQ(seams.messages[0].icon, ui::Icon::Information);
    EXPECT_FALSE(w->control<QCheckBox>("?LOC:CRITERIOS")->isChecked());
    EXPECT_EQ(w->LOC.CRITERIOS, 0);
    EXPECT_TRUE(session->GLO.QCL.empty());
    EXPECT_EQ(module.STATUS, "4");
    EXPECT_TRUE(w->isOpen());
    click(*w, "?Close");
    EXPECT_EQ(w->finish(), ui::RequestCancelled);
    EXPECT_EQ(count("OCP"), 0);
}

TEST_P(WinGenOCPTest, confirmedCriteriaNarrowTheRun)
{
    addQuote({"Q1", "P1"}, {{"0001"}});
    addQuote({"Q2", "P2"}, {{"0001"}});
    addQuote({"Q3", "P3"}, {{"0001"}});
    auto w = openWindow();
    ASSERT_TRUE(w->open());
    seams.onProcedure["winclaCTZ"] = [&] {
        auto &q = session->GLO.QCL;
        travo::fillStandardRows(q);
        std::string err;
        // A failed ASSERT leaves only the handler, before GlobalResponse is set; the checks after
        // the click then run without a confirmed list.
        ASSERT_TRUE(travo::applyCriterion(q, "Proveedor=P2..P3", 1, &err)) << err;
        travo::sortByKey(q);
        session->GlobalResponse = ui::RequestCompleted;
    };
    click(*w, "?LOC:CRITERIOS");
    EXPECT_TRUE(seams.messages.empty());
    EXPECT_TRUE(w->control<QCheckBox>("?LOC:CRITERIOS")->isChecked());
    click(*w, "?Button4");
    EXPECT_EQ(w->finish(), ui::RequestCompleted);
    auto suppliers = rows("SELECT IDTERCERO FROM OCP ORDER BY IDTERCERO");
    ASSERT_EQ(suppliers.size(), 2u);
    // Both ends of the range P2..P3 are included, and P1 gets no order.
    EXPECT_EQ(suppliers[0][0], "P2");
    EXPECT_EQ(suppliers[1][0], "P3");
}

// Criteria typed once serve the next opening: the criteria list, run for
// the generation, offers the last criteria accepted there.
TEST_P(WinGenOCPTest, theNextOpeningOffersTheCriteriaAcceptedLastTime)
{
    addQuote({"Q1", "P1"}, {{"0001"}});
    addQuote({"Q2", "P2"}, {{"0001"}});
    addQuote({"Q3", "P3"}, {{"0001"}});
    // Declared before the settings and the windows, so it is destroyed after them: the folder must
    // still exist while they use the file in it.
    QTemporaryDir settingsDir;
    ui::Ini settings(settingsDir.filePath("ADMIN.ini").toStdString());
    session->userSettings = &settings;
    std::vector<std::string> offered;   // the Proveedor row as the list opened, each time
    // Only installs the handler; the list runs later, when the box is ticked. By then this call
    // has returned, so give is captured by value, while the references point to variables of the
    // test that are still alive.
    auto runList = [&](bool give) {
        seams.onProcedure["winclaCTZ"] = [&, give] {
            EXPECT_EQ(module.criteriaWindow, "WinGenOCP");
            // Here the real criteria list runs inside the handler, since what it remembers between
            // openings is the thing under test.
            travo::winclaCTZ list(*session, module);
            ASSERT_TRUE(list.open());
            // Recorded right after open() and before a criterion is applied, so it holds what the
            // list itself offers.
            for (const host::QCLRow &r : session->GLO.QCL)
                if (r.CLASIFICA == "Proveedor")
                    offered.push_back(std::to_string(r.CNS) + " " + r.DESDE.str() + ".." + r.HASTA.str());
            if (give) {
                std::string err;
                ASSERT_TRUE(travo::applyCriterion(session->GLO.QCL, "Proveedor=P2..P3", 1, &err)) << err;
                travo::sortByKey(session->GLO.QCL);
            }
            click(list, "?BUTTON3");
            // Passes the list's own answer on to the generation window, which is waiting for it in
            // GlobalResponse.
            session->GlobalResponse = uint8_t(list.finish());
        };
    };
    {
        runList(true);
        auto w = openWindow();
        ASSERT_TRUE(w->open());
        click(*w, "?LOC:CRITERIOS");
        // The first window is closed without generating anything: accepting the list is enough for
        // its criteria to be remembered.
        click(*w, "?Close");
        w->finish();
    }
    EXPECT_TRUE(module.criteriaWindow.empty()) << "set only while the list runs";
    runList(false);
    auto w = openWindow();
    ASSERT_TRUE(w->open());
    click(*w, "?LOC:CRITERIOS");
    click(*w, "?Button4");
    EXPECT_EQ(w->finish(), ui::RequestCompleted);
    // The first opening shows the supplier row with priority 0 and no limits, "0 ..". The second
    // shows "1 P2..P3" although its handler applied nothing, so the values came from the settings.
    EXPECT_EQ(offered, (std::vector<std::string>{"0 ..", "1 P2..P3"}));
    auto suppliers = rows("SELECT IDTERCERO FROM OCP ORDER BY IDTERCERO");
    ASSERT_EQ(suppliers.size(), 2u);
    EXPECT_EQ(suppliers[0][0], "P2");
    EXPECT_EQ(suppliers[1][0], "P3");
}

// The criteria window closed completed but without a criterion ("No Indico
// Clasificacion"): the box stays ticked and "Aceptar" refuses to run over
// every awarded quotation until a criterion is chosen or the box cleared.
TEST_P(WinGenOCPTest, criteriaEndedWithoutACriterionKeepTheBoxAndRunNothing)
{
    addQuote({"Q1", "P1"}, {{"0001"}});
    addQuote({"Q2", "P2"}, {{"0001"}});
    auto w = openWindow();
    ASSERT_TRUE(w->open());
    seams.onProcedure["winclaCTZ"] = [&] {
        travo::fillStandardRows(session->GLO.QCL);   // no priority given
        session->GlobalResponse = ui::RequestCompleted;
    };
    click(*w, "?LOC:CRITERIOS");
    EXPECT_TRUE(w->control<QCheckBox>("?LOC:CRITERIOS")->isChecked());
    EXPECT_EQ(w->LOC.CRITERIOS, 1);
    EXPECT_TRUE(seams.messages.empty());

    click(*w, "?Button4");
    EXPECT_TRUE(w->isOpen()) << "brought back to the window";
    EXPECT_FALSE(w->result());
    EXPECT_EQ(count("OCP"), 0);
    // A single message means the refusal comes before the question about what will be ordered.
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, WinGenOCP::kNoCriteriaText);
    EXPECT_EQ(seams.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_TRUE(w->control<QCheckBox>("?LOC:CRITERIOS")->isChecked());

    // A criterion chosen the second time: the run takes it.
    seams.onProcedure["winclaCTZ"] = [&] {
        travo::fillStandardRows(session->GLO.QCL);
        travo::applyCriterion(session->GLO.QCL, "Proveedor=P2", 1, nullptr);
        session->GlobalResponse = ui::RequestCompleted;
    };
    // Clearing the box does not run the list; only ticking it again does, so two clicks are needed
    // to choose anew.
    click(*w, "?LOC:CRITERIOS");   // cleared
    click(*w, "?LOC:CRITERIOS");   // ticked, criterion chosen
    click(*w, "?Button4");
    EXPECT_FALSE(w->isOpen());
    w->finish();
    EXPECT_EQ(rows("SELECT IDTERCERO FROM OCP"), (std::vector<std::vector<std::string>>{{"P2"}}));
}

// The bar follows the run (GLO:TREG with it) and ends full.
TEST_P(WinGenOCPTest, progressBarMovesWithTheRun)
{
    // Suppliers come out as P1, P2, P0, P1, P2, P0, with two items per quotation: 12 items, enough
    // for several steps of the bar.
    for (int i = 1; i <= 6; ++i)
        addQuote({"Q" + std::to_string(i), "P" + std::to_string(i % 3)}, {{"0001"}, {"0002"}});
    auto w = openWindow();
    ASSERT_TRUE(w->open());
    auto *bar = w->control<QProgressBar>("?GLO:TREG");
    std::vector<int> seen;   // what the bar showed at each step
    // Reads the bar instead of the argument, so the check covers what is displayed. The last value
    // can be 100 only if the bar is moved before this callback is called.
    w->options().progress = [&](int) { seen.push_back(bar->value()); };
    click(*w, "?Button4");
    w->finish();
    ASSERT_TRUE(w->result() && w->result()->committed());
    ASSERT_GE(seen.size(), 4u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    // The set drops repeats. At least 4 different values, with 0 first and 100 last, leave two or
    // more in between.
    EXPECT_GT(std::set<int>(seen.begin(), seen.end()).size(), 3u) << "values between 0 and 100";
    EXPECT_DOUBLE_EQ(session->GLO.TREG, 100);
}

TEST_P(WinGenOCPTest, clearingTheBoxDropsConfirmedCriteria)
{
    addQuote({"Q1", "P1"}, {{"0001"}});
    addQuote({"Q2", "P2"}, {{"0001"}});
    auto w = openWindow();
    ASSERT_TRUE(w->open());
    seams.onProcedure["winclaCTZ"] = [&] {
        travo::fillStandardRows(session->GLO.QCL);
        travo::applyCriterion(session->GLO.QCL, "Proveedor=P2", 1, nullptr);
        session->GlobalResponse = ui::RequestCompleted;
    };
    click(*w, "?LOC:CRITERIOS");
    click(*w, "?LOC:CRITERIOS");   // cleared again
    EXPECT_TRUE(session->GLO.QCL.empty());
    click(*w, "?Button4");
    w->finish();
    // Had the P2 criterion survived the clearing, only one order would have been made.
    EXPECT_EQ(count("OCP"), 2);
}

TEST_P(WinGenOCPTest, screenshotOnTheDemoDatabase)
{
    if (isPostgres())
        GTEST_SKIP() << "one screenshot is enough";
    // Empties these tables first, so the rows found there afterwards are those of the demo data.
    for (const char *t : {"GCSS", "GCSP", "VSV", "ZUSR"})
        db().exec(std::string("DELETE FROM ") + t);
    std::string err;
    ASSERT_TRUE(host::demo::loadDemo(db(), &err)) << err;
    // The run covers the awarded quotations of the session's warehouse, so the session has to
    // point at the demo's company, warehouse and site before the window opens.
    session->GLO.CIAUSR = host::demo::kCompany;
    session->GLO.BODEGA = host::demo::kWarehouse;
    session->GLO.IDSEDE = host::demo::kSite;
    session->GLO.TREG = 35;
    session->ZUL.USUARIO = host::demo::kUser;
    session->ZUL.APLICACION = host::demo::kApplication;
    auto w = openWindow();
    ASSERT_TRUE(w->open()) << (seams.messages.empty() ? "" : seams.messages[0].text);
    w->window().adjustSize();
    QTemporaryDir shots;
    ASSERT_TRUE(shots.isValid());
    EXPECT_TRUE(w->window().grab().save(shots.filePath("WinGenOCP.png")));
    // The text is passed on as more than a table name, so a condition can follow it. The count is
    // taken before the click, and the check below asks only that it went down, as some demo items
    // may stay awarded.
    const int64_t awarded = count("CTZI WHERE ADJUDICADO = '4'");
    click(*w, "?Button4");
    w->finish();
    ASSERT_TRUE(w->result());
    EXPECT_TRUE(w->result()->committed()) << w->result()->message;
    EXPECT_GT(w->result()->orders, 0);
    EXPECT_LT(count("CTZI WHERE ADJUDICADO = '4'"), awarded);
}

// Tests written with TEST_P do not run until they are instantiated; this gives them the databases
// to run on.
TRAVO_INSTANTIATE_DB_TESTS(WinGenOCPTest);

} // namespace
