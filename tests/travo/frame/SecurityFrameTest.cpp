// DbSecurity over the security tables, the ZUL045 editor storing rights,
// and the frame applying them at the next opening.
#include "FrameFixture.h"

#include "host/security/SecurityStore.h"
#include "host/security/Zul045.h"
#include "support/SessionTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using frametest::SampleProcedure;

// Runs DbSecurity, the rights editor and the procedure frame against tables in a test database,
// while messages, answers and help texts go through scripted seams.
class SecurityFrameTest : public testsupport::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the session is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        module = std::make_unique<travo::Module>("TRAVO-test.INI");
        module->setSeams(&seams);
        // The default user is ADMIN, but no user row exists until a test adds one, so tests that
        // open a procedure call addUser first.
        session().ZUL.APLICACION = "COMPRAS";
        session().ZUL.USUARIO = "ADMIN";
    }
    void TearDown() override
    {
        // The module goes before the base class takes the session down, so it never outlives the
        // session it worked with.
        module.reset();
        SessionTest::TearDown();
    }

    // Fills the session's shared ZUSR record and inserts it. The clear() keeps fields of an
    // earlier row from leaking into this one; a failed ASSERT leaves only this helper, not the
    // calling test.
    void addUser(const char *user, const char *group, uint8_t admin, uint8_t active = 1)
    {
        host::ZUSRRecord &u = session().rec.ZUSR;
        u.clear();
        u.USUARIO = user;
        u.GRUPO = group;
        u.ADMIN = admin;
        u.ACTIVO = active;
        ASSERT_TRUE(session().Access.ZUSR.insert());
    }
    // Grants a group its rights on one COMPRAS procedure. run decides whether it may be opened at
    // all; adi and mod are the flags copied to ZUL when it may.
    void addProcedureRight(const char *proc, const char *group, uint8_t run, uint8_t adi, uint8_t mod)
    {
        host::ZPRCRecord &p = session().rec.ZPRC;
        p.clear();
        p.APLICACION = "COMPRAS";
        p.PROCESO = proc;
        p.GRUPO = group;
        p.EJECUTAR = run;
        p.A_ADI = adi;
        p.A_MOD = mod;
        ASSERT_TRUE(session().Access.ZPRC.insert());
    }
    // Builds a new object on each call, so a check made after the editor has saved does not lean
    // on an earlier DbSecurity object.
    host::DbSecurity security() { return host::DbSecurity(session(), seams); }
    // Picks a right by its visible text in the combo named "?RIGHT:" plus the control name.
    // findText gives -1 for an unknown text, which the ASSERT stops before it would clear the
    // selection.
    void setRight(host::Zul045Window &w, const std::string &control, const QString &choice)
    {
        auto *combo = w.control<QComboBox>("?RIGHT:" + control);
        ASSERT_NE(combo, nullptr) << control;
        int i = combo->findText(choice);
        ASSERT_GE(i, 0);
        combo->setCurrentIndex(i);
    }

    // Declared before module, which keeps a pointer to it through setSeams, so it is destroyed
    // after module.
    ui::ScriptedSeams seams;
    std::unique_ptr<travo::Module> module;
};

TEST_P(SecurityFrameTest, procedureCheckFollowsUsersGroupsAndAdministrators)
{
    host::DbSecurity s = security();
    host::SecurityGlobals &zul = session().ZUL;

    // No user registered: no one runs anything, and the library says so.
    zul.A_ADI = 1;
    EXPECT_FALSE(s.O_VERIFI("PEDRO", "COMPRAS", "travo:WinGenOCP"));
    EXPECT_EQ(zul.A_ADI + zul.A_MOD + zul.A_BOR + zul.A_VERONLY, 0);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "No tiene derechos para ejecutar este procedimiento");
    EXPECT_EQ(seams.messages[0].caption, "travo:WinGenOCP");

    addUser("ADMIN", "ADM", 1);
    addUser("PEDRO", "COMP", 0);
    addUser("JUAN", "COMP", 0, 0);
    addProcedureRight("travo:WinGenOCP", "COMP", 1, 1, 0);
    // The row exists and carries A_ADI and A_MOD but EJECUTAR 0: the check must refuse, and must
    // not pass those two flags on.
    addProcedureRight("travo:BrwCTZadj", "COMP", 0, 1, 1);

    // ADMIN's group has no procedure rows at all; the administrator flag alone opens the procedure
    // and sets A_BOR.
    EXPECT_TRUE(s.O_VERIFI("ADMIN", "COMPRAS", "ZUL045"));
    EXPECT_EQ(zul.A_BOR, 1);
    EXPECT_TRUE(s.O_VERIFI("PEDRO", "COMPRAS", "travo:WinGenOCP"));
    EXPECT_EQ(zul.A_ADI, 1);
    EXPECT_EQ(zul.A_MOD, 0);
    EXPECT_FALSE(s.O_VERIFI("PEDRO", "COMPRAS", "travo:BrwCTZadj"));   // EJECUTAR 0
    EXPECT_EQ(zul.A_ADI, 0);
    EXPECT_FALSE(s.O_VERIFI("PEDRO", "COMPRAS", "travo:WinGenOCPX"));  // no row
    EXPECT_FALSE(s.O_VERIFI("PEDRO", "OTRA", "travo:WinGenOCP"));      // other application
    EXPECT_FALSE(s.O_VERIFI("PEDRO", "COMPRAS", "ZUL045"));
    EXPECT_FALSE(s.O_VERIFI("JUAN", "COMPRAS", "travo:WinGenOCP"));    // inactive
    EXPECT_FALSE(s.O_VERIFI("NADIE", "COMPRAS", "travo:WinGenOCP"));
}

TEST_P(SecurityFrameTest, controlAndFieldRightsFallBackToEveryGroup)
{
    host::DbSecurity s = security();
    host::ZCTLRecord &c = session().rec.ZCTL;
    // Inserts one control right; an empty group makes the row apply to groups that have none of
    // their own.
    auto addControl = [&](const char *control, const char *group, const char *nivel, const char *modo) {
        c.clear();
        c.APLICACION = "COMPRAS";
        c.PROCESO = "travo:BrwCTZadj";
        c.CONTROL = control;
        c.GRUPO = group;
        c.NIVEL = nivel;
        c.MODO = modo;
        ASSERT_TRUE(session().Access.ZCTL.insert());
    };
    addControl("?Button4", "COMP", "1", "D");
    addControl("?Button4", "", "1", "");
    addControl("?Button5", "", "2", "D");
    // The group's own row wins over the blank-group one, and the answer is NIVEL followed by MODO:
    // "1" and "D" give "1D".
    EXPECT_EQ(s.LEERSCC("COMPRAS", "travo:BrwCTZadj", "?Button4", "COMP", 1), "1D");
    // VENT has no row for ?Button4, so the blank-group row answers; its empty MODO is padded,
    // giving "1 ".
    EXPECT_EQ(s.LEERSCC("COMPRAS", "travo:BrwCTZadj", "?Button4", "VENT", 1), "1 ");
    EXPECT_EQ(s.LEERSCC("COMPRAS", "travo:BrwCTZadj", "?Button5", "COMP", 1), "2D");
    // No row gives blanks of the full width, two here and one for LEERSPR below, so callers can
    // index the answer without checking its length.
    EXPECT_EQ(s.LEERSCC("COMPRAS", "travo:BrwCTZadj", "?Close", "COMP", 1), "  ");
    EXPECT_EQ(s.LEERSPR("COMPRAS", "travo:BrwCTZadj"), " ");

    host::ZSFLRecord &t = session().rec.ZSFL;
    t.clear();
    t.TABLA = "CTZI";
    t.APLICAR = "1";
    t.USAGRUPO = "0";
    t.CERRAR = "0";
    ASSERT_TRUE(session().Access.ZSFL.insert());
    std::string fl = s.LEERSFL("CTZI");
    ASSERT_EQ(fl.size(), 21u);
    // The three flags close the 21-character answer in the order APLICAR, USAGRUPO, CERRAR, so 1,
    // 0 and 0 read "100" from index 18.
    EXPECT_EQ(fl.substr(18), "100");
    EXPECT_EQ(s.LEERSFL("CTZ"), std::string(21, ' '));

    host::ZSFCRecord &f = session().rec.ZSFC;
    f.clear();
    f.TABLA = "CTZI";
    f.CONTROL = "?CTZC:COSTO";
    f.PROMPT = "Valor :";
    f.OCULTAR = "1";
    ASSERT_TRUE(session().Access.ZSFC.insert());
    // The row was stored with no group, so COMP reaches it by the fallback. The prompt fills 20
    // characters, "Valor :" plus 13 blanks, and five flag positions follow, with OCULTAR at index
    // 23.
    std::string fc = s.LEERSFC("COMP", "?CTZC:COSTO", "CTZI");
    ASSERT_EQ(fc.size(), 25u);
    EXPECT_EQ(fc.substr(0, 20), "Valor :             ");
    EXPECT_EQ(fc.substr(20), "   1 ");
    EXPECT_EQ(s.LEERSFC("", "?CTZC:IMPUTACION", "CTZI"), std::string(25, ' '));
}

TEST_P(SecurityFrameTest, helpDocumentComesFromTheHelpTableElseTheShippedFile)
{
    QTemporaryDir shipped;
    ASSERT_TRUE(shipped.isValid());
    qputenv("TRAVO_HELP_DIR", shipped.path().toUtf8());
    // Unsets the variable when the test body is left, including by a failed ASSERT, so later tests
    // do not look in a deleted directory.
    struct Restore {
        ~Restore() { qunsetenv("TRAVO_HELP_DIR"); }
    } restore;

    host::DbSecurity s = security();
    // Neither a help row nor a file exists yet, so the user gets a message naming the procedure
    // and no help window.
    s.O_TRAERTF("travo_WinGenOCP", "COMPRAS", "TRAVO", "travo:WinGenOCP");
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_NE(seams.messages[0].text.find("travo:WinGenOCP"), std::string::npos);

    // The file is looked up by the part of the name after the prefix: travo:WinGenOCP is served by
    // WinGenOCP.md.
    QFile file(QDir(shipped.path()).filePath("WinGenOCP.md"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Generación de Órdenes\n\nGenera las órdenes.\n");
    // Closing flushes the text to disk before the next call reads it.
    file.close();
    s.O_TRAERTF("travo_WinGenOCP", "COMPRAS", "TRAVO", "travo:WinGenOCP");
    ASSERT_EQ(seams.helps.size(), 1u);
    // The title comes from the file's heading line, while the body is the whole file with that
    // heading still in it.
    EXPECT_EQ(seams.helps[0].first, "Generación de Órdenes");
    EXPECT_EQ(seams.helps[0].second, "# Generación de Órdenes\n\nGenera las órdenes.\n");

    host::ZHLPRecord &h = session().rec.ZHLP;
    h.clear();
    h.DOCUMENTO = "travo_WinGenOCP";
    h.TITULO = "Generación";
    h.TEXTO = "Genera las órdenes de compra.";
    ASSERT_TRUE(session().Access.ZHLP.insert());
    // The shipped file is still there, so this shows that a row in the help table takes precedence
    // over it.
    s.O_TRAERTF("travo_WinGenOCP", "COMPRAS", "TRAVO", "travo:WinGenOCP");
    ASSERT_EQ(seams.helps.size(), 2u);
    EXPECT_EQ(seams.helps[1].second, "Genera las órdenes de compra.");
    EXPECT_EQ(seams.helps[1].first, "Generación");
    EXPECT_EQ(seams.messages.size(), 1u);
}

// A rights read the database fails is a failed read, said as such: not a
// refusal of rights.
TEST_P(SecurityFrameTest, aFailedRightsReadIsToldAsAFailedRead)
{
    addUser("ADMIN", "ADM", 1);
    addUser("PEDRO", "COMP", 0);
    addProcedureRight("travo:WinGenOCP", "COMP", 1, 1, 0);
    host::DbSecurity s = security();
    // The group's rights, then the users themselves, out of reach.
    for (const char *table : {"ZPRC", "ZUSR"}) {
        SCOPED_TRACE(table);
        ASSERT_TRUE(db().exec(std::string("DROP TABLE ") + table)) << db().error().message;
        // Emptied on each pass so that the count of one below belongs to this table alone.
        seams.messages.clear();
        session().ZUL.A_ADI = 1;
        EXPECT_FALSE(s.O_VERIFI("PEDRO", "COMPRAS", "travo:WinGenOCP"));
        EXPECT_EQ(session().ZUL.A_ADI, 0);
        ASSERT_EQ(seams.messages.size(), 1u);
        // rfind with position 0 tests for a prefix. The database's own error text follows it and
        // is left unchecked, as it depends on the database.
        EXPECT_EQ(seams.messages[0].text.rfind("No se pudieron leer los derechos de travo:WinGenOCP: ", 0), 0u)
            << seams.messages[0].text;
        EXPECT_EQ(seams.messages[0].caption, "travo:WinGenOCP");
    }
}

TEST_P(SecurityFrameTest, refusedWindowShowsTheHostsMessageOnly)
{
    addUser("ADMIN", "ADM", 1);
    addUser("PEDRO", "COMP", 0);
    // PEDRO may run another procedure but has no row for the sample one, so the refusal comes from
    // the missing right and not from an unknown user.
    addProcedureRight("travo:BrwCTZadj", "COMP", 1, 0, 0);
    session().ZUL.USUARIO = "PEDRO";
    {
        SampleProcedure p(session(), *module);   // no right on its procedure
        EXPECT_FALSE(p.open());
        p.finish();
    }
    ASSERT_EQ(seams.messages.size(), 1u) << "the host's message, none of the module";
    EXPECT_EQ(seams.messages[0].text, "No tiene derechos para ejecutar este procedimiento");

    session().ZUL.USUARIO = "ADMIN";
    SampleProcedure admin(session(), *module);
    EXPECT_TRUE(admin.open());
    admin.finish();
    EXPECT_EQ(seams.messages.size(), 1u);
}

TEST_P(SecurityFrameTest, rightsSavedByTheEditorAreAppliedAtTheNextOpening)
{
    addUser("ADMIN", "ADM", 1);
    host::ControlQueue controls;
    // The same four names, in the same order, as the sample window's own controls queue, so what
    // is saved here applies when that window opens.
    for (const char *n : {"?loc:debug", "?Close", "?Button4", "?Button5"}) {
        host::ControlQueueRow r;
        r.NOMBRECONTROL = n;
        controls.push_back(r);
    }
    // The editor takes the procedure it edits from ZUL.PROCESO and preselects the group in
    // ZUL.GRUPO, so both are set before it is built.
    session().ZUL.PROCESO = "travo:WinGenOCP";
    session().ZUL.GRUPO = "COMP";
    {
        host::Zul045Window editor(session(), seams, controls, {});
        ASSERT_TRUE(editor.open());
        auto *group = editor.control<QComboBox>("?GRUPO");
        EXPECT_EQ(group->currentData().toString(), "COMP");
        // Makes LEERSPR answer "1" after saving. Without that answer the frame does not ask about
        // single controls and the three rights below would have no effect.
        editor.control<QCheckBox>("?CTLSEG")->setChecked(true);
        editor.control<QCheckBox>("?EJECUTAR")->setChecked(true);
        // The choices become level and mode: Deshabilitar is stored as "1D", Ocultar as "1 ", and
        // Deshabilitar al modificar as a level 2 right that acts only on Change.
        setRight(editor, "?Button4", QString::fromUtf8("Deshabilitar"));
        setRight(editor, "?Button5", QString::fromUtf8("Ocultar"));
        setRight(editor, "?loc:debug", QString::fromUtf8("Deshabilitar al modificar"));
        QTest::mouseClick(editor.control<QPushButton>("?OK"), Qt::LeftButton);
        EXPECT_EQ(editor.response(), ui::RequestCompleted);
    }
    EXPECT_EQ(security().LEERSPR("COMPRAS", "travo:WinGenOCP"), "1");
    EXPECT_EQ(security().LEERSCC("COMPRAS", "travo:WinGenOCP", "?Button4", "COMP", 1), "1D");

    // The request is set again for each opening because opening resets it to 0. EXPECT is used
    // because ASSERT cannot appear in a function that returns a value.
    auto openSample = [&](uint8_t request) {
        session().GlobalRequest = request;
        auto p = std::make_unique<SampleProcedure>(session(), *module);
        EXPECT_TRUE(p->open());
        return p;
    };
    {
        auto p = openSample(ui::Request::Change);
        EXPECT_TRUE(p->isDisabled("?Button4"));
        EXPECT_TRUE(p->isHidden("?Button5"));
        // The right was saved for ?loc:debug, so this also shows that control names are matched
        // without regard to case.
        EXPECT_TRUE(p->isDisabled("?LOC:DEBUG"));
        EXPECT_FALSE(p->isHidden("?Close"));
        p->finish();
    }
    {
        auto p = openSample(ui::Request::Insert);
        EXPECT_FALSE(p->isDisabled("?LOC:DEBUG"));   // level 2 only on change
        p->finish();
    }

    // Clearing a right in the editor deletes it; the editor shows what is stored.
    {
        host::Zul045Window editor(session(), seams, controls, {});
        ASSERT_TRUE(editor.open());
        EXPECT_EQ(editor.control<QComboBox>("?RIGHT:?Button4")->currentText(), "Deshabilitar");
        setRight(editor, "?Button4", QString::fromUtf8("Sin restricción"));
        QTest::mouseClick(editor.control<QPushButton>("?OK"), Qt::LeftButton);
    }
    // Two blanks is the answer for a control with no row, so choosing "Sin restricción" leaves no
    // right in force.
    EXPECT_EQ(security().LEERSCC("COMPRAS", "travo:WinGenOCP", "?Button4", "COMP", 1), "  ");
    {
        auto p = openSample(ui::Request::Change);
        EXPECT_FALSE(p->isDisabled("?Button4"));
        // Saving the editor again with only ?Button4 changed must keep the rights it loaded for
        // the other controls.
        EXPECT_TRUE(p->isHidden("?Button5"));
        p->finish();
    }
}

TEST_P(SecurityFrameTest, cancelledEditorStoresNothing)
{
    host::ControlQueue controls(1);
    controls[0].NOMBRECONTROL = "?Button4";
    session().ZUL.PROCESO = "travo:WinGenOCP";
    host::Zul045Window editor(session(), seams, controls, {});
    ASSERT_TRUE(editor.open());
    setRight(editor, "?Button4", "Ocultar");
    QTest::mouseClick(editor.control<QPushButton>("?Cancel"), Qt::LeftButton);
    EXPECT_EQ(editor.response(), ui::RequestCancelled);
    // ZUL.GRUPO was not set in this test, so the right is looked for under the empty group.
    EXPECT_EQ(security().LEERSCC("COMPRAS", "travo:WinGenOCP", "?Button4", "", 1), "  ");
    // Cancelling must not leave a procedure row behind either, even one with nothing ticked.
    EXPECT_EQ(session().Access.ZSPR.records(), 0);
}

TEST_P(SecurityFrameTest, altF12OpensTheEditorOverTheWindowsControls)
{
    addUser("ADMIN", "ADM", 1);
    session().ZUL.GRUPO = "COMP";
    auto p = std::make_unique<SampleProcedure>(session(), *module);
    ASSERT_TRUE(p->open());
    seams.answers.push_back(ui::Yes);
    bool edited = false;
    // The key press below does not return until the modal editor closes, so the editing is
    // scheduled first and runs inside the editor's event loop. A failed ASSERT here leaves only
    // the lambda, which is why edited is checked afterwards.
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        auto *combo = modal->findChild<QComboBox *>("?RIGHT:?Button5");
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(combo->findText("Ocultar"));
        modal->findChild<QCheckBox *>("?CTLSEG")->setChecked(true);
        QTest::mouseClick(modal->findChild<QPushButton *>("?OK"), Qt::LeftButton);
        edited = true;
    });
    QTest::keyClick(&p->window(), Qt::Key_F12, Qt::AltModifier);
    EXPECT_TRUE(edited);
    EXPECT_EQ(security().LEERSCC("COMPRAS", "travo:WinGenOCP", "?Button5", "COMP", 1), "1 ");
    p->finish();

    // Rights are applied while a procedure opens, so a second one is opened to see ?Button5
    // hidden.
    auto again = std::make_unique<SampleProcedure>(session(), *module);
    ASSERT_TRUE(again->open());
    EXPECT_TRUE(again->isHidden("?Button5"));
    again->finish();
}

// TEST_P only defines the tests; without an instantiation GoogleTest has no parameters to run them
// with.
TRAVO_INSTANTIATE_DB_TESTS(SecurityFrameTest);

} // namespace
