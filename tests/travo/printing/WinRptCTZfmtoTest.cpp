// The print launcher driven offscreen: the format choice from the
// purchasing parameters, the report call and the marking, the window
// staying open for the next print.

#include "support/OpenSecurity.h"
#include "support/ShortTempDir.h"
#include "support/SessionTest.h"

#include "platform/ui/ScriptedSeams.h"
#include "travo/frame/Module.h"
#include "travo/printing/WinRptCTZfmto.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace travo;

namespace {

class WinRptCTZfmtoTest : public testsupport::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        module.setSeams(&seams);
        module.setSecurityFactory(testsupport::openSecurityFactory());
        session().ZUL.A_MOD = 1;
        host::CTZRecord &c = session().rec.CTZ;
        c.clear();
        c.CNSCTZ = "Q1";
        c.COMPANIA = "01";
        c.BODEGA = "01";
        c.NRO_CTZ = "00000001";
        ASSERT_TRUE(session().Access.CTZ.insert());
        host::CTZIRecord &i = session().rec.CTZI;
        i.clear();
        i.CNSCTZ = "Q1";
        i.ITEM_CTZ = "0001";
        ASSERT_TRUE(session().Access.CTZI.insert());
        // The report hands Q1 back as printed.
        seams.onProcedure["rptCTZ"] = [this] {
            ++reports;
            reprintSeen = module.TIPIMPR;
            host::QTXRow row;
            row.CNSCTZ = "Q1";
            session().GLO.QTX.push_back(row);
            session().GlobalResponse = ui::RequestCompleted;
        };
    }
    void setDefaultFormat(const std::string &code)
    {
        host::VCORecord &v = session().rec.VCO;
        v.clear();
        v.COMPANIA = "01";
        v.FORMATO_CTZ = code;
        ASSERT_TRUE(session().Access.VCO.insert());
    }
    void click(Procedure &p, const char *name)
    {
        auto *b = p.control<QAbstractButton>(name);
        ASSERT_TRUE(b) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    std::string status()
    {
        session().rec.CTZ.clear();
        session().rec.CTZ.CNSCTZ = "Q1";
        EXPECT_TRUE(session().Access.CTZ.fetch("CTZLLAVE0"));
        return session().rec.CTZ.STATUS.clipped();
    }

    // Declared before the module, which is given its address, so it is destroyed after the module.
    ui::ScriptedSeams seams;
    Module module{""};   // no INI file: nothing in the current folder
    int reports = 0;
    // Starts outside 0 and 1, so a report that did not run cannot pass for a first print.
    int reprintSeen = -1;
};

TEST_P(WinRptCTZfmtoTest, defaultFormatTicksTheBoxAndShowsTheCode)
{
    setDefaultFormat("COTSTD");
    WinRptCTZfmto w(session(), module);
    ASSERT_TRUE(w.open());
    EXPECT_EQ(w.window().windowTitle(), QString::fromUtf8("Impresión de Cotizaciones"));
    EXPECT_EQ(w.LOC.RPRFORMATO, 1);
    EXPECT_EQ(w.LOC.FORMATO.clipped(), "COTSTD");
    EXPECT_FALSE(w.isHidden("?LOC:FORMATO"));
    EXPECT_FALSE(w.isHidden("?CALLLOOKUP"));
    EXPECT_EQ(w.control<QLineEdit>("?LOC:FORMATO")->text().trimmed(), "COTSTD");
    if (const char *dir = std::getenv("TRAVO_SCREENSHOT_DIR"))
        w.window().grab().save(QDir(dir).filePath("WinRptCTZfmto.png"));
    w.finish();
}

TEST_P(WinRptCTZfmtoTest, withoutDefaultFormatPrintsThroughTheReportAndStaysOpen)
{
    WinRptCTZfmto w(session(), module);
    ASSERT_TRUE(w.open());
    EXPECT_EQ(w.LOC.RPRFORMATO, 0);
    EXPECT_TRUE(w.isHidden("?LOC:FORMATO"));
    EXPECT_TRUE(w.isHidden("?CALLLOOKUP"));

    // Asking for a format without a default one is refused.
    click(w, "?LOC:RPRFORMATO");
    // Fatal on purpose, because the next line reads the first message.
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "Parametros Generales no diligenciados - Revise");
    EXPECT_EQ(w.LOC.RPRFORMATO, 0);
    EXPECT_TRUE(w.isHidden("?LOC:FORMATO"));

    click(w, "?BUTTON4");
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(reprintSeen, 0);
    EXPECT_EQ(w.lastLaunch().marked, 1);
    // SetUp stored Q1 with a blank status, so the 1 comes from the marking.
    EXPECT_EQ(status(), "1");
    EXPECT_TRUE(session().GLO.QTX.empty());
    EXPECT_TRUE(w.window().isVisible());

    // A reprint from the same opening.
    click(w, "?GLO:TIPIMPR");
    EXPECT_EQ(module.STATUS.clipped(), "All");
    click(w, "?BUTTON4");
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(reprintSeen, 1);
    EXPECT_TRUE(w.window().isVisible());
    w.finish();
    module.TIPIMPR = 0;
}

// Through the example format COTSTD: a Cancelar in the device dialog ends
// that print alone, without a message; the next Aceptar of the same window
// prints and marks.
TEST_P(WinRptCTZfmtoTest, aCancelledDeviceDialogLeavesTheNextFormatPrintWorking)
{
    setDefaultFormat("COTSTD");
    session().GLO.PATHDLL = COTSTD_DIR;
    testsupport::ShortTempDir dir;
    WinRptCTZfmto w(session(), module);
    ASSERT_TRUE(w.open());
    ASSERT_EQ(w.LOC.RPRFORMATO, 1);

    click(w, "?BUTTON4");   // no device answer: Cancelar
    EXPECT_EQ(seams.devicesAsked.size(), 1u);
    EXPECT_TRUE(seams.messages.empty()) << seams.messages[0].text;
    EXPECT_EQ(status(), "");

    seams.deviceAnswers.push_back({"Disco", dir.filePath("fmt.pdf").toStdString(), "", 1});
    click(w, "?BUTTON4");
    EXPECT_EQ(seams.devicesAsked.size(), 2u);
    EXPECT_TRUE(seams.messages.empty()) << seams.messages[0].text;
    EXPECT_EQ(w.lastLaunch().marked, 1);
    EXPECT_EQ(status(), "1");
    EXPECT_TRUE(QFile::exists(dir.filePath("fmt.pdf")));
    EXPECT_EQ(reports, 0);
    w.finish();
}

TEST_P(WinRptCTZfmtoTest, unknownFormatCodeOpensTheTemplateLookup)
{
    setDefaultFormat("COTSTD");
    host::PLTRecord &p = session().rec.PLT;
    p.clear();
    p.PLANTILLA = "COTSTD";
    p.TIPO = "Documento";
    ASSERT_TRUE(session().Access.PLT.insert());
    std::string typeSeen;
    seams.onLookup["BRWPLT"] = [&] {
        // Noted while the lookup runs, because this is the value the lookup would work with.
        typeSeen = session().GLO.TIPOPLT.clipped();
        // The choice travels back in the PLT buffer, from which NOPE is replaced by COTSTD.
        session().rec.PLT.PLANTILLA = "COTSTD";
        return ui::LookupResult::Completed;
    };
    WinRptCTZfmto w(session(), module);
    ASSERT_TRUE(w.open());
    auto *e = w.control<QLineEdit>("?LOC:FORMATO");
    ASSERT_TRUE(e);
    e->setText("COTSTD");   // a known code: no lookup
    // QLineEdit's setText resets the modified flag and does not emit editingFinished, so both are
    // done by hand to imitate typing.
    e->setModified(true);
    emit e->editingFinished();
    EXPECT_TRUE(seams.lookups.empty());
    e->setText("NOPE");
    e->setModified(true);
    emit e->editingFinished();
    EXPECT_EQ(seams.lookups, std::vector<std::string>{"BRWPLT"});
    EXPECT_EQ(typeSeen, "Documento");
    EXPECT_EQ(w.LOC.FORMATO.clipped(), "COTSTD");
    w.finish();
}

// The template lookup is asked to select for a user with some right on the
// window, and to show only (view request) for one without any.
TEST_P(WinRptCTZfmtoTest, templateLookupIsViewOnlyForAUserWithoutRights)
{
    setDefaultFormat("COTSTD");
    for (bool rights : {true, false}) {
        SCOPED_TRACE(rights ? "with rights" : "without rights");
        session().ZUL.A_MOD = rights ? 1 : 0;
        int requestSeen = -1;
        seams.onLookup["BRWPLT"] = [&] {
            requestSeen = session().GlobalRequest;
            return ui::LookupResult::Cancelled;
        };
        WinRptCTZfmto w(session(), module);
        ASSERT_TRUE(w.open());
        click(w, "?CALLLOOKUP");
        EXPECT_EQ(requestSeen, rights ? ui::Request::Select : ui::Request::View);
        w.finish();
    }
}

TEST_P(WinRptCTZfmtoTest, noQuotationsNoWindow)
{
    ASSERT_TRUE(session().db().exec("DELETE FROM CTZ"));
    WinRptCTZfmto w(session(), module);
    EXPECT_FALSE(w.open());
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "NO HAY COTIZACIONES DISPONIBLES");
}

TRAVO_INSTANTIATE_DB_TESTS(WinRptCTZfmtoTest);

} // namespace
