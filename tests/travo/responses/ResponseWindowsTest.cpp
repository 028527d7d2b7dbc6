// The response forms and the responses browse, opened offscreen and driven
// by their controls.

#include "ResponsesFixture.h"
#include "WindowInput.h"

#include "host/security/SecurityStore.h"
#include "platform/date/Date.h"
#include "platform/text/Picture.h"
#include "support/OpenSecurity.h"
#include "travo/frame/Module.h"
#include "travo/responses/BrwCTZrpt.h"
#include "travo/responses/CostActions.h"
#include "travo/responses/FrmCTZC.h"
#include "travo/responses/FrmCTZIrpt.h"
#include "travo/responses/FrmCTZrpt.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

using namespace responsestest;

namespace {

// Adds to the responses fixture a module wired to its seams and the catalogue rows the forms read.
// The forms take no row as an argument: a test fills the session's record buffers and sets
// GlobalRequest, then constructs, opens, drives and finishes a form, and compares the control
// texts, the recorded seam calls and the stored rows.
class ResponseWindowsTest : public ResponsesTest {
protected:
    void SetUp() override
    {
        ResponsesTest::SetUp();
        // A skip or a fatal failure returns only from the function it happens in, so the base
        // SetUp can come back without having finished its work. This check keeps the rest of the
        // set-up from running on a session that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Wired before a test builds a form: messages, lookups, calendar answers and procedure
        // calls are then recorded in, or answered from, the seams object that the tests inspect.
        module.setSeams(&seams);
        addCatalogues();
    }

    static QString shown(travo::Procedure &p, const char *name) { return p.text(name); }
    // Asks the form's own window and not QApplication. A Qt window remembers which child holds its
    // focus even while the window is not active, so this works in tests that never activate it.
    static bool hasFocus(travo::Procedure &p, const char *name)
    {
        return p.window().focusWidget() == p.control(name);
    }
    // Copies the stored quotation into the shared buffer, which is where a form finds the row it
    // has to work on.
    void loadQuote(const std::string &cns)
    {
        session().rec.CTZ = quote(cns);
    }
    // Fills the header buffer as well as the item's, because answering an item also changes the
    // status of its quotation.
    void loadItem(const std::string &cns, const std::string &no)
    {
        loadQuote(cns);
        session().rec.CTZI = item(cns, no);
    }
    // The argument is pasted into the SQL text as it stands, so pass only fixed table names. A
    // query that fails or gives no row returns -1, which no comparison with an expected count of 0
    // can mistake for an empty table.
    int64_t count(const std::string &what)
    {
        auto c = session().db().query("SELECT COUNT(*) FROM " + what);
        return c && c->next() ? c->integer(0) : -1;
    }

    // A fixture member, so it outlives every form a test body builds with it. GoogleTest makes a
    // new fixture for each test, so a security factory set in one test does not reach the next.
    travo::Module module{""};   // no INI file: nothing in the current folder
};

// ------------------------------------------------------------ FrmCTZrpt

TEST_P(ResponseWindowsTest, headerFormProposesTodaySavesItOnOkAndCancelStoresNothing)
{
    // The last argument is the response date. With 0 the quotation has none, and only then is
    // today's date proposed.
    addQuote("Q1", "00000001", "1", 0);
    const QString today = QString::fromStdString(text::format(double(date::today()), "@d6."));

    loadQuote("Q1");
    session().GlobalRequest = ui::Request::Change;
    {
        travo::FrmCTZrpt f(session(), module);
        ASSERT_TRUE(f.open());
        EXPECT_EQ(shown(f, "?CTZ:F_RESPUESTA"), today);
        EXPECT_EQ(shown(f, "?PRO:RAZONSOCIAL"), "Ferreteria El Tornillo S.A.");
        EXPECT_EQ(f.statusText(), "Cambiando Anexos");
        EXPECT_EQ(session().GLO.VARIABLEALFA.str(), "P");
        click(f, "?Cancel");
        EXPECT_EQ(f.finish(), ui::RequestCancelled);
    }
    EXPECT_EQ(quote("Q1").F_RESPUESTA, 0);
    // The proposed date must be gone from the shared buffer too, not just absent from the table:
    // code that reads the buffer after Cancel would otherwise take it for a stored answer.
    EXPECT_EQ(session().rec.CTZ.F_RESPUESTA, 0);
    EXPECT_EQ(session().GlobalResponse, ui::RequestCancelled);

    // The quotation is not loaded again here. The second form starts from the buffer the first one
    // left, so this half also depends on Cancel having put it back.
    session().GlobalRequest = ui::Request::Change;
    {
        travo::FrmCTZrpt f(session(), module);
        ASSERT_TRUE(f.open());
        type(f, "?CTZ:DIAS_DSCTO", "10");
        type(f, "?CTZ:PORC_DSCTO", "2.5");
        click(f, "?OK");
        EXPECT_EQ(f.finish(), ui::RequestCompleted);
    }
    host::CTZRecord q = quote("Q1");
    EXPECT_EQ(q.F_RESPUESTA, date::today());
    EXPECT_EQ(q.DIAS_DSCTO, 10);
    EXPECT_EQ(q.PORC_DSCTO, 2.5);
    EXPECT_EQ(q.STATUS.str(), "1");   // the form stores the header only

    // A stored response date is not replaced.
    ASSERT_TRUE(session().db().exec("UPDATE CTZ SET F_RESPUESTA = NULL, F_VALIDEZ = NULL"));
    // The date has to differ from today's: if the form replaced a stored date with its proposal,
    // the text compared below would change.
    addQuote("Q2", "00000002", "1", 80123);
    loadQuote("Q2");
    session().GlobalRequest = ui::Request::Change;
    travo::FrmCTZrpt f(session(), module);
    ASSERT_TRUE(f.open());
    EXPECT_EQ(shown(f, "?CTZ:F_RESPUESTA"), QString::fromStdString(text::format(80123.0, "@d6.")));
    f.finish();
}

// The response date is what lets the items and costs be answered: a header
// is not stored without it, and the form says why.
TEST_P(ResponseWindowsTest, aHeaderWithoutResponseDateIsNotStored)
{
    // Without a fourth argument the fixture gives the quotation the response date 80010, the value
    // expected in the table after the refusal.
    addQuote("Q1", "00000001", "1");
    loadQuote("Q1");
    session().GlobalRequest = ui::Request::Change;
    travo::FrmCTZrpt f(session(), module);
    ASSERT_TRUE(f.open());
    type(f, "?CTZ:F_RESPUESTA", "");
    // A valid rate typed beside the missing date. After the refused OK the stored rate must still
    // be 0, which shows the header is stored whole or not at all.
    type(f, "?CTZ:TASA_MORA", "2.5");
    click(f, "?OK");
    EXPECT_TRUE(f.isOpen());
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "Falta la fecha de respuesta: sin ella no se pueden responder los items ni los "
                                      "costos de la Cotización, y la respuesta no se guarda.");
    EXPECT_TRUE(hasFocus(f, "?CTZ:F_RESPUESTA"));
    const host::CTZRecord q = quote("Q1");
    EXPECT_EQ(q.F_RESPUESTA, 80010);
    EXPECT_EQ(q.TASA_MORA, 0);
    // Typed into the same open form. The rate 2.5 entered before the refusal is not typed again,
    // so finding it stored at the end shows that a refused OK keeps the user's other entries.
    type(f, "?CTZ:F_RESPUESTA", "02.12.2025");
    click(f, "?OK");
    EXPECT_EQ(f.finish(), ui::RequestCompleted);
    EXPECT_EQ(quote("Q1").TASA_MORA, 2.5);
}

TEST_P(ResponseWindowsTest, aCostLineWithNeitherImputationNorAmountIsNotStored)
{
    addQuote("Q1", "00000001", "1");
    loadQuote("Q1");
    session().GlobalRequest = ui::Request::Insert;
    travo::FrmCTZC f(session(), module);
    ASSERT_TRUE(f.open());
    // OK on an untouched new line: imputation and amount are both blank, the one combination
    // refused. The form stays open, so the same instance can be completed below.
    click(f, "?OK");
    EXPECT_TRUE(f.isOpen());
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text,
              "Una línea de costo lleva su imputación o su valor: esta no lleva ninguno y no se guarda.");
    EXPECT_EQ(count("CTZC"), 0);
    // An amount alone is a line.
    type(f, "?CTZC:COSTO", "150");
    click(f, "?OK");
    EXPECT_EQ(f.finish(), ui::RequestCompleted);
    EXPECT_EQ(count("CTZC"), 1);
}

TEST_P(ResponseWindowsTest, headerFormRefusesInsertAndDeleteRequests)
{
    addQuote("Q1", "00000001", "1");
    for (uint8_t request : {ui::Request::Insert, ui::Request::Delete}) {
        SCOPED_TRACE(int(request));
        // Drops what the first request recorded, so that the single message expected below belongs
        // to this round.
        seams.clearRecord();
        loadQuote("Q1");
        session().GlobalRequest = request;
        travo::FrmCTZrpt f(session(), module);
        EXPECT_FALSE(f.open());
        // The form never opened, yet finish still has to answer Cancelled, because a caller reads
        // the outcome the same way in both cases.
        EXPECT_EQ(f.finish(), ui::RequestCancelled);
        ASSERT_EQ(seams.messages.size(), 1u);
        EXPECT_NE(seams.messages[0].text.find(request == ui::Request::Insert ? "adicionar" : "borrar"),
                  std::string::npos);
        EXPECT_EQ(count("CTZ"), 1);
        EXPECT_EQ(quote("Q1").F_RESPUESTA, 80010);
    }
}

// A user who may only view the form, called from a browse with a change
// request: OK stores nothing and says so with the security library's
// message; Cancel then leaves the row as it was.
TEST_P(ResponseWindowsTest, headerFormRefusesAChangeWithoutTheChangeRight)
{
    addQuote("Q1", "00000001", "1");
    module.setSecurityFactory(testsupport::openSecurityFactory());
    host::SecurityGlobals &z = session().ZUL;
    // No right to add, change or delete, only to view. The form nevertheless opens on a change
    // request and accepts typing; the refusal comes at OK.
    z.A_ADI = 0;
    z.A_MOD = 0;
    z.A_BOR = 0;
    z.A_VERONLY = 1;
    loadQuote("Q1");
    session().GlobalRequest = ui::Request::Change;
    {
        travo::FrmCTZrpt f(session(), module);
        ASSERT_TRUE(f.open());
        type(f, "?CTZ:DIAS_DSCTO", "10");
        // Cleared after typing and just before OK, so that the one message counted is the answer
        // to the click.
        seams.clearRecord();
        click(f, "?OK");
        ASSERT_EQ(seams.messages.size(), 1u);
        EXPECT_EQ(seams.messages[0].text, "No tiene derechos para ejecutar este procedimiento");
        EXPECT_EQ(seams.messages[0].caption, "travo:FrmCTZrpt");
        EXPECT_EQ(seams.messages[0].icon, ui::Icon::Exclamation);
        click(f, "?Cancel");
        EXPECT_EQ(f.finish(), ui::RequestCancelled);
    }
    host::CTZRecord q = quote("Q1");
    EXPECT_EQ(q.F_RESPUESTA, 80010);
    EXPECT_EQ(q.DIAS_DSCTO, 0);

    // With the change right the same OK stores.
    z.A_MOD = 1;
    // A_VERONLY is still 1 at this point: the change right alone is enough for OK to store. The
    // buffer is loaded afresh so that this form starts from the stored row and not from what the
    // refused one left.
    loadQuote("Q1");
    session().GlobalRequest = ui::Request::Change;
    travo::FrmCTZrpt f(session(), module);
    ASSERT_TRUE(f.open());
    type(f, "?CTZ:DIAS_DSCTO", "10");
    click(f, "?OK");
    EXPECT_EQ(f.finish(), ui::RequestCompleted);
    EXPECT_EQ(quote("Q1").DIAS_DSCTO, 10);
}

TEST_P(ResponseWindowsTest, calendarButtonsTakeWhatThePickerReturns)
{
    addQuote("Q1", "00000001", "1");
    loadQuote("Q1");
    // The answers are handed out in the order of the clicks: ?Button10 takes 80200 for the
    // validity date and ?Button11 takes 80300 for the closing date. The queue is then empty for
    // ?Button9, so the response date keeps 80010.
    seams.calendarAnswers = {80200, 80300};
    session().GlobalRequest = ui::Request::Change;
    travo::FrmCTZrpt f(session(), module);
    ASSERT_TRUE(f.open());
    click(f, "?Button10");
    click(f, "?Button11");
    click(f, "?Button9");   // no answer queued: the picker returns the date it was given
    EXPECT_EQ(shown(f, "?CTZ:F_VALIDEZ"), QString::fromStdString(text::format(80200.0, "@d6.")));
    EXPECT_EQ(shown(f, "?CTZ:F_CIERRE"), QString::fromStdString(text::format(80300.0, "@d6.")));
    EXPECT_EQ(shown(f, "?CTZ:F_RESPUESTA"), QString::fromStdString(text::format(80010.0, "@d6.")));
    click(f, "?OK");
    EXPECT_EQ(f.finish(), ui::RequestCompleted);
    EXPECT_EQ(quote("Q1").F_VALIDEZ, 80200);
    EXPECT_EQ(quote("Q1").F_CIERRE, 80300);
}

TEST_P(ResponseWindowsTest, aDateThatDoesNotExistIsRefusedAndNothingIsStored)
{
    addQuote("Q1", "00000001", "1");
    loadQuote("Q1");
    session().GlobalRequest = ui::Request::Change;
    travo::FrmCTZrpt f(session(), module);
    ASSERT_TRUE(f.open());
    // A valid entry made before the bad date. It must not reach the table either, which the check
    // of the stored rate at the end covers.
    type(f, "?CTZ:TASA_MORA", "1.5");
    type(f, "?CTZ:F_VALIDEZ", "31.02.2026");
    // The message is already there before any click on OK: the date is checked when the field is
    // left. OK checks it again, which makes the second message expected below.
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "La fecha \"31.02.2026\" no es válida; escríbala como dd.mm.aaaa.");
    EXPECT_TRUE(hasFocus(f, "?CTZ:F_VALIDEZ"));
    click(f, "?OK");
    EXPECT_TRUE(f.isOpen());
    EXPECT_EQ(seams.messages.size(), 2u);
    click(f, "?Cancel");
    f.finish();
    const host::CTZRecord q = quote("Q1");
    EXPECT_EQ(q.F_VALIDEZ, 0);
    EXPECT_EQ(q.TASA_MORA, 0);
}

TEST_P(ResponseWindowsTest, codeFieldsOfferTheirLookupAndKeepTheFocusWhenLeft)
{
    addQuote("Q1", "00000001", "1");
    loadQuote("Q1");
    session().GlobalRequest = ui::Request::Change;
    travo::FrmCTZrpt f(session(), module);
    ASSERT_TRUE(f.open());
    // XX is not in the catalogue, so leaving the field opens its lookup. No handler is registered
    // for BRWVIA, so it ends without a choice and the focus goes back to the field.
    type(f, "?CTZ:VIA", "XX");
    ASSERT_EQ(seams.lookups.size(), 1u);
    EXPECT_EQ(seams.lookups[0], "BRWVIA");
    EXPECT_TRUE(hasFocus(f, "?CTZ:VIA"));
    // Plays the user's choice: the lookup must be called with a Select request, leaves the chosen
    // code in the FPF buffer and reports Completed. The form then takes the code from that buffer,
    // so NADA becomes CR30.
    seams.onLookup["SLCFPF"] = [this] {
        EXPECT_EQ(session().GlobalRequest, ui::Request::Select);
        session().rec.FPF.FORMAPAGO = "CR30";
        return ui::LookupResult::Completed;
    };
    // The unknown code has to be removed before OK can complete. A blank one is accepted here
    // without a lookup.
    type(f, "?CTZ:VIA", "");
    type(f, "?CTZ:FORMAPAGO", "NADA");
    EXPECT_EQ(shown(f, "?CTZ:FORMAPAGO"), "CR30");
    click(f, "?OK");
    EXPECT_EQ(f.finish(), ui::RequestCompleted);
    EXPECT_EQ(quote("Q1").FORMAPAGO.str(), "CR30");
}

// Beside each code the form shows what it names, read again when the code changes.
TEST_P(ResponseWindowsTest, headerFormNamesTheViaBuyerAndPaymentFormOfTheirCodes)
{
    host::Records &r = session().rec;
    // Each buffer is cleared before it is filled, so that no value left over from an earlier row
    // is inserted with the new one.
    r.VIA.clear();
    r.VIA.VIA = "TER";
    r.VIA.DESCRIPCION = "Terrestre";
    ASSERT_TRUE(session().Access.VIA.insert());
    r.FUN.clear();
    r.FUN.IDFUNCIONARIO = "AM";
    r.FUN.NOMBRE = "Ana Mora";
    r.FUN.CATEGORIA = "Comprador";
    ASSERT_TRUE(session().Access.FUN.insert());
    r.FPF.clear();
    r.FPF.FORMAPAGO = "CR30";
    r.FPF.DESCRIPCION = "Credito 30 dias";
    r.FPF.TIPO = "P";
    ASSERT_TRUE(session().Access.FPF.insert());
    addQuote("Q1", "00000001", "1");
    loadQuote("Q1");
    session().rec.CTZ.FORMAPAGO = "CR30";   // as stored before the form opens
    // Writes the payment code to the table before opening, so the form has a stored code to name
    // at once. The quotation has no VIA code, which is why that description starts blank.
    ASSERT_TRUE(session().Access.CTZ.update());
    session().GlobalRequest = ui::Request::Change;
    travo::FrmCTZrpt f(session(), module);
    ASSERT_TRUE(f.open());
    EXPECT_EQ(shown(f, "?FPF:DESCRIPCION"), "Credito 30 dias") << "the stored code named at opening";
    EXPECT_EQ(shown(f, "?VIA:DESCRIPCION"), "");
    type(f, "?CTZ:VIA", "TER");
    type(f, "?CTZ:COMPRADOR", "AM");
    EXPECT_EQ(shown(f, "?VIA:DESCRIPCION"), "Terrestre");
    EXPECT_EQ(shown(f, "?FUN:NOMBRE"), "Ana Mora");
    // A code not in its catalogue, the lookup left without a choice: no name.
    seams.onLookup["BRWVIA"] = [] { return ui::LookupResult::Cancelled; };
    type(f, "?CTZ:VIA", "XX");
    EXPECT_EQ(shown(f, "?VIA:DESCRIPCION"), "");
    type(f, "?CTZ:FORMAPAGO", "");
    EXPECT_EQ(shown(f, "?FPF:DESCRIPCION"), "");
    f.finish();
}

TEST_P(ResponseWindowsTest, costListButtonsFollowTheRights)
{
    addQuote("Q1", "00000001", "1");
    addCost("Q1", "0001", "FLETE", 100);
    module.setSecurityFactory(testsupport::openSecurityFactory());
    // The first four numbers are the rights given to the user; the three flags are what the cost
    // list must then show: the Insert button, the popup menu and the insert action behind the
    // button.
    struct Case {
        const char *name;
        uint8_t add, change, remove, view;
        bool insertShown, popup, insertBound;
    };
    // The cases are not graded. Without the add right alone the button disappears and its action
    // is unbound. With no rights at all the button stays and is bound, but it opens the cost form
    // to view only, and the popup is gone.
    for (const Case &c : {Case{"allRights", 1, 1, 1, 0, true, true, true},
                          Case{"noAdd", 0, 1, 1, 0, false, false, false},
                          Case{"none", 0, 0, 0, 0, true, false, true}}) {
        SCOPED_TRACE(c.name);
        seams.clearRecord();
        host::SecurityGlobals &z = session().ZUL;
        z.A_ADI = c.add;
        z.A_MOD = c.change;
        z.A_BOR = c.remove;
        z.A_VERONLY = c.view;
        loadQuote("Q1");
        session().GlobalRequest = ui::Request::Change;
        travo::FrmCTZrpt f(session(), module);
        ASSERT_TRUE(f.open());
        EXPECT_EQ(!f.isHidden("?Insert"), c.insertShown);
        EXPECT_EQ(f.costActions()->hasPopup(), c.popup);
        EXPECT_EQ(f.costActions()->actionBound(ui::Request::Insert), c.insertBound);
        uint8_t asked = 0;
        // Records the request the cost form would have been called with. The handler refers to
        // this round's variable, so it is assigned anew in every round; 0 means the form was not
        // called.
        seams.onProcedure["FrmCTZC"] = [&] { asked = session().GlobalRequest; };
        if (c.insertShown)
            click(f, "?Insert");
        // Traced through the cases: allRights gives Insert, none gives View because the action is
        // bound but add is 0, and noAdd gives 0 because there is no button to click.
        EXPECT_EQ(asked, c.insertBound ? (c.add ? ui::Request::Insert : ui::Request::View) : 0);
        f.finish();
    }
}

TEST_P(ResponseWindowsTest, aViewRequestNeverRunsALookupNorTheCostForm)
{
    addQuote("Q1", "00000001", "1");
    // The imputation NADA is not in the catalogue. On a form open for change such a code leads to
    // a lookup, so it is the value most likely to start one here by mistake.
    addCost("Q1", "0001", "NADA", 100);
    loadQuote("Q1");
    session().GlobalRequest = ui::Request::View;
    {
        travo::FrmCTZrpt f(session(), module);
        ASSERT_TRUE(f.open());
        EXPECT_EQ(f.statusText(), "View Record");
        // Clicks the buttons that would run a lookup or call the cost form, then OK. None may have
        // an effect on a view request, which the empty recorders and the unchanged date show at
        // the end.
        click(f, "?CallLookup:2");
        click(f, "?CallLookup");
        click(f, "?Insert");
        click(f, "?Change");
        click(f, "?OK");
        f.finish();
    }
    // Only the key is filled in. The cost form fetches the rest of the line itself.
    session().rec.CTZC = host::CTZCRecord();
    session().rec.CTZC.CNSCTZ = "Q1";
    session().rec.CTZC.ITEM_CTZC = "0001";
    session().GlobalRequest = ui::Request::View;
    {
        travo::FrmCTZC f(session(), module);
        ASSERT_TRUE(f.open());
        click(f, "?CallLookup");
        click(f, "?OK");
        f.finish();
    }
    EXPECT_TRUE(seams.lookups.empty());
    EXPECT_TRUE(seams.procedures.empty());
    EXPECT_EQ(quote("Q1").F_RESPUESTA, 80010);
}

// ------------------------------------------------------------ FrmCTZIrpt

TEST_P(ResponseWindowsTest, aValueThatDoesNotFitIsRefusedAndTheRowStaysAsItWas)
{
    addQuote("Q1", "00000001", "1");
    // The offered quantity 8 is the value that must survive. The price 12.5 checked at the end
    // comes from the fixture's default item.
    addItem("Q1", "0001", "2", 8);
    loadItem("Q1", "0001");
    session().GlobalRequest = ui::Request::Change;
    travo::FrmCTZIrpt f(session(), module);
    ASSERT_TRUE(f.open());
    EXPECT_EQ(shown(f, "?UNI:DESCRIPCION"), "Unidad");
    type(f, "?CTZI:Q_OFRECIDA", "abc");
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "El valor \"abc\" no es un número.");
    EXPECT_EQ(seams.messages[0].caption, "Respuesta de Items de Cotizacion");
    EXPECT_TRUE(hasFocus(f, "?CTZI:Q_OFRECIDA"));
    // The first field is corrected, so the later refusal of OK is due to the price alone. The
    // valid 12 must not be stored by itself.
    type(f, "?CTZI:Q_OFRECIDA", "12");
    type(f, "?CTZI:PCIO_UNT_OFR", "99999999999999");
    EXPECT_EQ(seams.messages.size(), 2u);
    EXPECT_TRUE(hasFocus(f, "?CTZI:PCIO_UNT_OFR"));
    click(f, "?OK");
    EXPECT_TRUE(f.isOpen());
    click(f, "?Cancel");
    EXPECT_EQ(f.finish(), ui::RequestCancelled);
    const host::CTZIRecord i = item("Q1", "0001");
    EXPECT_EQ(i.Q_OFRECIDA, 8);
    EXPECT_EQ(i.PCIO_UNT_OFR, 12.5);
    EXPECT_EQ(session().rec.CTZI.Q_OFRECIDA, 8);   // the buffer is back as it was
}

TEST_P(ResponseWindowsTest, valuesTheirPicturesCannotHoldAreRefusedAtTheField)
{
    addQuote("Q1", "00000001", "1");
    addItem("Q1", "0001", "2", 8);
    loadItem("Q1", "0001");
    session().GlobalRequest = ui::Request::Change;
    travo::FrmCTZIrpt f(session(), module);
    ASSERT_TRUE(f.open());
    // One row for each refusal: the field, the text typed and the exact message. Negative numbers
    // fall below the minimum of 0, and decimals do not fit whole-number fields. In the last row
    // the point separates decimals, so 5.000 has three of them and is refused instead of being
    // read as five thousand.
    const struct {
        const char *field, *typed, *message;
    } cases[] = {
        {"?CTZI:Q_OFRECIDA", "-1", "El número -1 no cabe en este campo (mínimo 0)."},
        {"?CTZI:PCIO_UNT_OFR", "-3", "El número -3 no cabe en este campo (mínimo 0)."},
        {"?CTZI:DIAS_ENTR", "1.5", "El valor \"1.5\" tiene decimales y este campo lleva números enteros."},
        {"?CTZI:DIAS_ENTR", "-2", "El número -2 no cabe en este campo (mínimo 0)."},
        {"?CTZI:N_BULTOS", "-2", "El número -2 no cabe en este campo (mínimo 0)."},
        {"?CTZI:KG_BRUTOS", "40.5", "El valor \"40.5\" tiene decimales y este campo lleva números enteros."},
        {"?CTZI:KG_NETOS", "-36", "El número -36 no cabe en este campo (mínimo 0)."},
        {"?CTZI:Q_OFRECIDA", "5.000", "El valor \"5.000\" tiene 3 decimales y este campo lleva 2 (el punto separa "
                                      "los decimales, la coma los miles)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        // The OK clicked at the end of the previous round may have added messages of its own. Only
        // the one caused by leaving this field is to be counted.
        seams.messages.clear();
        type(f, c.field, c.typed);
        ASSERT_EQ(seams.messages.size(), 1u);
        EXPECT_EQ(seams.messages[0].text, c.message);
        EXPECT_TRUE(hasFocus(f, c.field));
        click(f, "?OK");
        EXPECT_TRUE(f.isOpen());
        // A valid value replaces the refused one, so that the next round has only its own field
        // wrong. These values are discarded by the Cancel after the loop, hence the stored 8, 15
        // and 40.
        type(f, c.field, "1");
    }
    click(f, "?Cancel");
    EXPECT_EQ(f.finish(), ui::RequestCancelled);
    const host::CTZIRecord i = item("Q1", "0001");
    EXPECT_EQ(i.Q_OFRECIDA, 8);
    EXPECT_EQ(i.DIAS_ENTR, 15);
    EXPECT_EQ(i.KG_BRUTOS, 40);
}

TEST_P(ResponseWindowsTest, itemFormChecksUnitAndCurrencyAndStoresTheOffer)
{
    addQuote("Q1", "00000001", "1");
    addItem("Q1", "0001", "1", 0);
    loadItem("Q1", "0001");
    session().GlobalRequest = ui::Request::Change;
    travo::FrmCTZIrpt f(session(), module);
    ASSERT_TRUE(f.open());
    type(f, "?CTZI:UND_OFR", "");
    EXPECT_TRUE(seams.lookups.empty());   // blank and not required: no lookup
    seams.onLookup["BRWUNI"] = [this] {
        session().rec.UNI.UNIDAD = "UND";
        return ui::LookupResult::Completed;
    };
    // KG is not in the catalogue, so the lookup runs and its choice UND replaces what was typed.
    // COP below is a known currency, so the count of lookups stays at 1.
    type(f, "?CTZI:UND_OFR", "KG");
    EXPECT_EQ(shown(f, "?CTZI:UND_OFR"), "UND");
    type(f, "?CTZI:MONEDA_OFR", "COP");
    EXPECT_EQ(seams.lookups.size(), 1u);
    // The comma groups thousands and the point starts the decimals: 1,200.50 is stored as 1200.5.
    type(f, "?CTZI:Q_OFRECIDA", "1,200.50");
    type(f, "?CTZI:PCIO_UNT_OFR", "3400");
    type(f, "?CTZI:DIAS_ENTR", "12");
    click(f, "?OK");
    EXPECT_EQ(f.finish(), ui::RequestCompleted);
    const host::CTZIRecord i = item("Q1", "0001");
    EXPECT_EQ(i.Q_OFRECIDA, 1200.5);
    EXPECT_EQ(i.UND_OFR.str(), "UND");
    EXPECT_EQ(i.MONEDA_OFR.str(), "COP");
    EXPECT_EQ(i.DIAS_ENTR, 12);
    // The offer is stored with the flag and status it triggers.
    EXPECT_EQ(i.ADJUDICADO.str(), "2");
    // Storing the item's offer also moves the header's status from 1 to 2.
    EXPECT_EQ(quote("Q1").STATUS.str(), "2");
}

TEST_P(ResponseWindowsTest, anOfferWhoseFlagIsRefusedIsNotStoredEitherAndTheFormStaysOpen)
{
    addQuote("Q1", "00000001", "1");
    addItem("Q1", "0001", "1", 0);
    // Makes the database refuse the change of the flag that goes with an offer. Offer, flag and
    // header status must succeed or fail together, so the quantity 5 and the price 30 may not
    // remain stored without the flag.
    refuseFlagChanges();
    loadItem("Q1", "0001");
    session().GlobalRequest = ui::Request::Change;
    travo::FrmCTZIrpt f(session(), module);
    ASSERT_TRUE(f.open());
    type(f, "?CTZI:Q_OFRECIDA", "5");
    type(f, "?CTZI:PCIO_UNT_OFR", "30");
    click(f, "?OK");
    EXPECT_TRUE(f.isOpen());
    ASSERT_EQ(seams.messages.size(), 1u);
    // The database's own reason must be part of what the user reads, so only that part of the
    // message is looked for.
    EXPECT_NE(seams.messages[0].text.find("adjudicado rechazado"), std::string::npos) << seams.messages[0].text;
    // What was typed stays in the form; nothing of it is stored.
    EXPECT_EQ(shown(f, "?CTZI:Q_OFRECIDA").trimmed(), "5.00");
    const host::CTZIRecord i = item("Q1", "0001");
    EXPECT_EQ(i.Q_OFRECIDA, 0);
    EXPECT_EQ(i.PCIO_UNT_OFR, 12.5);
    EXPECT_EQ(i.ADJUDICADO.str(), "1");
    EXPECT_EQ(quote("Q1").STATUS.str(), "1");
    click(f, "?Cancel");
    EXPECT_EQ(f.finish(), ui::RequestCancelled);
}

// By keys: Tab goes from field to field past the "..." buttons; F4 and
// Alt+Down open a field's lookup and the focus comes back to the field;
// Enter in a field stores the row.
TEST_P(ResponseWindowsTest, itemFormTabGoesFieldToFieldAndF4OpensTheLookup)
{
    addQuote("Q1", "00000001", "1");
    addItem("Q1", "0001", "1", 0);
    loadItem("Q1", "0001");
    session().GlobalRequest = ui::Request::Change;
    travo::FrmCTZIrpt f(session(), module);
    ASSERT_TRUE(f.open());
    f.window().activateWindow();
    // Key presses are sent below to the application's focus widget, and Qt has one only while a
    // window is active. Without this wait the first Tab could be sent to a null widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window()));
    EXPECT_EQ(shown(f, "?LOC:UND_OFR:DESCRIPCION"), "Caja");
    EXPECT_EQ(shown(f, "?MND:DESCRIPCION"), QString::fromUtf8("Dólar"));

    // The expected order of the fields. The lookup buttons stand between some of them on the form
    // but are missing here, because Tab must pass over them.
    const char *chain[] = {"?CTZI:Q_OFRECIDA", "?CTZI:UND_OFR",  "?CTZI:PCIO_UNT_OFR", "?CTZI:MONEDA_OFR",
                           "?CTZI:DIAS_ENTR",  "?CTZI:N_BULTOS", "?CTZI:KG_BRUTOS",    "?CTZI:KG_NETOS"};
    f.control(chain[0])->setFocus();
    // Eight fields take seven Tab presses. Each key goes to the widget that really has the focus,
    // so one wrong stop also shifts the later ones; read the first failure.
    for (std::size_t i = 1; i < std::size(chain); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(hasFocus(f, chain[i])) << "after " << chain[i - 1] << " comes " << chain[i] << ", not "
                                           << QApplication::focusWidget()->objectName().toStdString();
    }

    seams.onLookup["BRWUNI"] = [this] {
        session().rec.UNI.UNIDAD = "UND";
        return ui::LookupResult::Completed;
    };
    seams.onLookup["BRWMND"] = [this] {
        session().rec.MND.MONEDA = "COP";
        return ui::LookupResult::Completed;
    };
    f.control("?CTZI:UND_OFR")->setFocus();
    // The unit already holds a valid code, shown as Caja above. F4 opens the lookup all the same,
    // unlike leaving the field, which does so for a code it cannot accept.
    QTest::keyClick(f.control("?CTZI:UND_OFR"), Qt::Key_F4);
    ASSERT_EQ(seams.lookups.size(), 1u);
    EXPECT_EQ(seams.lookups[0], "BRWUNI");
    EXPECT_EQ(shown(f, "?CTZI:UND_OFR"), "UND");
    EXPECT_EQ(shown(f, "?LOC:UND_OFR:DESCRIPCION"), "Unidad");
    EXPECT_TRUE(hasFocus(f, "?CTZI:UND_OFR"));
    f.control("?CTZI:MONEDA_OFR")->setFocus();
    QTest::keyClick(f.control("?CTZI:MONEDA_OFR"), Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(seams.lookups.size(), 2u);
    EXPECT_EQ(seams.lookups[1], "BRWMND");
    EXPECT_EQ(shown(f, "?MND:DESCRIPCION"), "Peso colombiano");
    EXPECT_TRUE(hasFocus(f, "?CTZI:MONEDA_OFR"));

    auto *qty = f.control<QLineEdit>("?CTZI:Q_OFRECIDA");
    qty->setFocus();
    // Selected first so that the 7 replaces the quantity shown instead of being added to its
    // digits.
    qty->selectAll();
    QTest::keyClicks(qty, "7");
    QTest::keyClick(qty, Qt::Key_Return);
    EXPECT_EQ(f.finish(), ui::RequestCompleted);
    EXPECT_EQ(seams.lookups.size(), 2u) << "Enter stores; it opens no lookup";
    const host::CTZIRecord i = item("Q1", "0001");
    EXPECT_EQ(i.Q_OFRECIDA, 7);
    EXPECT_EQ(i.UND_OFR.str(), "UND");
    EXPECT_EQ(i.MONEDA_OFR.str(), "COP");
}

// A connection lost before the answer is stored: the window tells the loss
// once, and nothing of the answer is stored.
TEST_P(ResponseWindowsTest, aConnectionLostBeforeOkIsToldOnceAndStoresNothing)
{
    if (!isPostgres())
        GTEST_SKIP() << "a lost connection is PostgreSQL's";
    addQuote("Q1", "00000001", "1");
    addItem("Q1", "0001", "1", 0);
    loadItem("Q1", "0001");
    // The server process behind the session's own connection, the one the form stores through. It
    // has to be asked for over that connection, before it is ended from another one.
    auto pid = session().db().query("SELECT pg_backend_pid()");
    ASSERT_TRUE(pid && pid->next());
    const int64_t backend = pid->integer(0);
    // Releases the query's result before the form starts to work on the same connection.
    pid.reset();
    session().GlobalRequest = ui::Request::Change;
    travo::FrmCTZIrpt f(session(), module);
    ASSERT_TRUE(f.open());
    type(f, "?CTZI:Q_OFRECIDA", "5");
    // Blank codes: OK reads no catalogue before it stores.
    type(f, "?CTZI:UND_OFR", "");
    type(f, "?CTZI:MONEDA_OFR", "");
    // A second connection, because it must outlive the first: it ends the session's server process
    // and later reads the table, which the session can no longer do.
    std::unique_ptr<db::Connection> other = connect();
    ASSERT_TRUE(other->exec("SELECT pg_terminate_backend(?)", {backend})) << other->error().message;
    click(f, "?OK");
    ASSERT_EQ(seams.messages.size(), 1u);
    // Finding the text at position 0 means the message starts with it; what follows may vary.
    EXPECT_EQ(seams.messages[0].text.rfind("Se perdió la conexión con la base de datos", 0), 0u)
        << seams.messages[0].text;
    // After the loss the window may have closed by itself or stayed open, and both are accepted.
    // What counts is the single message and the untouched row.
    if (f.isOpen())
        click(f, "?Cancel");
    f.finish();
    auto c = other->query("SELECT Q_OFRECIDA, ADJUDICADO FROM CTZI WHERE CNSCTZ = 'Q1'");
    ASSERT_TRUE(c && c->next());
    EXPECT_EQ(c->real(0), 0);
    EXPECT_EQ(c->text(1), "1");
}

TEST_P(ResponseWindowsTest, theSecondUserSavingTheSameItemIsRefused)
{
    addQuote("Q1", "00000001", "1");
    addItem("Q1", "0001", "1", 0);
    loadItem("Q1", "0001");
    session().GlobalRequest = ui::Request::Change;
    travo::FrmCTZIrpt f(session(), module);
    ASSERT_TRUE(f.open());
    // Another buyer answers the same item and saves first.
    std::unique_ptr<db::Connection> other = connect();
    // Written after the form has read its row, so the form holds an outdated copy. Saving it would
    // silently replace the other buyer's 7 with 9; the form has to notice the change and refuse.
    ASSERT_TRUE(other->exec("UPDATE CTZI SET Q_OFRECIDA = 7 WHERE CNSCTZ = 'Q1'"));
    type(f, "?CTZI:Q_OFRECIDA", "9");
    click(f, "?OK");
    EXPECT_TRUE(f.isOpen());
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_NE(seams.messages[0].text.find("Otro usuario modificó este registro"), std::string::npos);
    click(f, "?Cancel");
    f.finish();
    EXPECT_EQ(item("Q1", "0001").Q_OFRECIDA, 7);
}

TEST_P(ResponseWindowsTest, fieldRightsKeptInTheHostTablesTakeEffectOnTheNextOpening)
{
    addQuote("Q1", "00000001", "1");
    addItem("Q1", "0001", "1", 0);
    // Rights are kept by application, procedure and group. These two must match the names given to
    // the store below, or the next opening would not find what was saved.
    session().ZUL.APLICACION = "COMPRAS";
    session().ZUL.GRUPO = "CMP";
    // Reloads the item and sets the request for every opening, then leaves the form with the
    // caller so that its controls can be inspected.
    auto openForm = [&](std::unique_ptr<travo::FrmCTZIrpt> &f) {
        loadItem("Q1", "0001");
        session().GlobalRequest = ui::Request::Change;
        // The new form is built before the assignment destroys the previous one, so the test
        // finishes the old form before it calls this again.
        f = std::make_unique<travo::FrmCTZIrpt>(session(), module);
        return f->open();
    };
    std::unique_ptr<travo::FrmCTZIrpt> f;
    ASSERT_TRUE(openForm(f));
    EXPECT_FALSE(f->isHidden("?CTZI:Q_OFRECIDA"));
    ASSERT_EQ(f->fieldsQueue().size(), 8u);   // what Alt+F12 hands to ZUL045
    EXPECT_EQ(f->fieldsQueue()[1].NOMBRECAMPO.str(), "?CTZI:UND_OFR");
    EXPECT_EQ(f->fieldsQueue()[1].ARCHIVO.str(), "CTZI");

    // What ZUL045 stores for the buyers' group.
    host::SecurityStore store(session());
    // The rights are made up from the queues of the open form, so they are loaded before it is
    // finished.
    host::ProcedureSecurity rights =
        store.load("COMPRAS", "travo:FrmCTZIrpt", "CMP", f->controlsQueue(), f->fieldsQueue());
    f->finish();
    ASSERT_EQ(rights.tables.size(), 1u);
    // The rights of the fields are kept under their table; both switches are set so that the
    // table's rights apply and are those of the group.
    rights.tables[0].apply = true;
    rights.tables[0].useGroup = true;
    // Returns a reference, so the assignments below change the rights that are saved. A name that
    // is not found throws and fails the test instead of leaving a setting out unnoticed.
    auto field = [&](const char *name) -> host::FieldRight & {
        for (host::FieldRight &r : rights.fields)
            if (r.field == name)
                return r;
        throw std::runtime_error(name);
    };
    field("?CTZI:Q_OFRECIDA").hide = true;
    field("?CTZI:Q_OFRECIDA").disable = true;
    field("?CTZI:Q_OFRECIDA").required = true;
    field("?CTZI:UND_OFR").required = true;
    // Disabled and required together: the disable wins and the field is no longer required, since
    // the user could not fill it in. The next pair differs: a field disabled only on change stays
    // marked as required.
    field("?CTZI:PCIO_UNT_OFR").disable = true;
    field("?CTZI:PCIO_UNT_OFR").required = true;
    field("?CTZI:DIAS_ENTR").disableOnChange = true;
    field("?CTZI:DIAS_ENTR").required = true;
    field("?CTZI:KG_NETOS").prompt = "Peso Neto :";
    std::string error;
    ASSERT_TRUE(store.save(rights, &error)) << error;

    ASSERT_TRUE(openForm(f));
    EXPECT_TRUE(f->isHidden("?CTZI:Q_OFRECIDA"));
    EXPECT_TRUE(f->isDisabled("?CTZI:PCIO_UNT_OFR"));
    EXPECT_FALSE(f->isRequired("?CTZI:PCIO_UNT_OFR"));
    EXPECT_TRUE(f->isDisabled("?CTZI:DIAS_ENTR"));   // the change-only disable, as well as required
    EXPECT_TRUE(f->isRequired("?CTZI:DIAS_ENTR"));
    EXPECT_TRUE(f->isRequired("?CTZI:UND_OFR"));
    EXPECT_EQ(f->text("?CTZI:KG_NETOS:PROMPT"), "Peso Neto :");
    // The required unit, though blank, is looked up, and again on OK.
    type(*f, "?CTZI:UND_OFR", "");
    // In the form without stored rights a blank unit runs no lookup. Being required changes that:
    // one lookup on leaving the field and a second on OK, which therefore does not close the form.
    ASSERT_EQ(seams.lookups.size(), 1u);
    EXPECT_EQ(seams.lookups[0], "BRWUNI");
    click(*f, "?OK");
    EXPECT_TRUE(f->isOpen());
    EXPECT_EQ(seams.lookups.size(), 2u);
    f->finish();

    // The close switch: the form does not open.
    rights.tables[0].close = true;
    // The same rights are saved again with only the close switch added, so the refusal to open
    // comes from that switch.
    ASSERT_TRUE(store.save(rights, &error)) << error;
    EXPECT_FALSE(openForm(f));
    f->finish();
    EXPECT_EQ(session().GlobalResponse, ui::RequestCancelled);
}

// An administrator hides a field through Alt+F12 and the rights editor;
// the next opening of the form has it hidden.
TEST_P(ResponseWindowsTest, aFieldHiddenThroughTheSecurityDefinitionIsHiddenOnTheNextOpening)
{
    addQuote("Q1", "00000001", "1");
    session().ZUL.APLICACION = "COMPRAS";
    session().ZUL.GRUPO = "CMP";
    loadQuote("Q1");
    session().GlobalRequest = ui::Request::Insert;
    {
        travo::FrmCTZC f(session(), module);
        ASSERT_TRUE(f.open());
        EXPECT_FALSE(f.isHidden("?CTZC:COSTO"));
        seams.answers.push_back(ui::Yes);   // "Define Seguridad en TRAVO ..."
        bool edited = false;
        // The editor opens while the posted key is being handled and keeps that call from
        // returning. The timer is therefore started beforehand, so that it fires in the editor's
        // event loop and can operate it.
        QTimer::singleShot(0, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *apply = top->findChild<QCheckBox *>("?APLICAR:CTZI");
                auto *byGroup = top->findChild<QCheckBox *>("?USAGRUPO:CTZI");
                auto *hide = top->findChild<QCheckBox *>("?OCULTAR:?CTZC:COSTO");
                auto *ok = top->findChild<QPushButton *>("?OK");
                // The form itself is a top-level window too. Only a visible window that has all
                // four controls is taken for the editor.
                if (!top->isVisible() || !apply || !byGroup || !hide || !ok)
                    continue;
                apply->setChecked(true);
                byGroup->setChecked(true);   // the rights of the buyers' group, shown in the editor
                hide->setChecked(true);
                edited = true;
                QTest::mouseClick(ok, Qt::LeftButton);
                return;
            }
        });
        ui::Event altF12{ui::EventKind::AlertKey};
        altF12.key = ui::Key::AltF12;
        f.post(altF12);
        // Fails here if the timer never found the editor, so that a missing editor is not mistaken
        // for rights without effect.
        EXPECT_TRUE(edited);
        f.finish();
    }
    session().GlobalRequest = ui::Request::Insert;
    travo::FrmCTZC f(session(), module);
    ASSERT_TRUE(f.open());
    EXPECT_TRUE(f.isHidden("?CTZC:COSTO"));
    // Hiding a field takes its prompt with it, while the neighbouring field stays visible.
    EXPECT_TRUE(f.isHidden("?CTZC:COSTO:PROMPT"));
    EXPECT_FALSE(f.isHidden("?CTZC:IMPUTACION"));
    f.finish();
}

// ------------------------------------------------------------ FrmCTZC

TEST_P(ResponseWindowsTest, costFormPrimesTheLineAndShowsTheImputation)
{
    addQuote("Q1", "00000001", "1");
    addCost("Q1", "0001", "FLETE", 10);
    // The second line leaves a gap in the numbers and has a code the catalogue lacks. The number
    // proposed below is the count of lines plus one: two lines give 0003, neither the free 0002
    // nor 0008.
    addCost("Q1", "0007", "GONE", 10);
    loadQuote("Q1");
    session().GlobalRequest = ui::Request::Insert;
    {
        travo::FrmCTZC f(session(), module);
        ASSERT_TRUE(f.open());
        EXPECT_EQ(f.statusText(), "Adicionando Anexos");
        EXPECT_EQ(shown(f, "?CTZC:ITEM_CTZC"), "0003");
        EXPECT_EQ(shown(f, "?CTZ:NRO_CTZ"), "00000001");
        type(f, "?CTZC:IMPUTACION", "NADA");   // not in IPF: the lookup, left without a choice
        EXPECT_EQ(seams.lookups.size(), 1u);
        EXPECT_EQ(seams.lookups[0], "SLCIPFCT");
        EXPECT_TRUE(hasFocus(f, "?CTZC:IMPUTACION"));
        click(f, "?OK");
        EXPECT_TRUE(f.isOpen());
        type(f, "?CTZC:IMPUTACION", "SEGURO");
        EXPECT_EQ(shown(f, "?LOC:DSCIPT"), "Seguro de transporte");
        // A cost may be negative, unlike the amounts of the item form. The text is stored as
        // -1500.25.
        type(f, "?CTZC:COSTO", "-1,500.25");
        click(f, "?OK");
        EXPECT_EQ(f.finish(), ui::RequestCompleted);
    }
    auto c = session().db().query("SELECT IMPUTACION, COSTO, DBCR FROM CTZC WHERE ITEM_CTZC = '0003'");
    ASSERT_TRUE(c && c->next());
    EXPECT_EQ(c->text(0), "SEGURO");
    EXPECT_EQ(c->real(1), -1500.25);
    EXPECT_EQ(c->text(2), "");

    // Opens both stored lines for change. The code of 0001 has a description; that of 0007 is
    // unknown and shows a blank one, without keeping the form from opening.
    for (auto [line, description] : {std::pair{"0001", "Fletes nacionales"}, std::pair{"0007", ""}}) {
        session().rec.CTZC.clear();
        session().rec.CTZC.CNSCTZ = "Q1";
        session().rec.CTZC.ITEM_CTZC = line;
        session().GlobalRequest = ui::Request::Change;
        travo::FrmCTZC f(session(), module);
        ASSERT_TRUE(f.open());
        EXPECT_EQ(shown(f, "?LOC:DSCIPT"), description) << line;
        f.finish();
    }
}

TEST_P(ResponseWindowsTest, aLineAddedMeanwhileByAnotherUserMovesThePrimedNumberOn)
{
    addQuote("Q1", "00000001", "1");
    addCost("Q1", "0001", "FLETE", 10);
    loadQuote("Q1");
    session().GlobalRequest = ui::Request::Insert;
    travo::FrmCTZC f(session(), module);
    ASSERT_TRUE(f.open());
    EXPECT_EQ(f.text("?CTZC:ITEM_CTZC"), "0002");
    std::unique_ptr<db::Connection> other = connect();
    // Takes the number 0002 that the open form already shows. Storing under it would clash with
    // this row, so OK must move on to the next one.
    ASSERT_TRUE(other->exec("INSERT INTO CTZC (CNSCTZ, ITEM_CTZC, IMPUTACION, COSTO, CLASE, CONCEPTO, DBCR) "
                            "VALUES ('Q1', '0002', 'SEGURO', 5, '', '', '')"))
        << other->error().message;
    type(f, "?CTZC:IMPUTACION", "FLETE");
    type(f, "?CTZC:COSTO", "77");
    click(f, "?OK");
    EXPECT_EQ(f.finish(), ui::RequestCompleted);
    // The change of number is settled without a message; the line is simply found under 0003 with
    // its amount of 77.
    EXPECT_TRUE(seams.messages.empty());
    auto c = session().db().query("SELECT COSTO FROM CTZC WHERE ITEM_CTZC = '0003'");
    ASSERT_TRUE(c && c->next());
    EXPECT_EQ(c->real(0), 77);
}

TEST_P(ResponseWindowsTest, costFormDeletesAfterAsking)
{
    addQuote("Q1", "00000001", "1");
    addCost("Q1", "0001", "FLETE", 10);
    // No comes first, because the line has to survive that round to be deleted in the next.
    for (ui::Button answer : {ui::No, ui::Yes}) {
        session().rec.CTZC.clear();
        session().rec.CTZC.CNSCTZ = "Q1";
        session().rec.CTZC.ITEM_CTZC = "0001";
        seams.answers.push_back(answer);
        session().GlobalRequest = ui::Request::Delete;
        travo::FrmCTZC f(session(), module);
        // No control is clicked in this test: the queued answer alone decides, and the outcome is
        // read from finish.
        f.open();
        EXPECT_EQ(f.finish(), answer == ui::Yes ? ui::RequestCompleted : ui::RequestCancelled);
        EXPECT_EQ(count("CTZC"), answer == ui::Yes ? 0 : 1);
    }
}

TEST_P(ResponseWindowsTest, aFormOpenedWithoutItsRowShowsEmptyForViewAndSaysSo)
{
    addQuote("Q1", "00000001", "1");
    addItem("Q1", "0001", "1");
    session().rec.CTZ.clear();    // from the menu: no quotation, no item chosen
    session().rec.CTZI.clear();
    // No request and no chosen row: the item form falls back to viewing, with empty fields and the
    // reason in the status bar instead of a message.
    session().GlobalRequest = ui::Request::None;
    {
        travo::FrmCTZIrpt f(session(), module);
        ASSERT_TRUE(f.open());
        EXPECT_TRUE(f.viewOnly());
        EXPECT_EQ(f.statusText(), QString::fromUtf8("Sin registro: ábralo desde Respuestas a Cotizaciones"));
        click(f, "?CallLookup");
        click(f, "?OK");
        f.finish();
    }
    session().GlobalRequest = ui::Request::Insert;   // a cost line needs its quotation
    {
        travo::FrmCTZC f(session(), module);
        // A new line cannot be stored without the key of its quotation, so here the form refuses
        // to open at all.
        EXPECT_FALSE(f.open());
    }
    EXPECT_TRUE(seams.lookups.empty());
    EXPECT_EQ(count("CTZI"), 1);
    EXPECT_EQ(count("CTZC"), 0);
    loadItem("Q1", "0001");
    ASSERT_TRUE(session().db().exec("DELETE FROM CTZI"));   // gone meanwhile
    session().GlobalRequest = ui::Request::Change;
    {
        travo::FrmCTZIrpt f(session(), module);
        EXPECT_FALSE(f.open());
    }
    // One message from the cost line without a quotation and one from the item deleted meanwhile.
    // The view opening adds none, as it tells its reason in the status bar.
    ASSERT_EQ(seams.messages.size(), 2u);
    EXPECT_NE(seams.messages[0].text.find("ábralo desde Respuestas a Cotizaciones"), std::string::npos);
    EXPECT_NE(seams.messages[1].text.find("otro usuario lo borró"), std::string::npos);
}

// TEST_P bodies run only for the parameters of an instantiation. This line supplies them for the
// whole suite, one database per parameter.
TRAVO_INSTANTIATE_DB_TESTS(ResponseWindowsTest);

} // namespace
