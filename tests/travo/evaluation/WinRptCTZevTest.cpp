// The evaluation launcher driven offscreen: the range or the criteria,
// the quotation lookup, and the filter it hands to the report.

#include "support/OpenSecurity.h"
#include "EvaluationFixture.h"

#include "travo/evaluation/WinRptCTZev.h"
#include "travo/frame/Module.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace travo;
using evaltest::EvaluationTest;
using evaltest::Item;
using evaltest::Quote;

namespace {

// Each test builds its own launcher on the fixture's module and session, then drives it through
// real controls. Hooks in seams.onProcedure stand in for the windows and the report that the
// launcher calls: they play the user's choice there, or record what arrived.
class WinRptCTZevTest : public EvaluationTest {
protected:
    void SetUp() override
    {
        EvaluationTest::SetUp();
        // A skip or a fatal failure in the base SetUp() only returns from that function, so it has
        // to be tested here before session() and the add helpers are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        module.setSeams(&seams);
        module.setSecurityFactory(testsupport::openSecurityFactory());
        session().ZUL.A_MOD = 1;   // some right on the window: the lookup opens to select
        // The numbers 00000010 and 00000020 are the ones that exist. Tests that need an unknown
        // number type 77 or 12345 instead.
        addQuote({"C1", "00000010", "P1"});
        addItem({"C1", "0001", "ART1"});
        addQuote({"C2", "00000020", "P2"});
        addItem({"C2", "0001", "ART1"});
        // The report records what it was given.
        seams.onProcedure["RptCTZev"] = [this] {
            // Copied as text while the report call is running, so the checks made after finish()
            // do not depend on what the session holds by then.
            filter = session().GLO.FILTRADO.str();
            order = session().GLO.ORDEN.str();
            saved = module.STATUS_SAVED.str();
        };
    }
    // ASSERT_TRUE returns from this helper only, not from the test that called it. A wrong name is
    // reported as a failure and the test goes on without the click.
    void click(Procedure &p, const char *name)
    {
        auto *b = p.control<QAbstractButton>(name);
        ASSERT_TRUE(b) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void type(Procedure &p, const char *name, const QString &text)
    {
        auto *e = p.control<QLineEdit>(name);
        ASSERT_TRUE(e) << name;
        e->setText(text);
        // QLineEdit::setText() clears the modified flag and moves no focus, so the flag is set and
        // editingFinished emitted by hand to look like an entry the user typed and left.
        e->setModified(true);
        emit e->editingFinished();
    }

    Module module{""};   // no INI file: nothing in the current folder
    std::string filter, order, saved;
};

TEST_P(WinRptCTZevTest, rangeFilterAndOrderGoToTheReport)
{
    // Both bounds start empty, so the numbers found in the filter can only come from the two typed
    // entries.
    module.NRO_D = "";
    module.NRO_H = "";
    WinRptCTZev w(session(), module);
    ASSERT_TRUE(w.open());
    EXPECT_EQ(w.window().windowTitle(), QString::fromUtf8("Evaluación de Cotizaciones"));
    EXPECT_FALSE(w.isHidden("?GLO:NRO_D"));
    EXPECT_FALSE(w.isHidden("?STRING2"));
    EXPECT_EQ(module.STATUS.str(), "2");
    type(w, "?GLO:NRO_D", "00000010");
    type(w, "?GLO:NRO_H", "00000020");
    EXPECT_TRUE(seams.procedures.empty());   // both exist: no lookup
    // The report is called from this click. The hook installed in SetUp() fills filter, order and
    // saved, which the checks below read.
    click(w, "?BUTTON4");
    w.finish();
    ASSERT_EQ(seams.procedures, (std::vector<std::string>{"RptCTZev"}));
    // With a range the status is compared by equality, and both typed bounds are inclusive. The
    // criteria test below expects >= '2' in the same place.
    EXPECT_EQ(filter, "(Upper(clip(ctz:COMPANIA)) = Upper(clip(glo:ciausr)) AND Upper(clip(ctz:BODEGA)) = "
                      "Upper(clip(glo:BODEGA)) AND Upper(clip(ctz:status)) = '2' And CTZ:NRO_CTZ >= '00000010' AND "
                      "CTZ:NRO_CTZ <= '00000020')");
    EXPECT_EQ(order, "ctz:COMPANIA,ctz:bODEGA,CTZ:NRO_CTZ");
    EXPECT_EQ(saved, "2");
    EXPECT_EQ(module.NRO_D.str(), "00000010");   // kept for the next use
}

TEST_P(WinRptCTZevTest, cancelledCriteriaBringBackTheRange)
{
    // Plays a user who leaves the criteria window without finishing. It adds no criteria row, so
    // QCL must still be empty afterwards.
    seams.onProcedure["winclaCTZ"] = [this] { session().GlobalResponse = ui::RequestCancelled; };
    WinRptCTZev w(session(), module);
    ASSERT_TRUE(w.open());
    click(w, "?LOC:CRITERIOS");
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "Proceso no Continuado ");
    EXPECT_EQ(seams.messages[0].caption, "Cancelado en Clasificacion");
    // The variable and the check box are tested separately, because the click has already ticked
    // the box and resetting one would not prove that the other followed.
    EXPECT_EQ(w.LOC.CRITERIOS, 0);
    EXPECT_FALSE(w.control<QCheckBox>("?LOC:CRITERIOS")->isChecked());
    EXPECT_FALSE(w.isHidden("?GLO:NRO_H"));
    EXPECT_EQ(module.STATUS.str(), "2");
    EXPECT_TRUE(session().GLO.QCL.empty());
    click(w, "?CLOSE");
    EXPECT_EQ(w.finish(), ui::RequestCancelled);
}

TEST_P(WinRptCTZevTest, criteriaReplaceTheRange)
{
    seams.onProcedure["winclaCTZ"] = [this] {
        // One criterion from P1 to P9 on CTZ.IDTERCERO. It should reach the report as
        // CTZ.IDTERCERO >= 'P1' AND CTZ.IDTERCERO <= 'P9', and its field should also become the
        // last term of the order.
        host::QCLRow row;
        row.CLASIFICA = "Proveedor";
        row.CAMPO = "CTZ.IDTERCERO";
        row.CNS = 1;
        row.DESDE = "P1";
        row.HASTA = "P9";
        session().GLO.QCL = {row};
        session().GlobalResponse = ui::RequestCompleted;
    };
    // A number no quotation has, used as a marker: if the hidden range leaked into the filter, the
    // last check of this test would find it.
    module.NRO_D = "00000099";
    module.NRO_H = "00000099";
    WinRptCTZev w(session(), module);
    ASSERT_TRUE(w.open());
    click(w, "?LOC:CRITERIOS");
    EXPECT_TRUE(w.isHidden("?GLO:NRO_D"));
    EXPECT_EQ(module.STATUS.str(), "All1");
    click(w, "?BUTTON4");
    w.finish();
    // The closing parenthesis is part of the searched text, so the criterion has to be the last
    // condition of the filter, directly after the status.
    EXPECT_NE(filter.find("Upper(clip(ctz:status)) >= '2' And CTZ.IDTERCERO >= 'P1' AND CTZ.IDTERCERO <= 'P9')"),
              std::string::npos)
        << filter;
    EXPECT_EQ(order, "ctz:COMPANIA,ctz:bODEGA,CTZ.IDTERCERO");
    EXPECT_EQ(saved, "All1");
    EXPECT_EQ(filter.find("00000099"), std::string::npos);
}

TEST_P(WinRptCTZevTest, desdeButtonSetsBothBoundsToTheChosenQuotation)
{
    seams.onProcedure["SlcCTZst"] = [this] {
        // Checked inside the hook because request and status matter at the moment the lookup
        // opens. Select is expected since SetUp() gave A_MOD a right.
        EXPECT_EQ(session().GlobalRequest, ui::Request::Select);
        EXPECT_EQ(module.STATUS.str(), "2");
        session().rec.CTZ.NRO_CTZ = "00000020";
        session().GlobalResponse = ui::RequestCompleted;
    };
    WinRptCTZev w(session(), module);
    ASSERT_TRUE(w.open());
    click(w, "?CALLLOOKUP:2");
    // One choice fills both fields, giving a range of a single quotation, 00000020 to 00000020.
    // The module's value is checked as well as the screen.
    EXPECT_EQ(w.control<QLineEdit>("?GLO:NRO_D")->text(), "00000020");
    EXPECT_EQ(w.control<QLineEdit>("?GLO:NRO_H")->text(), "00000020");
    EXPECT_EQ(module.NRO_H.str(), "00000020");
    click(w, "?CLOSE");
    w.finish();
}

TEST_P(WinRptCTZevTest, unknownTypedNumberOpensTheLookup)
{
    int calls = 0;
    seams.onProcedure["SlcCTZst"] = [&] {
        ++calls;
        // The lookup starts from the typed text exactly as entered: 77, not padded with zeros to
        // the width of the stored numbers.
        EXPECT_EQ(session().rec.CTZ.NRO_CTZ.str(), "77");
        // The first call cancels and the second chooses 00000010, so one hook covers both outcomes
        // for the same typed number.
        if (calls == 1) {
            session().GlobalResponse = ui::RequestCancelled;
            return;
        }
        session().rec.CTZ.NRO_CTZ = "00000010";
        session().GlobalResponse = ui::RequestCompleted;
    };
    WinRptCTZev w(session(), module);
    ASSERT_TRUE(w.open());
    type(w, "?GLO:NRO_D", "77");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(w.control<QLineEdit>("?GLO:NRO_D")->text(), "77");   // cancelled: the typed text stays
    // The same text again must still be looked up: a cancelled lookup does not make 77 an accepted
    // value.
    type(w, "?GLO:NRO_D", "77");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(w.control<QLineEdit>("?GLO:NRO_D")->text(), "00000010");
    click(w, "?CLOSE");
    w.finish();
}

TEST_P(WinRptCTZevTest, withoutRightsTheLookupOpensForViewOnly)
{
    // Cleared before the launcher is built, overriding the right given in SetUp(). The lookup must
    // then be requested with View instead of Select.
    session().ZUL.A_MOD = 0;
    seams.onProcedure["SlcCTZst"] = [this] {
        EXPECT_EQ(session().GlobalRequest, ui::Request::View);
        session().GlobalResponse = ui::RequestCancelled;
    };
    WinRptCTZev w(session(), module);
    ASSERT_TRUE(w.open());
    click(w, "?CALLLOOKUP:3");
    EXPECT_EQ(seams.procedures, (std::vector<std::string>{"SlcCTZst"}));
    click(w, "?CLOSE");
    w.finish();

    // Opened itself for view only, the launcher does not open the lookup.
    seams.procedures.clear();
    // The request is set before the constructor runs. The call list was emptied just above, so the
    // check below concerns this second launcher alone.
    session().GlobalRequest = ui::Request::View;
    WinRptCTZev view(session(), module);
    ASSERT_TRUE(view.open());
    type(view, "?GLO:NRO_D", "12345");
    EXPECT_TRUE(seams.procedures.empty());
    EXPECT_EQ(view.control<QLineEdit>("?GLO:NRO_D")->text(), "12345");
    click(view, "?CLOSE");
    view.finish();
}

TEST_P(WinRptCTZevTest, withoutItemsTheWindowDoesNotOpen)
{
    // The quotations stay in their table, so the refusal to open comes from the missing items
    // alone.
    ASSERT_TRUE(session().db().exec("DELETE FROM CTZI"));
    WinRptCTZev w(session(), module);
    EXPECT_FALSE(w.open());
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "NO HAY Items de Cotizacion DISPONIBLES");
    EXPECT_EQ(seams.messages[0].caption, "Revise");
    EXPECT_EQ(seams.messages[0].icon, ui::Icon::Question);
}

// TEST_P cases run only once they are instantiated with parameters, here through the macro shared
// by the database tests.
TRAVO_INSTANTIATE_DB_TESTS(WinRptCTZevTest);

} // namespace
