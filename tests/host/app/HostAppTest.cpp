/*
 * Checks the host part of a purchasing program, from its option parser to its windows, and runs
 * the built programs travo and travo-batch as child processes. The unit tests feed lambdas into
 * the windows and read the widgets back by object name, while the database tests share one fixture
 * and call prepareDatabase first, since sessions, counts and sign-on checks read the demo rows it
 * loads. The table of exported procedures ties much of it together: menu, help pages, module
 * exports and screenshots are each compared with it. User texts are compared literally, so
 * changing a message or a title in the program means changing it here too.
 */
#include "host/app/Exports.h"
#include "host/app/HomeQueue.h"
#include "host/app/HostApp.h"
#include "host/app/MainWindow.h"
#include "host/app/ModuleLoader.h"
#include "host/app/Options.h"
#include "host/app/SignOnDialog.h"
#include "host/app/WorkQueue.h"
#include "host/dictionary/Schema.h"
#include "host/security/SignOnStore.h"

#include "host/security/Security.h"
#include "platform/ui/HelpViewer.h"
#include "platform/ui/ScriptedSeams.h"
#include "support/DbTest.h"
#include "support/SignOnRows.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace {

// The company is given in the joined form "--company=01" and the other values as separate words,
// so both spellings have to reach the same kind of field.
TEST(AppOptions, readsEverySignOnOption)
{
    std::string error;
    auto o = host::parseOptions({"--db", "sqlite:/tmp/x.db", "--user", "ANA", "--company=01", "--warehouse", "02",
                                 "--site", "S1", "--run", "BrwCTZadj"},
                                &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->db, "sqlite:/tmp/x.db");
    EXPECT_EQ(o->user, "ANA");
    EXPECT_EQ(o->company, "01");
    EXPECT_EQ(o->warehouse, "02");
    EXPECT_EQ(o->site, "S1");
    EXPECT_EQ(o->run, "BrwCTZadj");
    EXPECT_TRUE(o->signOnComplete());
    // A user alone parses without error but does not complete the sign-on; a parse success
    // therefore says nothing about whether the dialog is still needed.
    EXPECT_FALSE(host::parseOptions({"--user", "ANA"}, &error)->signOnComplete());
}

TEST(AppOptions, refusesUnknownOptionsAndMissingValues)
{
    std::string error;
    EXPECT_FALSE(host::parseOptions({"--bogus"}, &error));
    EXPECT_EQ(error, "opción desconocida: --bogus");
    // "--db" is a known option, but it is the last word and nothing follows it, so it gets its own
    // message and not the one for unknown options. The same error string is reused, so the second
    // refusal has to replace the first text.
    EXPECT_FALSE(host::parseOptions({"--db"}, &error));
    EXPECT_EQ(error, "falta el valor de --db");
}

// databaseUrl fills in a default for an empty value and leaves the other forms as they were typed.
// sqlitePath gives the file behind an address, or an empty string when the address is for a
// server.
TEST(AppOptions, databaseUrls)
{
    EXPECT_EQ(host::databaseUrl(""), "sqlite:" + host::defaultDatabasePath());
    EXPECT_EQ(host::databaseUrl("/data/c.db"), "/data/c.db");
    EXPECT_EQ(host::sqlitePath("/data/c.db"), "/data/c.db");
    EXPECT_EQ(host::databaseUrl("host=db dbname=compras"), "host=db dbname=compras");
    EXPECT_EQ(host::databaseUrl("postgresql://u@h/c"), "postgresql://u@h/c");
    EXPECT_EQ(host::sqlitePath("sqlite:/data/c.db"), "/data/c.db");
    // The text ends in ".db", yet it is a connection string with key=value pairs, so the ending
    // alone must not make it a file.
    EXPECT_EQ(host::sqlitePath("host=db dbname=x.db"), "");
}

TEST(Exports, namesMapToEntries)
{
    // The number is fixed on purpose as a cross-check: a procedure added to the table needs this
    // 21 changed, the 21 in the module loader's test, and the 20 counted further down, which
    // leaves out COT810.
    ASSERT_EQ(host::exportedProcedures().size(), 21u);
    const host::ExportedProcedure *asg = host::findExport("SlcCTZasg");
    ASSERT_NE(asg, nullptr);
    EXPECT_EQ(asg->group, "Consultar");
    EXPECT_EQ(asg->security, "Travo:SlcCTZasg");
    // The colon of an export name becomes an underscore in the entry name, and a name without a
    // colon, such as COT810, stays as it is.
    EXPECT_EQ(host::entryName("TRAVO:BRWCTZADJ"), "TRAVO_BRWCTZADJ");
    EXPECT_EQ(host::entryName("COT810"), "COT810");
    // The lookup ignores case and takes the bare procedure name, the export name with its colon or
    // the entry name with its underscore; the four spellings must end at one entry.
    for (const char *name : {"BrwCTZadj", "brwctzadj", "TRAVO:BRWCTZADJ", "travo_brwctzadj"}) {
        const host::ExportedProcedure *p = host::findExport(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->exportName, "TRAVO:BRWCTZADJ");
        EXPECT_EQ(p->title, "Adjudicación de Cotizaciones");
    }
    EXPECT_EQ(host::findExport("BrwNada"), nullptr);
    // An empty message means the procedure is known, so a caller can use the text itself as the
    // test.
    EXPECT_EQ(host::unknownProcedureMessage("WinGenOCP"), "");
    const std::string m = host::unknownProcedureMessage("BrwNada");
    // rfind with position 0 tries a match at the start alone, so this is a test for a prefix. What
    // follows the prefix is a list of the known procedures, of which the next check samples one
    // line.
    EXPECT_EQ(m.rfind("Procedimiento desconocido: \"BrwNada\"", 0), 0u) << m;
    EXPECT_NE(m.find("WinGenOCP  (TRAVO:WINGENOCP)  Generacion de Ordenes de Compra"), std::string::npos) << m;
}

// Flattens a menu depth first: a submenu is replaced by its own entries, in order, and separators
// are dropped. The action that opens a submenu is therefore not in the result, which lets the
// caller compare its size with the number of procedures offered.
std::vector<QAction *> procedureActions(QMenu *menu)
{
    std::vector<QAction *> out;
    for (QAction *a : menu->actions()) {
        if (a->menu())
            for (QAction *b : procedureActions(a->menu()))
                out.push_back(b);
        else if (!a->isSeparator())
            out.push_back(a);
    }
    return out;
}

TEST(MainWindow, menuGroupsTheExportsByStepAndTheQueueOpensTheStepsProcedure)
{
    std::vector<std::string> started;
    int counted = 0;
    host::MainWindow::Home home;
    // One procedure is refused so that the test has a disabled menu entry and a disabled queue
    // button to look at beside the enabled ones.
    home.allowed = [](const host::ExportedProcedure &p) { return p.procedure != "WinGenOCP"; };
    home.counts = [&] {
        ++counted;
        // The values stand in the order of the queue's steps, so 5 belongs to the fourth,
        // Adjudicar, and the missing last value to Revisar, where the label shows "-" instead of a
        // number.
        return std::vector<std::optional<long long>>{2, 2, 3, 5, 3, std::nullopt};
    };
    // The window keeps callbacks that refer to started and counted, so both are declared before it
    // and outlive it.
    host::MainWindow w([&](const host::ExportedProcedure &p) { started.push_back(p.exportName); },
                       "Usuario: ADMIN   Compañía: 01   Bodega: 01   Sede: 01   Base: sqlite:demo.db", home);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Every entry does its job: what only its caller can open (the award
    // confirmation of the award browse's quotation, the criterion form of
    // the criteria list's row) and COT810, which is no window, are not in
    // the menu.
    const auto actions = procedureActions(w.purchasingMenu());
    std::size_t offered = 0;
    for (const auto &p : host::exportedProcedures()) {
        // Menu actions carry the object name "?" plus the procedure name; a renamed object would
        // make this lookup give null, even with the entry still in the menu.
        auto *a = w.findChild<QAction *>(QString::fromStdString("?" + p.procedure));
        if (p.procedure == "COT810" || p.procedure == "FrmQCLCTZ" || p.procedure == "WinCTZadj" ||
            p.procedure == "WinCTZimp") {
            EXPECT_FALSE(p.inMenu) << p.procedure;
            EXPECT_EQ(a, nullptr) << p.procedure;
            continue;
        }
        ++offered;
        ASSERT_NE(a, nullptr) << p.procedure;
        EXPECT_EQ(a->text().toStdString(), p.title);
        EXPECT_EQ(a->isEnabled(), p.procedure != "WinGenOCP") << p.procedure;
        EXPECT_NE(a->text(), QStringLiteral("Procedimiento no disponible todavía"));
    }
    // The loop proves that the expected entries are there; equal sizes prove that the menu has no
    // further ones that the table does not know.
    EXPECT_EQ(actions.size(), offered);
    std::vector<QString> groups;
    for (QAction *a : w.purchasingMenu()->actions())
        if (a->menu())
            groups.push_back(a->text());
    EXPECT_EQ(groups, (std::vector<QString>{"&Imprimir", "&Responder", "&Evaluar", "&Adjudicar", "&Generar",
                                            "&Revisar", "&Consultar", "&Tablas"}));
    auto *award = w.findChild<QMenu *>("?Grupo:Adjudicar");
    ASSERT_NE(award, nullptr);
    EXPECT_EQ(award->actions().front()->text(), QString::fromUtf8("Adjudicación de Cotizaciones"));

    // The queue: one count per step, a button per step opening its procedure.
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(w.findChild<QLabel *>("?Pendientes:Adjudicar")->text(), "5");
    EXPECT_EQ(w.findChild<QLabel *>("?Pendientes:Revisar")->text(), "-");
    struct Step {
        const char *group, *title;
    };
    const Step steps[] = {
        {"Imprimir", "Impresión de Cotizaciones"},       {"Responder", "Respuestas a Cotizaciones"},
        {"Evaluar", "Evaluación de Cotizaciones"},       {"Adjudicar", "Adjudicación de Cotizaciones"},
        {"Generar", "Generacion de Ordenes de Compra"}, {"Revisar", "Revision de Ordenes de Compra Generadas"},
    };
    for (const Step &st : steps) {
        auto *b = w.findChild<QPushButton *>(QString("?Abrir:") + st.group);
        ASSERT_NE(b, nullptr) << st.group;
        // The ampersand that marks the accelerator is removed before comparing, because its place
        // in the title is not fixed by this test.
        EXPECT_EQ(QString(b->text()).remove('&'), QString::fromUtf8(st.title)) << st.group;
    }
    // Each button has an accelerator of its own, none of the menu bar's.
    std::set<QChar> keys = {'A', 'C', 'U'};
    for (QPushButton *b : w.findChildren<QPushButton *>()) {
        if (!b->objectName().startsWith("?Abrir:"))
            continue;
        // The accelerator is the character after the ampersand. It is put in upper case and
        // inserted in a set that starts with the menu bar's letters; insert reports false in
        // second when the letter is already taken, by the menu bar or by an earlier button.
        const int at = b->text().indexOf('&');
        ASSERT_GE(at, 0) << b->text().toStdString();
        EXPECT_TRUE(keys.insert(b->text().at(at + 1).toUpper()).second) << b->text().toStdString();
    }
    // The step Generar opens WinGenOCP, which the allowed callback refuses, so the queue button
    // follows the same right as the menu entry.
    EXPECT_FALSE(w.findChild<QPushButton *>("?Abrir:Generar")->isEnabled());
    QTest::mouseClick(w.findChild<QPushButton *>("?Abrir:Adjudicar"), Qt::LeftButton);
    EXPECT_EQ(counted, 2);   // counted again when the procedure closed
    // By its accelerator: Alt and the underlined letter.
    const QString awardText = w.findChild<QPushButton *>("?Abrir:Adjudicar")->text();
    const QChar awardKey = awardText.at(awardText.indexOf('&') + 1).toUpper();
    // Qt delivers shortcuts within the active window, so the key press has to wait for the
    // activation.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key(awardKey.unicode()), Qt::AltModifier);
    // Waits in steps of 10 ms, at most 100 times, which is about a second, and stops as soon as
    // the third count arrives. The wait runs the event loop that the delayed click needs.
    for (int i = 0; i < 100 && counted < 3; ++i)   // a button's accelerator clicks it a moment later
        QTest::qWait(10);
    EXPECT_EQ(counted, 3);
    w.findChild<QAction *>("?SlcCTZasg")->trigger();
    w.findChild<QAction *>("?WinGenOCP")->trigger();   // disabled: nothing starts
    // The mouse click and the accelerator each started the award procedure, the menu entry started
    // the third one, and the trigger of the disabled action left no trace.
    EXPECT_EQ(started, (std::vector<std::string>{"TRAVO:BRWCTZADJ", "TRAVO:BRWCTZADJ", "TRAVO:SLCCTZASG"}));
    EXPECT_NE(w.findChild<QPushButton *>("?Abrir:SlcCTZst"), nullptr);

    // Picture of the window with its purchasing menu open, for a look.
    w.resize(900, 560);
    QMenu *menu = w.purchasingMenu();
    QImage shot(w.size(), QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it is filled before anything is painted on it.
    shot.fill(Qt::white);
    {
        QPainter painter(&shot);
        w.render(&painter);
        QAction *menuAction = menu->menuAction();
        const QRect at = w.menuBar()->actionGeometry(menuAction);
        // An open menu is a window of its own and would be absent from the picture of the main
        // window. It is opened, brought to its final size and then painted by hand below its title
        // in the menu bar; popup takes screen coordinates, the painter those of the window.
        menu->popup(w.mapToGlobal(at.bottomLeft()));
        menu->ensurePolished();
        menu->adjustSize();
        const QPoint origin = w.menuBar()->mapTo(&w, at.bottomLeft());
        menu->render(&painter, origin);
        menu->hide();
    }
    QTemporaryDir shots;
    ASSERT_TRUE(shots.isValid());
    // The block above ends the painter before the image is saved, since a painter must not be
    // active on an image that is being written out.
    EXPECT_TRUE(shot.save(shots.filePath("MainWindow.png")));
}

// F1 and Alt+F11 in the home window show its help page, which is there.
TEST(MainWindow, f1AndAltF11ShowTheHomeWindowsHelp)
{
    int helps = 0;
    host::MainWindow::Home home;
    home.help = [&] { ++helps; };
    host::MainWindow w([](const host::ExportedProcedure &) {}, "", home);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Keys go to the widget that has the focus, as they would from a keyboard, and to the window
    // itself when none has it.
    QWidget *at = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
    QTest::keyClick(at, Qt::Key_F1);
    QTest::keyClick(at, Qt::Key_F11, Qt::AltModifier);
    EXPECT_EQ(helps, 2);
    // The callback above merely counts, so the page is read here directly to show that the help
    // behind the keys exists and has the expected title.
    std::optional<host::HelpFile> page = host::readHelpFile(host::helpDirectory(), "TRAVO:Inicio");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title, "Compras - Cotizaciones");
}

TEST(Help, everyProcedureHasItsDocumentAndTheViewerClosesWithEsc)
{
    const std::string dir = host::helpDirectory();
    ASSERT_FALSE(dir.empty());
    for (const auto &p : host::exportedProcedures()) {
        if (p.security.empty())
            continue;   // no window of its own
        std::optional<host::HelpFile> h = host::readHelpFile(dir, p.security);
        ASSERT_TRUE(h) << p.procedure << " in " << dir;
        EXPECT_FALSE(h->title.empty()) << p.procedure;
        // The limit is in bytes of UTF-8 text; it catches a page that is a bare title or a
        // placeholder.
        EXPECT_GT(h->text.size(), 200u) << p.procedure;   // says what the window is for and how to use it
    }
    // The prefix is written "travo:" here and "Travo:" in the table, and both find the page.
    EXPECT_EQ(host::readHelpFile(dir, "travo:SlcCTZasg")->title, "Consultar Asignación de Cotizaciones");
    // The name becomes part of a file path, so one with ".." or a slash in it is refused, as are
    // an empty name and one without a page.
    for (const char *name : {"travo:../SlcCTZasg", "travo:Nada", "", "travo:Slc/CTZasg"})
        EXPECT_FALSE(host::readHelpFile(dir, name)) << name;

    ui::HelpViewer viewer("Consultar", "# Consultar\n\nTexto de **ayuda**.");
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    EXPECT_EQ(viewer.windowTitle(), "Ayuda - Consultar");
    // The viewer was given Markdown, and the plain text no longer has the asterisks, which shows
    // that the source was rendered and not displayed raw.
    EXPECT_TRUE(viewer.browser()->toPlainText().contains("Texto de ayuda."));
    EXPECT_TRUE(viewer.browser()->isReadOnly());
    // Esc is sent to the text browser inside the dialog, where the focus of a reader would be; the
    // dialog must still get it and close as rejected.
    QTest::keyClick(viewer.browser(), Qt::Key_Escape);
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(viewer.result(), QDialog::Rejected);
}

// With one value given out of four, OK leaves the dialog open and names the first gap, the
// company. No check function is passed here, so filling the gaps is enough for the second OK to be
// accepted.
TEST(SignOnDialog, asksForWhatIsMissing)
{
    host::AppOptions given;
    given.user = "ADMIN";
    host::SignOnDialog d(given);
    d.show();
    QTest::mouseClick(d.findChild<QPushButton *>("?OK"), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.findChild<QLabel *>("?Message")->text(), QStringLiteral("Indique la compañía"));
    QTest::keyClicks(d.field("?COMPANIA"), "01");
    QTest::keyClicks(d.field("?BODEGA"), "02");
    QTest::keyClicks(d.field("?SEDE"), "S1");
    QTest::mouseClick(d.findChild<QPushButton *>("?OK"), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const host::AppOptions o = d.options();
    EXPECT_TRUE(o.signOnComplete());
    EXPECT_EQ(o.warehouse, "02");
    // The database is not one of the values the sign-on insists on: it stays empty and the options
    // still count as complete.
    EXPECT_EQ(o.db, "");
}

// The programs are looked for in the directory of the test executable, so both have to be built
// into the same place.
QString binary(const char *name) { return QCoreApplication::applicationDirPath() + "/" + name; }

// The test's environment with no display in it.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // This one goes too: a platform such as offscreen chosen for the tests would be inherited by
    // the child process and hide that it has no display.
    env.remove("QT_QPA_PLATFORM");
    return env;
}

// The demo database at `url`, made by travo-batch.
void makeDemo(const QString &url)
{
    // A failed ASSERT returns from this helper alone, not from the test that called it, so callers
    // wrap the call in ASSERT_NO_FATAL_FAILURE. ASSERT also needs a function that returns void,
    // which is why takeScreenshots hands its output back through a reference.
    QProcess init;
    init.start(binary("travo-batch"), {"--db", url, "init", "--demo"});
    ASSERT_TRUE(init.waitForFinished(60000));
    ASSERT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();
}

// travo --screenshots <dir>/shots on `url` without a display; `out` is what it printed.
void takeScreenshots(const QTemporaryDir &dir, const QString &url, std::string &out)
{
    QProcess p;
    p.setProcessEnvironment(withoutDisplay());
    p.start(binary("travo"), {"--screenshots", dir.filePath("shots"), "--db", url});
    // The wait is 120 seconds because the run opens each window in turn; waitForFinished gives up
    // after 30 by default.
    ASSERT_TRUE(p.waitForFinished(120000));
    // The output is stored before the exit code is checked, so the failure message can include
    // what the program printed.
    out = p.readAllStandardOutput().toStdString();
    ASSERT_EQ(p.exitCode(), 0) << out << p.readAllStandardError().toStdString();
}

TEST(ModuleLoader, findsTheModuleEntries)
{
    if (!QFileInfo::exists(host::ModuleLoader::defaultFile()))
        GTEST_SKIP() << "libtravo.so is not built beside the tests";
    host::ModuleLoader m;
    std::string error;
    ASSERT_TRUE(m.load(host::ModuleLoader::defaultFile(), &error)) << error;
    const auto names = m.exportNames();
    EXPECT_EQ(names.size(), 21u);
    for (const auto &p : host::exportedProcedures()) {
        // COT810 is no window procedure, and this test makes no claim about whether procedure()
        // finds it.
        if (p.exportName == "COT810")
            continue;
        EXPECT_NE(m.procedure(p.exportName), nullptr) << p.exportName;
    }
    EXPECT_EQ(m.procedure("TRAVO:NADA"), nullptr);
    // An initialisation entry is not offered as a procedure that can be opened; the loader answers
    // as for a name that does not exist.
    EXPECT_EQ(m.procedure("TRAVO:INIT"), nullptr);
}

TEST(ModuleLoader, theMenuIsWhatTheModuleExports)
{
    if (!QFileInfo::exists(host::ModuleLoader::defaultFile()))
        GTEST_SKIP() << "libtravo.so is not built beside the tests";
    host::ModuleLoader m;
    std::string error;
    ASSERT_TRUE(m.load(host::ModuleLoader::defaultFile(), &error)) << error;
    const std::vector<host::ExportedProcedure> exports = m.exports();
    // This has to be an ASSERT: the loop below uses one index for both lists and would read past
    // the shorter one if the sizes differed.
    ASSERT_EQ(exports.size(), host::exportedProcedures().size());
    for (std::size_t i = 0; i < exports.size(); ++i) {
        // Entries are compared position by position, so the order of the module's exports matters
        // as well as their names. The checks of the first and last entry pin that order to literal
        // values, in case both lists change together.
        EXPECT_EQ(exports[i].exportName, host::exportedProcedures()[i].exportName);
        EXPECT_EQ(exports[i].title, host::exportedProcedures()[i].title);
    }
    EXPECT_EQ(exports.front().procedure, "SlcCTZasg");
    EXPECT_EQ(exports.front().title, "Consultar Asignación de Cotizaciones");
    EXPECT_FALSE(exports.front().calledByOthers);
    EXPECT_EQ(exports.back().exportName, "COT810");
    EXPECT_TRUE(exports.back().calledByOthers);
}

// The program itself: what it says when it cannot start.
TEST(Program, reportsUnknownProcedureAndMissingDisplay)
{
    if (!QFileInfo::exists(binary("travo")))
        GTEST_SKIP() << "travo is not built beside the tests";
    QProcess p;
    // This run keeps the environment of the test. The name is unknown, so the program ends with
    // code 2 and the same message that unknownProcedureMessage builds.
    p.start(binary("travo"), {"--run", "BrwNada"});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("Procedimiento desconocido: \"BrwNada\""));

    QProcess q;
    q.setProcessEnvironment(withoutDisplay());
    q.start(binary("travo"), {"--run", "BrwCTZadj"});
    ASSERT_TRUE(q.waitForFinished(20000));
    EXPECT_EQ(q.exitCode(), 2);
    // The message for a missing display is a command ready to copy: the full path of the program
    // and the arguments it was started with, behind xvfb-run.
    EXPECT_TRUE(q.readAllStandardError().contains("xvfb-run -a " + binary("travo").toUtf8() + " --run BrwCTZadj"));
}

// --screenshots DIR: without a display or a sign-on dialog, a picture of
// every window the module opens, each fitting a 1366x768 screen, and the
// database left as it was.
TEST(Program, screenshotsOfEveryWindowWithoutADisplay)
{
    if (!QFileInfo::exists(binary("travo")) || !QFileInfo::exists(binary("travo-batch")))
        GTEST_SKIP() << "travo and travo-batch are not built beside the tests";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString url = "sqlite:" + dir.filePath("demo.db");
    ASSERT_NO_FATAL_FAILURE(makeDemo(url));
    // Hashes the whole database file, so a change of one byte anywhere would show. It is taken
    // after the demo is made and again after the screenshots.
    auto digest = [&] {
        QFile f(dir.filePath("demo.db"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = digest();

    std::string out;
    ASSERT_NO_FATAL_FAILURE(takeScreenshots(dir, url, out));
    EXPECT_NE(out.find("pantalla 1366x768"), std::string::npos) << out;

    // Every procedure of the module (the called ones opened on a row of the
    // demo, as their callers open them), then the program's own windows.
    const char *const windows[] = {"SlcCTZasg", "WinCTZadj", "BrwCTZadj", "SlcCTZst", "WinRptCTZev", "RptCTZev",
                                   "FrmQCLCTZ", "winclaCTZ", "WinGenOCP", "WinRptCTZfmto", "rptCTZ", "SlcOCPrev",
                                   "FrmCTZIrpt", "BrwCTZrpt", "FrmCTZrpt", "FrmCTZC", "BrwTasa", "FrmTasa", "WinCTZimp", "MainWindow",
                                   "HelpViewer",
                                   "BRWVIA", "SLCFUNCATG", "SLCPROCATG", "BRWUNI", "BRWMND", "SLCFPF", "SLCIPFCT",
                                   "BRWPLT", "CalendarDialog"};
    for (const char *name : windows) {
        SCOPED_TRACE(name);
        // QImage is null when the file is missing and also when it cannot be read as a picture, so
        // one check covers both.
        EXPECT_FALSE(QImage(dir.filePath(QString("shots/") + name + ".png")).isNull()) << out;
    }
    EXPECT_EQ(out.find("no abrio ventana"), std::string::npos) << out;
    const QStringList pictures = QDir(dir.filePath("shots")).entryList({"*.png"});
    // There may be more pictures than the names listed here. The size check below therefore goes
    // through the directory and not through the list, and a new window is held to the screen limit
    // without being named.
    EXPECT_GE(pictures.size(), int(std::size(windows)));
    for (const QString &file : pictures) {
        SCOPED_TRACE(file.toStdString());
        const QImage img(dir.filePath("shots/" + file));
        EXPECT_LE(img.width(), 1366);
        EXPECT_LE(img.height(), 768);
    }
    EXPECT_EQ(digest(), before) << "the windows ran on a copy";
}

// Each procedure the module exports opens from its registered class (the
// screenshots run opens every one; a missing class or a class without its
// row would open nothing), has its help page beside the program, found by
// its security name as F1 finds it, and its picture.
TEST(Program, everyExportHasAClassAHelpPageAndAPicture)
{
    if (!QFileInfo::exists(binary("travo")) || !QFileInfo::exists(binary("travo-batch")))
        GTEST_SKIP() << "travo and travo-batch are not built beside the tests";
    const std::vector<host::ExportedProcedure> &exports = host::exportedProcedures();
    ASSERT_FALSE(exports.empty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString url = "sqlite:" + dir.filePath("demo.db");
    ASSERT_NO_FATAL_FAILURE(makeDemo(url));
    std::string log;
    ASSERT_NO_FATAL_FAILURE(takeScreenshots(dir, url, log));

    // The path is built from the program's own directory and not taken from helpDirectory(), so a
    // help directory found somewhere else cannot make this pass.
    const std::string helpDir = QDir(QCoreApplication::applicationDirPath()).filePath("help").toStdString();
    int procedures = 0;
    for (const host::ExportedProcedure &e : exports) {
        if (e.security.empty())
            continue;   // COT810: no window, no rights
        ++procedures;
        SCOPED_TRACE(e.procedure + " (" + e.security + ")");
        std::optional<host::HelpFile> help = host::readHelpFile(helpDir, e.security);
        ASSERT_TRUE(help);
        EXPECT_NE(help->title, e.procedure) << "a help page begins with its \"# \" title";
        EXPECT_FALSE(QImage(dir.filePath(QString::fromStdString("shots/" + e.procedure + ".png"))).isNull()) << log;
        EXPECT_EQ(log.find(e.procedure + ": no abrio ventana"), std::string::npos) << log;
    }
    // The 21 exports less COT810, whose empty security name skips it. The count guards against a
    // table in which more entries lose their security name and are silently passed over.
    EXPECT_EQ(procedures, 20);
    // A window may open and be photographed while showing an error, so the log is also searched
    // for the texts of procedures that are not available or failed inside.
    EXPECT_EQ(log.find("no disponible"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error interno"), std::string::npos) << log;
}

// Fixture for the tests that need a database; as TEST_P cases they run for each kind that is
// instantiated. Tests change the data through db() and sign on through freshUrl(), which leads to
// the same database over another connection.
class PrepareDatabase : public testsupport::DbTest {
protected:
    // The demo's administrator at company 01, warehouse 02, site 01.
    host::AppOptions adminOptions() const
    {
        host::AppOptions o;
        o.db = freshUrl();
        o.user = "ADMIN";
        o.company = "01";
        o.warehouse = "02";
        o.site = "01";
        return o;
    }
};

TEST_P(PrepareDatabase, newDatabaseGetsTheDemoOnce)
{
    bool loaded = false;
    std::string error;
    ASSERT_TRUE(host::prepareDatabase(db(), &loaded, &error)) << error;
    EXPECT_TRUE(loaded);
    // Gives -1 when the query fails or has no row, so a broken query fails the check for more than
    // 0 and is not taken for an empty table.
    auto count = [&] {
        auto c = db().query("SELECT COUNT(*) FROM CTZ");
        return c && c->next() ? c->integer(0) : -1;
    };
    const int64_t quotations = count();
    EXPECT_GT(quotations, 0);
    ASSERT_TRUE(host::prepareDatabase(db(), &loaded, &error)) << error;
    // The flag is still true from the first call, so prepareDatabase has to write false into it
    // and not merely leave it alone when there is nothing to load.
    EXPECT_FALSE(loaded);
    EXPECT_EQ(count(), quotations);
}

TEST_P(PrepareDatabase, sessionsCarryTheUsersGroupAndTheCompanysName)
{
    std::string error;
    ASSERT_TRUE(host::prepareDatabase(db(), nullptr, &error)) << error;
    host::SignOn signOn = testsupport::signOnAt(freshUrl(), "ADMIN", "02");
    for (auto [user, group] : {std::pair{"COMPRAS", "CMP"}, std::pair{"ADMIN", "ADM"}}) {
        signOn.user = user;
        std::unique_ptr<host::Session> s = host::openSession(signOn, &error);
        ASSERT_TRUE(s) << error;
        EXPECT_EQ(s->ZUL.GRUPO.clipped(), group) << user;
        EXPECT_EQ(s->ZUL.USUARIO.clipped(), user);
        EXPECT_EQ(s->GLO.EMPRESA.clipped(), "Distribuidora Andina de Suministros S.A.S.");
    }
    signOn.user = "NADIE";
    // A refused sign-on gives a null session and its reason in error; callers have to test the
    // pointer before using it.
    EXPECT_FALSE(host::openSession(signOn, &error));
    EXPECT_EQ(error, "Ingreso rechazado para el usuario NADIE");
}

TEST_P(PrepareDatabase, workQueueCountsEachStepOfTheDemo)
{
    std::string error;
    ASSERT_TRUE(host::prepareDatabase(db(), nullptr, &error)) << error;
    // Quotations blank, "1".."4" and orders with nothing received, warehouse 01 of company 01.
    auto n = host::WorkQueue::count(db(), "01", "01");
    ASSERT_EQ(n.size(), host::WorkQueue::steps().size());
    auto count = [&](const std::string &where) {
        auto c = db().query("SELECT COUNT(*) FROM " + where);
        return c && c->next() ? c->integer(0) : -1;
    };
    const char *statuses[] = {"", "1", "2", "3", "4"};
    // The index of a count is the position of its status: 0 for blank, then "1" to "4". The sixth
    // count comes from the orders table and is checked apart from these.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(n[i]) << i;
        EXPECT_EQ(*n[i], count("CTZ WHERE COMPANIA = '01' AND BODEGA = '01' AND STATUS = '" + std::string(statuses[i]) + "'"))
            << i;
    }
    // One literal number stands beside the computed ones, because two queries that both found
    // nothing would agree at 0.
    EXPECT_EQ(*n[0], 3);
    ASSERT_TRUE(n[5]);
    EXPECT_EQ(*n[5], count("OCP WHERE COMPANIA = '01' AND BODEGA = '01' AND NOT (QT_RECIBIDA > 0)"));
    // A warehouse without quotations gives a count of 0 and not a missing value, which the home
    // window would show as "-".
    EXPECT_EQ(*host::WorkQueue::count(db(), "01", "99")[3], 0);
}

// The home window of a user greys what the user's group may not run, in
// the program and in its screenshots alike.
TEST_P(PrepareDatabase, homeQueueGivesTheRightsOfTheSignedOnUser)
{
    std::string error;
    ASSERT_TRUE(host::prepareDatabase(db(), nullptr, &error)) << error;
    // The new user belongs to group NAD, for which this test adds no rights, so every procedure
    // with a security name has to come out refused. COMPRAS is the opposite case.
    ASSERT_TRUE(db().exec("INSERT INTO ZUSR (USUARIO, NOMBRE, GRUPO, CLAVE, ADMIN, ACTIVO) "
                          "VALUES ('NADA', 'Sin derechos', 'NAD', '', 0, 1)"));
    host::SignOn signOn = testsupport::signOnAt(freshUrl());
    ui::ScriptedSeams seams;
    for (const auto &[user, may] : {std::pair{"NADA", false}, std::pair{"COMPRAS", true}}) {
        signOn.user = user;
        std::unique_ptr<host::Session> s = host::openSession(signOn, &error);
        ASSERT_TRUE(s) << error;
        host::MainWindow::Home home = host::homeQueue(*s, seams);
        ASSERT_TRUE(home.allowed && home.counts);
        for (const host::ExportedProcedure &p : host::exportedProcedures()) {
            if (!p.security.empty()) {
                EXPECT_EQ(home.allowed(p), may) << user << " " << p.procedure;
            }
        }
        host::MainWindow w([](const host::ExportedProcedure &) {}, "", home);
        EXPECT_EQ(w.findChild<QPushButton *>("?Abrir:Adjudicar")->isEnabled(), may) << user;
        // The counts do not depend on rights: the user whose buttons are greyed sees the same 3
        // quotations to print.
        EXPECT_EQ(w.findChild<QLabel *>("?Pendientes:Imprimir")->text(), "3") << user;
    }
    // The scripted seams record what would have been shown to the user. Building the menu asks for
    // many rights at once, and a message for each refusal would bury the window.
    EXPECT_TRUE(seams.messages.empty()) << "the rights are looked up without a message";
}

// The home window's own line, its server session ended under it (a server
// restart, told by the window that met it): the next count reads on a new
// line instead of greying every button and counting nothing.
TEST_P(PrepareDatabase, homeQueueReadsOnANewLineAfterItsOwnWasLost)
{
    if (!isPostgres())
        GTEST_SKIP() << "a line to a server";
    std::string error;
    ASSERT_TRUE(host::prepareDatabase(db(), nullptr, &error)) << error;
    std::unique_ptr<host::Session> s = host::openSession(testsupport::signOnAt(freshUrl(), "COMPRAS"), &error);
    ASSERT_TRUE(s) << error;
    ui::ScriptedSeams seams;
    host::MainWindow w([](const host::ExportedProcedure &) {}, "", host::homeQueue(*s, seams));
    auto *toAward = w.findChild<QPushButton *>("?Abrir:Adjudicar");
    auto *toPrint = w.findChild<QLabel *>("?Pendientes:Imprimir");
    ASSERT_TRUE(toAward && toPrint);
    ASSERT_EQ(toPrint->text(), "3");
    // The second round ends the line that replaced the first one, so recovery has to work again
    // and not just once.
    for (int loss = 1; loss <= 2; ++loss) {
        SCOPED_TRACE(loss);
        // The process number must be asked on the session's own connection, because that is the
        // one to be ended; the ending itself is sent through db(), which stays alive.
        auto pid = s->db().query("SELECT pg_backend_pid()");
        ASSERT_TRUE(pid && pid->next()) << s->db().error().message;
        // The second argument makes the server wait up to 10000 ms for the process to be gone.
        // Without it refresh could still reach the old line and the test would prove nothing.
        auto ended = db().query("SELECT pg_terminate_backend(?, 10000)", {pid->integer(0)});
        ASSERT_TRUE(ended && ended->next()) << db().error().message;
        w.refresh();
        EXPECT_TRUE(toAward->isEnabled());
        EXPECT_EQ(toPrint->text(), "3");
        // One reconnect for each loss: more would mean that the reads of a single refresh each
        // opened a line of their own.
        EXPECT_EQ(s->db().reconnects(), uint64_t(loss));
    }
    EXPECT_TRUE(seams.messages.empty());
}

TEST_P(PrepareDatabase, signOnCheckRefusesWhatIsNotRegistered)
{
    std::string error;
    ASSERT_TRUE(host::prepareDatabase(db(), nullptr, &error)) << error;
    host::AppOptions o = adminOptions();
    EXPECT_EQ(host::checkSignOn(o, std::string()), "");
    // An absent password and an empty one are different inputs, and ADMIN, who has none, passes
    // with both. The difference counts further down, for a user who has one.
    EXPECT_EQ(host::checkSignOn(o, std::nullopt), "");

    // Each case names a field through a member pointer and spoils that one in a copy of valid
    // options, so the message must come from that field. For example, warehouse 07 with company 01
    // left valid gives the text about the warehouse.
    const struct {
        std::string host::AppOptions::*field;
        const char *value;
        std::string message;
    } cases[] = {
        {&host::AppOptions::user, "NADIE", "Ingreso rechazado para el usuario NADIE"},
        {&host::AppOptions::company, "99", "No existe la compañía 99"},
        {&host::AppOptions::warehouse, "07", "No existe la bodega 07 en la compañía 01"},
        {&host::AppOptions::site, "S9", "No existe la sede S9 en la compañía 01"},
        {&host::AppOptions::db, "mysql://h/c", "\"mysql://h/c\" no es una base de datos: use sqlite:ARCHIVO o postgresql://..."},
    };
    for (const auto &c : cases) {
        host::AppOptions bad = o;
        bad.*c.field = c.value;
        EXPECT_EQ(host::checkSignOn(bad, std::string()), c.message) << c.value;
    }

    // A user with a password.
    {
        // The block closes this session as soon as the password is set, so the checks after it
        // open the database on their own.
        std::unique_ptr<host::Session> s = host::Session::open(host::signOnFrom(o), &error);
        ASSERT_TRUE(s) << error;
        ASSERT_TRUE(host::SignOnStore(*s).setPassword("COMPRAS", "Compras.2026", &error)) << error;
    }
    o.user = "COMPRAS";
    EXPECT_EQ(host::checkSignOn(o, std::nullopt), "Indique la clave");
    // The stored password begins with a capital C and this one does not, so case matters.
    EXPECT_EQ(host::checkSignOn(o, std::string("compras.2026")), "Ingreso rechazado para el usuario COMPRAS");
    // An unknown user without a password gets the same question as a known user who has one, so
    // the question does not tell whether the name exists. The refusal comes once a password is
    // given, as in the first case of the table above.
    o.user = "NADIE";
    EXPECT_EQ(host::checkSignOn(o, std::nullopt), "Indique la clave") << "asked as for a user with a password";
    o.user = "COMPRAS";
    EXPECT_EQ(host::checkSignOn(o, std::string("Compras.2026")), "");
}

// The program's sign-on refuses a layout it does not know before it asks
// for anything, and sends an earlier one to init.
TEST_P(PrepareDatabase, signOnRefusesANewerLayoutAndSendsAnEarlierOneToInit)
{
    std::string error;
    ASSERT_TRUE(host::prepareDatabase(db(), nullptr, &error)) << error;
    host::AppOptions o = adminOptions();
    const std::string url = db::Connection::shownUrl(freshUrl());

    // One more than the version this program knows is the smallest value that counts as newer,
    // which tests the comparison at its edge.
    const std::string newer = std::to_string(host::kSchemaVersion + 1);
    ASSERT_TRUE(db().exec("UPDATE TRAVO_ESQUEMA SET VERSION = " + newer)) << db().error().message;
    EXPECT_EQ(host::checkSignOn(o, std::nullopt), "La base de datos tiene la versión " + newer +
                                                      " del esquema, más nueva que la de este programa (" +
                                                      std::to_string(host::kSchemaVersion) +
                                                      "): use un programa más nuevo; no se abre");

    // Without its version table the database looks like one from before versions were recorded.
    // The dropped index gives the check a definite gap to name in its message.
    ASSERT_TRUE(db().exec("DROP TABLE TRAVO_ESQUEMA")) << db().error().message;
    ASSERT_TRUE(db().exec("DROP INDEX CTZLLAVE5")) << db().error().message;
    EXPECT_EQ(host::checkSignOn(o, std::nullopt), "La base de datos tiene un esquema anterior al de este programa "
                                                  "(falta: índice CTZLLAVE5); actualícela con: travo-batch --db " +
                                                      url + " init");
    // A sign-on check only reads the layout: had it recorded a version here, the next sign-on
    // would take the incomplete database for a current one.
    EXPECT_FALSE(db().tableExists("TRAVO_ESQUEMA")) << "nothing recorded";
}

// The TEST_P cases above get their databases from here; without an instantiation they would not
// run.
TRAVO_INSTANTIATE_DB_TESTS(PrepareDatabase);

TEST(SignOnCheck, databaseIsMadeOnlyForTheDemo)
{
    // The process number in the name keeps test runs at the same time apart, and remove_all clears
    // what an aborted run with the same number may have left.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("travo-host-signon-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    host::AppOptions o;
    o.user = "ADMIN";
    o.company = o.warehouse = o.site = "01";
    o.db = "sqlite:" + (dir / "compras.db").string();
    EXPECT_NE(host::checkSignOn(o, std::string()).find("no existe la base de datos"), std::string::npos);
    o.db = "sqlite:" + (dir / "no" / "compras.db").string();
    EXPECT_NE(host::checkSignOn(o, std::string()).find("no existe la carpeta"), std::string::npos);
    // SQLite by default creates a missing file when it opens one, so the check has to look for the
    // file and the folder first. The empty directory shows that neither refusal left anything
    // behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "nothing made";
    { std::ofstream(dir / "empty.db"); }
    o.db = "sqlite:" + (dir / "empty.db").string();
    o.demo = true;
    // The demo option makes a database where there is no file, but it does not fill an existing
    // one: the empty file is refused and keeps its 0 bytes.
    EXPECT_NE(host::checkSignOn(o, std::string()).find("está vacío"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(dir / "empty.db"), 0u);
    o.db = "sqlite:" + (dir / "compras.db").string();
    EXPECT_EQ(host::checkSignOn(o, std::string()), "") << "--demo makes the demo database";
    EXPECT_TRUE(std::filesystem::exists(dir / "compras.db"));
    std::filesystem::remove_all(dir);
}

TEST(SignOnDialog, staysOpenUntilTheCheckPasses)
{
    host::AppOptions given;
    given.user = "ADMIN";
    given.company = given.warehouse = given.site = "01";
    std::vector<std::string> passwords;
    host::SignOnDialog d(given, nullptr, [&](const host::AppOptions &o, const std::string &password) {
        // The password is stored before the size is tested, so the first call sees 1 and refuses,
        // and the second sees 2 and returns the empty text that means accepted.
        passwords.push_back(password);
        return passwords.size() == 1 ? std::string("Clave incorrecta para el usuario ") + o.user : std::string();
    });
    d.show();
    QLineEdit *password = d.field("?CLAVE");
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // The focus starts in the one field left to fill, so the user can type the password at once.
    EXPECT_EQ(d.focusWidget(), password) << "every other value is given";
    QTest::keyClicks(password, "mala");
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.findChild<QLabel *>("?Message")->text(), QStringLiteral("Clave incorrecta para el usuario ADMIN"));
    EXPECT_EQ(password->text(), "") << "a refused password is not kept";
    d.adjustSize();
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    EXPECT_TRUE(d.grab().save(pictures.filePath("signon.png")));
    QTest::keyClicks(password, "buena");
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Two entries show that the check ran once for each press of Return and got the typed text,
    // the second time without remains of the first.
    EXPECT_EQ(passwords, (std::vector<std::string>{"mala", "buena"}));
}

// The server down: the refusal names the database and carries libpq's
// lines, long words among them. The text wraps; the dialog keeps its width
// and fits the screen, its buttons in sight.
TEST(SignOnDialog, aLongRefusalWrapsAndTheDialogFitsTheScreen)
{
    host::AppOptions given;
    given.user = "ADMIN";
    given.company = given.warehouse = given.site = "01";
    // Two hosts that refuse at once (nothing listens on ports 1 and 2).
    given.db = "postgresql://compras@127.0.0.1:1,127.0.0.1:2/compras_produccion"
               "?target_session_attrs=read-write&connect_timeout=5&application_name=travo-compras-escritorio";
    // The refusal comes from a real failed connection, so its length and long words are those a
    // user would meet. It is fetched once and the dialog's check returns this copy, which lets the
    // label be compared with the same text.
    const std::string refusal = host::checkSignOn(given, std::string());
    ASSERT_FALSE(refusal.empty());
    host::SignOnDialog d(given, nullptr, [&](const host::AppOptions &, const std::string &) {
        return refusal;
    });
    d.show();
    d.adjustSize();
    // Measured while the message is still empty; the width after the refusal is held against it.
    const int before = d.width();
    QTest::mouseClick(d.findChild<QPushButton *>("?OK"), Qt::LeftButton);
    ASSERT_TRUE(d.isVisible());
    // The label may carry zero-width spaces (U+200B), which give long words such as addresses a
    // place to wrap. They are invisible, so they are removed before the comparison.
    ASSERT_EQ(d.findChild<QLabel *>("?Message")->text().remove(QChar(0x200B)).toStdString(), refusal);
    // Sizes the dialog again for its new text and lets pending layout events run, since the
    // geometry read below would otherwise be from before the message.
    d.adjustSize();
    QCoreApplication::processEvents();
    const QRect screen = d.screen()->availableGeometry();
    EXPECT_LE(d.frameGeometry().width(), screen.width());
    EXPECT_LE(d.frameGeometry().height(), screen.height());
    EXPECT_LE(d.width(), before) << "the message widened the dialog";
    for (const char *name : {"?OK", "?Cancel"}) {
        auto *b = d.findChild<QPushButton *>(name);
        ASSERT_NE(b, nullptr) << name;
        // The button's corner is mapped to the dialog's coordinates, because its own position is
        // relative to its parent; the whole rectangle has to lie inside, not just a part of it.
        EXPECT_TRUE(d.rect().contains(QRect(b->mapTo(&d, QPoint(0, 0)), b->size()))) << name;
    }
    auto *message = d.findChild<QLabel *>("?Message");
    // A wrapped label needs more height the narrower it is. heightForWidth gives what the text
    // takes at the present width, so a smaller height would mean that lines are cut off.
    EXPECT_GE(message->height(), message->heightForWidth(message->width())) << "the whole text shows";
}

} // namespace

