// The responses browse: its lists, its buttons, the rules after the forms,
// and a buyer keying in a whole answer on the demo database.

#include "ResponsesFixture.h"
#include "WindowInput.h"

#include "host/demo/DemoData.h"
#include "host/lookups/Lookups.h"
#include "platform/date/Date.h"
#include "platform/text/Picture.h"
#include "support/ListedTexts.h"
#include "support/OpenSecurity.h"
#include "platform/ui/BrowseHeader.h"
#include "travo/frame/Module.h"
#include "travo/responses/BrwCTZrpt.h"
#include "travo/responses/CostActions.h"
#include "travo/responses/FrmCTZC.h"
#include "travo/responses/FrmCTZIrpt.h"
#include "travo/responses/FrmCTZrpt.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

using namespace responsestest;

namespace {

// Each test here runs once per database engine. The scripted seams stand in for the windows the
// browse would call: a test puts a handler in seams.onProcedure under the procedure's name, and
// the handler plays the form, either by setting GlobalResponse itself or by driving a real form
// through runs().
class ResponsesBrowseTest : public ResponsesTest {
protected:
    void SetUp() override
    {
        ResponsesTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp only returns from that function, so it has
        // to be checked here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // seams belongs to the base fixture, so it is built before module and destroyed after it;
        // the pointer stays good for the module's whole life.
        module.setSeams(&seams);
    }
    std::vector<std::string> listed(ui::Browse &b, const char *field) { return testsupport::listedTexts(b, field); }
    // A form run as the browse calls it: opened, driven, closed.
    template <class Form>
    void runs(const char *name, std::function<void(Form &)> drive)
    {
        // drive is captured by copy because the handler runs later, when the browse calls the
        // procedure. Whatever drive itself captured by reference must still be alive then. A
        // failed ASSERT leaves only the handler, so the form is neither driven nor finished but
        // the test carries on.
        seams.onProcedure[name] = [this, drive] {
            Form f(session(), module);
            ASSERT_TRUE(f.open()) << (seams.messages.empty() ? "" : seams.messages.back().text);
            drive(f);
            f.finish();
        };
    }
    void shoot(travo::Procedure &p, const QString &name)
    {
        if (shots_.isEmpty())
            return;
        QCoreApplication::processEvents();
        // expandedTo takes the larger width and height, so the window grows to its hint and is not
        // shrunk. The second processEvents lets the layout settle before the picture is taken.
        p.window().resize(p.window().size().expandedTo(p.window().sizeHint()));
        QCoreApplication::processEvents();
        EXPECT_TRUE(p.window().grab().save(QDir(shots_).filePath(name + ".png")));
    }

    travo::Module module{""};   // no INI file: nothing in the current folder
    // Folder for the pictures; while it is empty shoot() does nothing, so tests that do not set it
    // can call it freely.
    QString shots_;
};

TEST_P(ResponsesBrowseTest, listsPrintedQuotationsWithOpenItemsAndTheirOpenItems)
{
    // The item flags decide what is listed. Q1 has 1, 4 and 3: items 0001 and 0003 show, 0002 does
    // not. Q3 has only 4 and 5, so the whole quotation drops out.
    addQuote("Q1", "00000001", "1");
    addItem("Q1", "0001", "1");
    addItem("Q1", "0002", "4");
    addItem("Q1", "0003", "3");
    addQuote("Q2", "00000002", "");      // generated: never listed
    addItem("Q2", "0001", "1");
    addQuote("Q3", "00000003", "4");     // every item awarded or ordered
    addItem("Q3", "0001", "4");
    addItem("Q3", "0002", "5");
    // Answered is 0, so there is no response date. Supplier A001 sorts before the default P001,
    // which the header sort below depends on.
    addQuote("Q4", "00000004", "1", 0, "A001");   // printed, not answered yet
    addItem("Q4", "0001", "1");
    addCost("Q1", "0001", "FLETE", 250);

    travo::BrwCTZrpt w(session(), module);
    ASSERT_TRUE(w.open());
    EXPECT_TRUE(w.isHidden("?Select"));
    EXPECT_EQ(listed(*w.quotations(), "CTZ:NRO_CTZ"), (std::vector<std::string>{"00000001", "00000004"}));
    // Items and costs follow the selected quotation, so the row is chosen before either list is
    // read.
    w.quotations()->select(0);
    EXPECT_EQ(listed(*w.items(), "CTZI:ITEM_CTZ"), (std::vector<std::string>{"0001", "0003"}));
    EXPECT_EQ(w.costs()->rowCount(), 1);
    for (const char *b : {"?Button4", "?Insert", "?Change", "?Delete"})
        EXPECT_FALSE(w.isDisabled(b)) << b;
    w.quotations()->select(1);   // no response date: item and cost answers wait
    for (const char *b : {"?Button4", "?Insert", "?Change", "?Delete"})
        EXPECT_TRUE(w.isDisabled(b)) << b;
    EXPECT_FALSE(w.isDisabled("?Button5"));
    EXPECT_TRUE(w.costActions()->hasPopup());

    // Header sorting on the quotations list; a tab change clears it.
    w.window().show();
    // The header cell is clicked by its position, so the window has to be on screen and laid out
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window()));
    ui::BrowseHeader *header = w.quotations()->header();
    const QPoint supplierCell = header->sectionCellRect(1).center();
    // Item views take their mouse events on the viewport, not on the header widget itself.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, supplierCell);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, supplierCell);
    EXPECT_EQ(w.quotations()->headerText(1), "Proveedor[+]");
    // By number the order was 00000001, 00000004. By supplier, A001 of 00000004 comes before P001
    // of 00000001, so the two rows swap.
    EXPECT_EQ(listed(*w.quotations(), "CTZ:NRO_CTZ"), (std::vector<std::string>{"00000004", "00000001"}));
    EXPECT_TRUE(w.itemSort().initialised());
    EXPECT_TRUE(w.costSort().initialised());
    w.control<QTabWidget>("?CurrentTab")->setCurrentIndex(1);
    EXPECT_EQ(w.quotations()->headerText(1), "Proveedor");
    // The tab change must empty the sort itself as well as the [+] mark in the heading.
    EXPECT_EQ(w.quotationSort().sortColumns().size(), 0u);
    w.finish();
}

TEST_P(ResponsesBrowseTest, aCompletedItemAnswerRunsTheRulesAndACancelledOneChangesNothing)
{
    addQuote("Q1", "00000001", "1");
    // Item 0001 starts with nothing offered and flag 1, item 0002 with 4 offered and flag 2, so
    // one can go up and the other come down.
    addItem("Q1", "0001", "1", 0);
    addItem("Q1", "0002", "2", 4);
    travo::BrwCTZrpt w(session(), module);
    ASSERT_TRUE(w.open());
    w.quotations()->select(0);

    // Checks what the browse prepares before the call: a Change request and the selected item
    // loaded in the shared record. Then it answers as a cancelled form.
    seams.onProcedure["FrmCTZIrpt"] = [this] {
        EXPECT_EQ(session().GlobalRequest, ui::Request::Change);
        EXPECT_EQ(session().rec.CTZI.ITEM_CTZ.str(), "0001");
        session().GlobalResponse = ui::RequestCancelled;
    };
    w.items()->select(0);
    click(w, "?Button4");
    EXPECT_EQ(item("Q1", "0001").ADJUDICADO.str(), "1");
    EXPECT_EQ(quote("Q1").STATUS.str(), "1");
    EXPECT_EQ(w.statusText().toStdString(), "Item 0001 sin cambios");

    // Plays a completed form by writing the offer straight to the table. The item number is enough
    // as a key because this test has only one quotation.
    seams.onProcedure["FrmCTZIrpt"] = [this] {
        ASSERT_TRUE(session().db().exec("UPDATE CTZI SET Q_OFRECIDA = 5 WHERE ITEM_CTZ = '0001'"));
        session().GlobalResponse = ui::RequestCompleted;
    };
    w.items()->select(0);
    click(w, "?Button4");
    // 5 offered moves the item from 1 to 2, and the first answered item takes the quotation from 1
    // to 2 with it. The status text reports both steps.
    EXPECT_EQ(item("Q1", "0001").ADJUDICADO.str(), "2");
    EXPECT_EQ(quote("Q1").STATUS.str(), "2");
    EXPECT_EQ(w.statusText().toStdString(), "Item 0001 de la cotización 00000001 respondido, item 1 -> 2, estado 1 -> 2");

    seams.onProcedure["FrmCTZIrpt"] = [this] {
        ASSERT_TRUE(session().db().exec("UPDATE CTZI SET Q_OFRECIDA = 0 WHERE ITEM_CTZ = '0002'"));
        session().GlobalResponse = ui::RequestCompleted;
    };
    w.items()->select(1);
    click(w, "?Button4");
    // Going from 4 offered to 0 moves the item from 2 back to 1 and clears its offered unit. The
    // quotation stays at 2 because item 0001 is still answered, so the status text has no "estado"
    // part.
    const host::CTZIRecord withdrawn = item("Q1", "0002");
    EXPECT_EQ(withdrawn.ADJUDICADO.str(), "1");
    EXPECT_EQ(withdrawn.UND_OFR.str(), "");
    EXPECT_EQ(quote("Q1").STATUS.str(), "2");
    EXPECT_EQ(w.statusText().toStdString(), "Item 0002 de la cotización 00000001 respondido, item 2 -> 1");
    // One call per press, the cancelled one included.
    EXPECT_EQ(seams.procedures.size(), 3u);

    // A number the list does not hold is said in the status bar.
    auto *number = w.control<QLineEdit>("?CTZ:NRO_CTZ");
    ASSERT_TRUE(number);
    number->setText("00000009");
    // setText resets the modified flag, and no key is pressed to end the edit. Both the flag and
    // the signal are therefore given by hand, to look like typed input.
    number->setModified(true);
    QMetaObject::invokeMethod(number, "editingFinished");
    EXPECT_EQ(w.statusText().toStdString(),
              "La cotización 00000009 no está en la lista de cotizaciones por responder");
    w.finish();
}

TEST_P(ResponsesBrowseTest, aUserWithoutRightsOnlyViewsAndNoRuleRuns)
{
    addQuote("Q1", "00000001", "1");
    addItem("Q1", "0001", "1", 5);
    module.setSecurityFactory(testsupport::openSecurityFactory());
    host::SecurityGlobals &z = session().ZUL;
    // All four rights are zeroed before the browse opens.
    z.A_ADI = z.A_MOD = z.A_BOR = z.A_VERONLY = 0;
    travo::BrwCTZrpt w(session(), module);
    ASSERT_TRUE(w.open());
    w.quotations()->select(0);
    w.items()->select(0);
    std::vector<int> requests;
    seams.onProcedure["FrmCTZIrpt"] = [&] {
        // The handler answers Completed on purpose. With 5 offered, a Change request would move
        // the item from 1 to 2; here the flags must stay at 1, so a completed View must not start
        // the rules.
        requests.push_back(session().GlobalRequest);
        session().GlobalResponse = ui::RequestCompleted;
    };
    seams.onProcedure["FrmCTZC"] = [&] { requests.push_back(session().GlobalRequest); };
    click(w, "?Button4");
    click(w, "?Insert");
    EXPECT_EQ(requests, (std::vector<int>{ui::Request::View, ui::Request::View}));
    EXPECT_FALSE(w.costActions()->hasPopup());
    EXPECT_EQ(item("Q1", "0001").ADJUDICADO.str(), "1");
    EXPECT_EQ(quote("Q1").STATUS.str(), "1");
    w.finish();
}

TEST_P(ResponsesBrowseTest, anItemOfAQuotationWithoutResponseDateIsNotAnswered)
{
    addQuote("Q1", "00000001", "1", 0);
    addItem("Q1", "0001", "1");
    travo::BrwCTZrpt w(session(), module);
    ASSERT_TRUE(w.open());
    w.quotations()->select(0);
    w.items()->select(0);
    ASSERT_TRUE(w.isDisabled("?Button4"));
    // Pressed while it was still enabled.
    w.enable("?Button4");
    // click() insists on an enabled button, which is why it is enabled by hand above. The press
    // must then be stopped by the handler's own check: one message and no form called.
    click(w, "?Button4");
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "Debe Responder la Cotizacion");
    EXPECT_EQ(seams.messages[0].caption, "Revise");
    EXPECT_EQ(seams.messages[0].icon, ui::Icon::Information);
    EXPECT_TRUE(seams.procedures.empty());
    w.finish();
}

// A buyer keys in a supplier's whole answer through the windows: the
// header with two cost lines, then three items; the list shows the states.
TEST_P(ResponsesBrowseTest, aBuyerKeysInAWholeAnswerOnTheDemoDatabase)
{
    // Emptied first so that the demo's own rows do not meet rows already in these tables.
    for (const char *t : {"GCSS", "GCSP", "VSV", "ZUSR"})
        session().db().exec(std::string("DELETE FROM ") + t);
    std::string err;
    ASSERT_TRUE(host::demo::loadDemo(session().db(), &err)) << err;
    session().GLO.CIAUSR = host::demo::kCompany;
    session().GLO.BODEGA = host::demo::kWarehouse;
    session().ZUL.USUARIO = host::demo::kUser;
    session().ZUL.APLICACION = host::demo::kApplication;
    QTemporaryDir tmp;
    // Pictures are taken on one engine only. They go to TRAVO_SCREENSHOT_DIR or, when that is
    // unset or empty, to the temporary folder, which disappears with tmp at the end of the test.
    if (!isPostgres()) {
        const char *dir = std::getenv("TRAVO_SCREENSHOT_DIR");
        shots_ = dir && *dir ? QString::fromLocal8Bit(dir) : tmp.path();
    }

    travo::BrwCTZrpt w(session(), module);
    ASSERT_TRUE(w.open());
    ASSERT_TRUE(w.quotations()->locate("00000003"));
    ASSERT_EQ(w.quotations()->selectedValue("CTZ:NRO_CTZ"), db::Value(std::string("00000003")));
    // The quotation's key is copied now, because the shared record may hold another row by the
    // time the stored data is checked after the browse is closed.
    const std::string cns = session().rec.CTZ.CNSCTZ.clipped();
    EXPECT_TRUE(w.isDisabled("?Button4"));
    shoot(w, "BrwCTZrpt-before");

    int costForms = 0;
    runs<travo::FrmCTZC>("FrmCTZC", [&](travo::FrmCTZC &f) {
        // The count is raised after the comparison: the first call sees 0 and enters the freight
        // line, the second sees 1 and enters the discount.
        const bool first = costForms++ == 0;
        EXPECT_EQ(f.text("?CTZC:ITEM_CTZC"), first ? "0001" : "0002");
        type(f, "?CTZC:IMPUTACION", first ? "FLETE-NACIONAL" : "DESCUENTO-COMERCIAL");
        type(f, "?CTZC:COSTO", first ? "45,000" : "-12,500.50");
        if (first)
            shoot(f, "FrmCTZC");
        click(f, "?OK");
    });
    runs<travo::FrmCTZrpt>("FrmCTZrpt", [&](travo::FrmCTZrpt &f) {
        // The response date is expected to be filled in already with today's date, so it is not
        // typed.
        EXPECT_EQ(f.text("?CTZ:F_RESPUESTA").toStdString(), text::format(double(date::today()), "@d6."));
        type(f, "?CTZ:F_VALIDEZ", "31.01.2026");
        type(f, "?CTZ:VIA", "TER");
        type(f, "?CTZ:COMPRADOR", "JC");
        type(f, "?CTZ:FORMAPAGO", "CR30");
        type(f, "?CTZ:DIAS_DSCTO", "10");
        type(f, "?CTZ:PORC_DSCTO", "2");
        f.control<QTabWidget>("?CurrentTab")->setCurrentIndex(0);
        shoot(f, "FrmCTZrpt-cotizacion");
        f.control<QTabWidget>("?CurrentTab")->setCurrentIndex(1);
        // Each press calls the FrmCTZC handler set above, so a form runs inside a form and its row
        // is in the list when click returns.
        click(f, "?Insert");
        click(f, "?Insert");
        EXPECT_EQ(f.costs()->rowCount(), 2);
        shoot(f, "FrmCTZrpt-costos");
        click(f, "?OK");
    });
    // The handlers above all run inside this one click: the header form opens, takes its two cost
    // lines and closes before it returns.
    click(w, "?Button5");
    EXPECT_TRUE(seams.messages.empty()) << seams.messages.front().text;
    EXPECT_EQ(costForms, 2);
    // The header now has a response date, so the items can be answered.
    EXPECT_FALSE(w.isDisabled("?Button4"));

    struct Offer {
        const char *qty, *unit, *price, *currency, *days;
    };
    // Quantities and prices are written as a user types them, with thousands separators:
    // "1,250.50" must be stored as 1250.5.
    const Offer offers[] = {{"5", "", "1,250.50", "COP", "8"},
                            {"12", "", "3400", "COP", "15"},
                            {"0", "", "0", "", "0"}};   // not offered
    // The handler holds k by reference, so the loop below picks the list row and the offer typed
    // into its form with the same number.
    int k = 0;
    runs<travo::FrmCTZIrpt>("FrmCTZIrpt", [&](travo::FrmCTZIrpt &f) {
        const Offer &o = offers[k];
        type(f, "?CTZI:Q_OFRECIDA", o.qty);
        type(f, "?CTZI:UND_OFR", f.text("?CTZI:UNDCIAL"));
        type(f, "?CTZI:PCIO_UNT_OFR", o.price);
        type(f, "?CTZI:MONEDA_OFR", o.currency);
        type(f, "?CTZI:DIAS_ENTR", o.days);
        type(f, "?CTZI:N_BULTOS", "2");
        if (k == 0)
            shoot(f, "FrmCTZIrpt");
        click(f, "?OK");
    });
    for (k = 0; k < 3; ++k) {
        // Answering an item leaves it in the list, with flag 2 or 1, so row k is still the item
        // offers[k] was meant for.
        ASSERT_GT(w.items()->rowCount(), k);
        w.items()->select(k);
        click(w, "?Button4");
        EXPECT_TRUE(seams.messages.empty()) << seams.messages.front().text;
    }
    ASSERT_TRUE(w.quotations()->locate("00000003"));
    w.control<QTabWidget>("?Sheet2")->setCurrentIndex(0);
    shoot(w, "BrwCTZrpt-after");
    EXPECT_EQ(w.quotations()->selectedValue("CTZ:STATUS"), db::Value(std::string("2")));
    // 5 and 12 offered give flag 2; 0 offered leaves flag 1. Two answered items are enough for the
    // quotation to be at 2.
    EXPECT_EQ(listed(*w.items(), "CTZI:ADJUDICADO"), (std::vector<std::string>{"2", "2", "1"}));
    w.finish();

    // From here on the values come from the database, after the browse has closed, so they show
    // what was stored and not what a window displays.
    const host::CTZRecord q = quote(cns);
    EXPECT_EQ(q.STATUS.str(), "2");
    EXPECT_EQ(q.F_RESPUESTA, date::today());
    EXPECT_EQ(q.VIA.str(), "TER");
    EXPECT_EQ(q.COMPRADOR.str(), "JC");
    EXPECT_EQ(item(cns, "0001").PCIO_UNT_OFR, 1250.5);
    EXPECT_EQ(item(cns, "0002").Q_OFRECIDA, 12);
    auto c = session().db().query("SELECT ITEM_CTZC, IMPUTACION, COSTO FROM CTZC WHERE CNSCTZ = ? ORDER BY ITEM_CTZC",
                                  {cns});
    ASSERT_TRUE(c && c->next());
    EXPECT_EQ(c->text(1), "FLETE-NACIONAL");
    EXPECT_EQ(c->real(2), 45000);
    ASSERT_TRUE(c->next());
    EXPECT_EQ(c->text(0), "0002");
    EXPECT_EQ(c->real(2), -12500.5);
    // Exactly two lines: each press of Insert stored one and the final OK added none.
    EXPECT_FALSE(c->next());
}

// The lookups the forms offer list the demo company's catalogues, found by
// code and by name.
TEST_P(ResponsesBrowseTest, theFormsLookupsShowTheDemoCatalogues)
{
    for (const char *t : {"GCSS", "GCSP", "VSV", "ZUSR"})
        session().db().exec(std::string("DELETE FROM ") + t);
    std::string err;
    ASSERT_TRUE(host::demo::loadDemo(session().db(), &err)) << err;
    session().GLO.CIAUSR = host::demo::kCompany;
    session().GLO.BODEGA = host::demo::kWarehouse;
    session().GLO.STRING = "Comprador";
    // One lookup with the text to find by code, the text to find by name, and the code the name
    // must bring up first: "galon" has to find GL.
    struct Case {
        const char *lookup, *argument, *byCode, *byName, *found;
    };
    for (const Case &c : {Case{"SLCIPFCT", "", "FLETE", "seguro", "SEGURO-TRANSPORTE"},
                          Case{"BRWUNI", "", "CJA", "galon", "GL"},
                          Case{"BRWMND", "", "USD", "euro", "EUR"},
                          Case{"SLCFPF", "P", "CR30", "contado", "CONTADO"},
                          Case{"BRWVIA", "", "AER", "maritimo", "MAR"},
                          Case{"SLCFUNCATG", "", "JC", "luisa", "LF"}}) {
        SCOPED_TRACE(c.lookup);
        host::LookupList list(session(), host::lookupSpec(c.lookup, session(), c.argument));
        ASSERT_TRUE(list.valid()) << list.error();
        ASSERT_TRUE(list.restart(""));
        // An empty search text lists the catalogue from its start.
        EXPECT_GE(list.rows().size(), 3u);
        ASSERT_TRUE(list.restart(c.byCode));
        ASSERT_FALSE(list.rows().empty());
        // rfind with position 0 can only match at the very start, so this asks whether the first
        // column begins with the code; "FLETE" may find a longer code.
        EXPECT_EQ(list.rows()[0].shown[0].rfind(c.byCode, 0), 0u) << list.rows()[0].shown[0];
        ASSERT_TRUE(list.restart(c.byName));
        ASSERT_FALSE(list.rows().empty());
        EXPECT_EQ(list.rows()[0].shown[0], c.found);
    }
}

// A TEST_P suite runs only when it is instantiated, so without this line none of the tests above
// would run.
TRAVO_INSTANTIATE_DB_TESTS(ResponsesBrowseTest);

} // namespace
