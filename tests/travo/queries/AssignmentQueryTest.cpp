// The assignment query's lists on both engines (supplier, requisition,
// order header and first goods receipt read per row; blanks where a row is
// missing) and the window SlcCTZasg driven offscreen.

#include "support/OpenSecurity.h"
#include "support/QuoteRows.h"
#include "support/SessionTest.h"

#include "platform/ui/BrowseHeader.h"
#include "platform/ui/ScriptedSeams.h"
#include "travo/frame/Module.h"
#include "travo/queries/AssignmentLists.h"
#include "travo/queries/SlcCTZasg.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>

using namespace travo;

namespace {

class AssignmentQueryTest : public testsupport::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        module.setSeams(&seams);
        module.setSecurityFactory(testsupport::openSecurityFactory());
        host::Records &rec = session().rec;
        host::FileManagers &a = session().Access;
        testsupport::insertSupplier(session(), "P1", "Papelería Nacional S.A.");
        rec.RQU.clear();
        rec.RQU.CNSRQU = "R1";
        rec.RQU.COMPANIA = "01";
        rec.RQU.BODEGA = "01";
        rec.RQU.NRO_RQU = "RQ-1";
        ASSERT_TRUE(a.RQU.insert());

        quote("KA1", "A1", "P1", "5", "01");
        quote("KA2", "A2", "PX", "Z", "01");   // supplier missing, status outside the codes
        quote("KA3", "A3", "P1", "4", "02");   // other warehouse
        item("KA1", "0001", "R1");
        item("KA1", "0002", "RMISSING");       // requisition missing
        item("KA1", "0003", "R1");             // never ordered
        testsupport::insertCost(session(), {"KA1", "0001", "FLETE", 1500});

        ASSERT_NO_FATAL_FAILURE(testsupport::insertOrder(session(), {"O1", "OC-1", ""}));
        line("O1", "0001", "KA1", "0001", 10);
        line("O1", "0002", "KA1", "0002", 5);   // nothing received
        line("O9", "0001", "KA1", "0001", 2);   // order header missing
        receiptHeader("M1", "RM-1");
        receiptHeader("M2", "RM-2");
        // Received twice; M1 comes first in RMRILLAVE1 order although entered last.
        receiptItem("M2", "0001", "O1", "0001");
        receiptItem("M1", "0003", "O1", "0001");
        receiptItem("M1", "0004", "O9", "0001");   // of the line without header: not shown
    }
    void quote(const char *cns, const char *nro, const char *supplier, const char *status, const char *warehouse)
    {
        testsupport::insertQuote(session(), {cns, nro, supplier, status, "01", warehouse, 0},
                                 [](host::CTZRecord &c) { c.COMPRADOR = "AM"; });
    }
    void item(const char *cns, const char *item, const char *requisition)
    {
        testsupport::insertItem(
            session(), {cns, item, std::string("ART") + item, std::string("Articulo ") + item, "", 10, 0, ""},
            [&](host::CTZIRecord &i) {
                i.CNSRQU = requisition;
                i.ITEM_RQU = item;
            });
    }
    void line(const char *order, const char *item, const char *quote, const char *quoteItem, double q)
    {
        testsupport::insertOrderLine(session(), {order, item, ""}, [&](host::OCPIRecord &l) {
            l.CNSCTZ = quote;
            l.ITEM_CTZ = quoteItem;
            l.Q_OC = q;
        });
    }
    void receiptHeader(const char *cns, const char *number)
    {
        host::RMRRecord &r = session().rec.RMR;
        r.clear();
        r.CNSRMR = cns;
        r.COMPANIA = "01";
        r.BODEGA = "01";
        r.RMR = number;
        ASSERT_TRUE(session().Access.RMR.insert());
    }
    void receiptItem(const char *cns, const char *item, const char *order, const char *orderItem)
    {
        host::RMRIRecord &r = session().rec.RMRI;
        r.clear();
        r.CNSRMR = cns;
        r.ITEM_RMR = item;
        r.CNSOCP = order;
        r.ITEM_OC = orderItem;
        ASSERT_TRUE(session().Access.RMRI.insert());
    }
    static std::string text(const db::Value &v)
    {
        return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string("?");
    }
    // The rows of a list, each as the given fields joined by '/'.
    static std::string rows(ui::Browse &b, std::initializer_list<const char *> fields)
    {
        while (b.fetchForward()) {
        }
        std::string out;
        for (int r = 0; r < b.rowCount(); ++r) {
            std::string row;
            bool first = true;
            for (const char *f : fields) {
                row += (first ? "" : "/") + text(b.value(r, f));
                first = false;
            }
            out += (r ? " " : "") + row;
        }
        return out;
    }
    static int rowOf(ui::Browse &b, const char *field, const std::string &value)
    {
        while (b.fetchForward()) {
        }
        for (int r = 0; r < b.rowCount(); ++r)
            if (text(b.value(r, field)) == value)
                return r;
        return -1;
    }

    ui::ScriptedSeams seams;
    Module module{""};   // no INI file: nothing in the current folder
};

TEST_P(AssignmentQueryTest, rowsCarryWhatTheirLookupsFindAndBlanksWhereNothingIs)
{
    AssignmentLists lists(session());
    lists.open();
    ui::Browse &q = lists.quotations();
    // A2 has a supplier code without a supplier row, hence the empty middle field, and its status
    // Z is shown as Recibida. A3 is absent because it belongs to warehouse 02 while the session is
    // in 01.
    EXPECT_EQ(rows(q, {"CTZ:NRO_CTZ", "PRO:RAZONSOCIAL", "LOC:STATUS"}),
              "A1/Papelería Nacional S.A./Con Orden A2//Recibida");

    q.select(rowOf(q, "CTZ:NRO_CTZ", "A1"));
    ui::Browse &items = lists.items();
    // In "0002//0002" the requisition number is blank because RMISSING has no row, while the last
    // field comes from the quotation item.
    EXPECT_EQ(rows(items, {"CTZI:ITEM_CTZ", "RQU:NRO_RQU", "CTZI:ITEM_RQU"}), "0001/RQ-1/0001 0002//0002 0003/RQ-1/0003");
    EXPECT_EQ(rows(lists.costs(), {"CTZC:ITEM_CTZC", "CTZC:IMPUTACION"}), "0001/FLETE");

    struct Case {
        const char *item, *lines;
    };
    // A blank order number makes a row start with a slash, so the first expectation holds two
    // rows: O1 with its receipt, then O9 with its line number alone, although receipt item M1/0004
    // points to it.
    const Case cases[] = {
        // order number, line, receipt number, receipt item: the first of two
        // receipts in key order; none behind a missing order header.
        {"0001", "OC-1/0001/RM-1/0003 /0001//"},
        {"0002", "OC-1/0002//"},
        {"0003", ""},
    };
    for (const Case &c : cases) {
        // The order lines follow this selection, so it has to come before they are read.
        items.select(rowOf(items, "CTZI:ITEM_CTZ", c.item));
        EXPECT_EQ(rows(lists.orderLines(), {"OCP:NRO_OC", "OCPI:ITEM_OC", "RMR:RMR", "RMRI:ITEM_RMR"}), c.lines)
            << c.item;
    }

    // A2 has neither items nor costs. Moving to it must empty the dependent lists, not leave the
    // rows of A1 in them.
    q.select(rowOf(q, "CTZ:NRO_CTZ", "A2"));
    EXPECT_EQ(lists.items().rowCount(), 0);
    EXPECT_EQ(lists.orderLines().rowCount(), 0);
    EXPECT_EQ(lists.costs().rowCount(), 0);
}

// Quantities that differ show each under its own heading; an order line
// without goods received shows no receipt although the next line of its
// order (the next receipt item in key order) has one.
TEST_P(AssignmentQueryTest, eachColumnShowsItsOwnQuantityAndEachLineItsOwnReceipt)
{
    ASSERT_TRUE(session().db().exec(
        "UPDATE CTZI SET Q_COTIZ = 10, Q_OFRECIDA = 8, Q_RECIBIDA = 3 WHERE CNSCTZ = 'KA1' AND ITEM_CTZ = '0001'"));
    host::Records &rec = session().rec;
    rec.OCP.clear();
    rec.OCP.CNSOCP = "O2";
    rec.OCP.COMPANIA = "01";
    rec.OCP.BODEGA = "01";
    rec.OCP.NRO_OC = "OC-2";
    ASSERT_TRUE(session().Access.OCP.insert());
    line("O2", "0001", "KA1", "0002", 4);   // nothing received
    line("O2", "0002", "KA1", "0003", 6);
    ASSERT_TRUE(session().db().exec("UPDATE OCPI SET Q_RECIBIDA = 2 WHERE CNSOCP = 'O2' AND ITEM_OC = '0002'"));
    receiptHeader("M3", "RM-3");
    receiptItem("M3", "0005", "O2", "0002");

    AssignmentLists lists(session());
    lists.open();
    ui::Browse &q = lists.quotations();
    q.select(rowOf(q, "CTZ:NRO_CTZ", "A1"));
    ui::Browse &items = lists.items();
    auto cell = [](ui::Browse &b, int row, const std::string &header) {
        for (int c = 0; c < int(b.columns().size()); ++c)
            if (b.columns()[c].header == header)
                return b.cellText(row, c).trimmed().toStdString();
        return std::string("<no column ") + header + ">";
    };
    const int first = rowOf(items, "CTZI:ITEM_CTZ", "0001");
    ASSERT_GE(first, 0);
    EXPECT_EQ(cell(items, first, "Cotizada"), "10.00");
    EXPECT_EQ(cell(items, first, "Ofrecida"), "8.00");
    EXPECT_EQ(cell(items, first, "Recibida"), "3.00");

    ui::Browse &lines = lists.orderLines();
    items.select(rowOf(items, "CTZI:ITEM_CTZ", "0002"));
    EXPECT_EQ(rows(lines, {"OCP:NRO_OC", "OCPI:ITEM_OC", "RMR:RMR", "RMRI:ITEM_RMR"}), "OC-1/0002// OC-2/0001//");
    items.select(rowOf(items, "CTZI:ITEM_CTZ", "0003"));
    EXPECT_EQ(rows(lines, {"OCP:NRO_OC", "OCPI:ITEM_OC", "RMR:RMR", "RMRI:ITEM_RMR"}), "OC-2/0002/RM-3/0005");
    ASSERT_EQ(lines.rowCount(), 1);
    EXPECT_EQ(cell(lines, 0, "Ordenada"), "6.00");
    EXPECT_EQ(cell(lines, 0, "Q Recibida"), "2.00");
}

// Every column that shows a code has a heading of its own; the state's
// words stand beside its code under the one "Estado".
TEST_P(AssignmentQueryTest, everyCodeColumnHasAHeading)
{
    AssignmentLists lists(session());
    lists.open();
    for (ui::Browse *b : {&lists.quotations(), &lists.items(), &lists.orderLines(), &lists.costs()})
        for (const auto &c : b->columns())
            if (c.field.rfind("LOC:", 0) != 0) {
                EXPECT_FALSE(c.header.empty()) << c.field;
            }
    const auto &q = lists.quotations().columns();
    auto at = [&](const std::string &field) {
        return std::find_if(q.begin(), q.end(), [&](const auto &c) { return c.field == field; });
    };
    ASSERT_NE(at("CTZ:STATUS"), q.end());
    ASSERT_NE(at("LOC:STATUS"), q.end());
    EXPECT_EQ(at("CTZ:STATUS")->header, "Codigo");
    EXPECT_EQ(at("CTZ:STATUS")->group, "Estado");
    EXPECT_EQ(at("LOC:STATUS")->group, "Estado");
    EXPECT_EQ(at("LOC:STATUS") - at("CTZ:STATUS"), 1);
}

TEST_P(AssignmentQueryTest, windowFollowsTheSelectionSortsByTabAndHeaderAndClosesCancelled)
{
    // The request is set before the window is built; with View the selection button is expected to
    // be hidden.
    session().GlobalRequest = ui::Request::View;
    SlcCTZasg w(session(), module);
    ASSERT_TRUE(w.open());
    EXPECT_EQ(w.window().windowTitle(), QString::fromUtf8("Consultar Asignación de Cotizaciones"));
    EXPECT_TRUE(w.isHidden("?SELECT:2"));
    ASSERT_EQ(w.quotations().rowCount(), 2);
    w.quotations().select(0);
    // Lets pending events run before the label is read, since it follows the selection through the
    // event loop.
    QTest::qWait(0);
    EXPECT_EQ(w.control<QLabel>("?PRO:RAZONSOCIAL")->text(), QString::fromUtf8("Papelería Nacional S.A."));
    EXPECT_EQ(w.quotations().cellText(0, 4), "Con Orden");
    ASSERT_EQ(w.items().rowCount(), 3);
    w.items().select(1);
    QTest::qWait(0);
    EXPECT_EQ(w.control<QLabel>("?CTZI:DESCRIPCION")->text(), "Articulo 0002");
    EXPECT_EQ(w.orderLines().rowCount(), 1);
    w.items().select(0);
    ASSERT_EQ(w.orderLines().rowCount(), 2);
    EXPECT_EQ(w.orderLines().cellText(0, 7).trimmed(), "RM-1");

    // Header sorting on the order lines: by quantity ordered, descending on the second click.
    w.window().show();
    // The header cell's position is taken from the laid out window, so the window has to be on
    // screen before the click point is computed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window()));
    ui::BrowseHeader *header = w.orderLines().header();
    const QPoint ordered = header->sectionCellRect(2).center();
    for (int click = 0; click < 2; ++click) {
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, ordered);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, ordered);
    }
    EXPECT_EQ(w.orderLines().headerText(2), "Ordenada[-]");
    // Quantity 10 of O1 comes before quantity 2 of O9, which confirms the rows moved with the
    // marker in the heading.
    EXPECT_EQ(rows(w.orderLines(), {"OCPI:CNSOCP"}), "O1 O9");

    // By supplier the quotation without a known supplier ("PX") comes last.
    w.control<QTabWidget>("?CURRENTTAB")->setCurrentIndex(1);
    EXPECT_EQ(w.quotations().sortOrder(), 1);
    EXPECT_EQ(rows(w.quotations(), {"CTZ:NRO_CTZ"}), "A1 A2");
    QTest::mouseClick(w.control<QPushButton>("?CLOSE"), Qt::LeftButton);
    EXPECT_EQ(w.finish(), ui::RequestCancelled);
}

TEST_P(AssignmentQueryTest, f1AndAltF11ShowTheWindowsHelpDocument)
{
    // Every right; the help document as the host's security library shows it (over the shipped files).
    struct HelpSecurity : testsupport::OpenSecurity {
        // The inner object gets the same session and seams as the window, so the help it shows
        // arrives in seams.helps, where the test looks.
        HelpSecurity(host::Session &s, ui::Seams &seams) : db(s, seams) {}
        void O_TRAERTF(std::string_view d, std::string_view a, std::string_view m, std::string_view p) override
        {
            db.O_TRAERTF(d, a, m, p);
        }
        host::DbSecurity db;
    };
    // Replaces the factory given in SetUp, and does so before the window is created.
    module.setSecurityFactory([](host::Session &s, ui::Seams &seams) -> std::unique_ptr<host::Security> {
        return std::make_unique<HelpSecurity>(s, seams);
    });
    session().GlobalRequest = ui::Request::View;
    SlcCTZasg w(session(), module);
    ASSERT_TRUE(w.open());
    w.window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window()));
    QTest::keyClick(&w.window(), Qt::Key_F1);
    QTest::keyClick(&w.window(), Qt::Key_F11, Qt::AltModifier);
    QTest::mouseClick(w.control<QPushButton>("?HELP"), Qt::LeftButton);
    // One help for F1, one for Alt+F11 and one for the button.
    ASSERT_EQ(seams.helps.size(), 3u);
    for (const auto &[title, text] : seams.helps) {
        EXPECT_EQ(title, "Consultar Asignación de Cotizaciones");
        // Looks for a phrase from the body, because the title alone would not prove that the
        // document's text was found.
        EXPECT_NE(text.find("Por Proveedor"), std::string::npos) << text;
    }
    EXPECT_TRUE(seams.messages.empty());
    w.finish();
}

TRAVO_INSTANTIATE_DB_TESTS(AssignmentQueryTest);

} // namespace
