/*
 * Tests the lookups, the windows in which a user picks a row by code or name, at two levels. The
 * first tests drive a LookupList directly: a spec is built from the session, restart() positions
 * or searches by the typed text and loads the first page, and fetchMore() adds the following ones.
 * The later tests open the real modal dialog, so their key presses and clicks must be queued with
 * whenShown() before the blocking call. Both levels share the session, whose record buffers supply
 * the starting code and receive the selected row.
 */
#include "host/lookups/LookupDialog.h"
#include "host/lookups/Lookups.h"

#include "host/dictionary/Records.h"
#include "host/session/Session.h"
#include "platform/ui/Ini.h"
#include "support/QuoteRows.h"
#include "support/SchemaTest.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

class LookupsTest : public testsupport::SchemaTest {
protected:
    // A skip or fatal failure in the base SetUp returns only from that function, so it is checked
    // here before another connection is opened. Company "01" is the one signed on; rows of "02"
    // serve as those that must not be listed.
    void SetUp() override
    {
        SchemaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        session = std::make_unique<host::Session>(connect());
        session->GLO.CIAUSR = "01";
        session->GLO.BODEGA = "B1";
    }

    // Inserts through the session's own IPF buffer, which afterwards still holds this row. Tests
    // that open a dialog therefore clear the buffer first, or the lookup would start at the code
    // inserted last.
    void addImputation(const std::string &company, const std::string &code, const std::string &description)
    {
        auto &r = session->rec.IPF;
        r.clear();
        r.COMPANIA = company;
        r.IMPUTACION = code;
        r.DESCRIPCION = description;
        r.DBCR = "DB";
        ASSERT_TRUE(session->Access.IPF.insert());
    }
    // Leaves its row in the FPF buffer in the same way. `type` is the value that the argument of
    // SLCFPF selects by.
    void addPaymentForm(const std::string &code, const std::string &type)
    {
        auto &r = session->rec.FPF;
        r.clear();
        r.FORMAPAGO = code;
        r.DESCRIPCION = "Forma " + code;
        r.TIPO = type;
        ASSERT_TRUE(session->Access.FPF.insert());
    }

    void addSupplier(const std::string &code, const std::string &name)
    {
        testsupport::insertSupplier(*session, code, name, [](host::PRORecord &r) { r.CIUDAD = "Bogotá"; });
    }
    // The rows are chosen for the search cases: "ana" begins one code but also occurs inside
    // "Mariana", Ortiz is written in two cases, and two names carry accents that may be typed
    // without them.
    void addSuppliers()
    {
        addSupplier("800100", "Ana María Ortiz");
        addSupplier("800200", "Mariana López");
        addSupplier("800300", "Constructora Gómez S.A.");
        addSupplier("900400", "Pedro ORTIZ");
        addSupplier("ANAQUEL", "Anaqueles del Norte");
    }

    // Covers only the rows loaded so far, so a list longer than one page has to be fetched to its
    // end first. A column the list does not have makes at() throw.
    std::vector<std::string> codes(host::LookupList &list, int column = 0)
    {
        std::vector<std::string> out;
        for (const auto &r : list.rows())
            out.push_back(r.shown.at(column));
        return out;
    }

    std::unique_ptr<host::Session> session;
};

using Codes = std::vector<std::string>;

TEST_P(LookupsTest, everyLookupMatchesTheDictionary)
{
    for (const auto &[name, fn] : host::hostLookups()) {
        // The argument "P" is given to every lookup, whether or not it makes use of one; the spec
        // must be valid either way.
        host::LookupList list(*session, host::lookupSpec(name, *session, "P"));
        EXPECT_TRUE(list.valid()) << name << ": " << list.error();
        // restart() returns false when no row was found, which is not a failure; the empty error()
        // on the next line tells the two apart.
        EXPECT_FALSE(list.restart("")) << name;   // empty tables
        EXPECT_TRUE(list.error().empty()) << name << ": " << list.error();
    }
}

TEST_P(LookupsTest, listsTheSignedOnCompanyFromTheLocator)
{
    addImputation("01", "GASTOS", "Gastos");
    addImputation("01", "FLETE", "Flete");
    addImputation("02", "FLETE2", "Otra compañía");
    addImputation("01", "SEGURO", "Seguro");
    host::LookupList list(*session, host::lookupSpec("SLCIPFCT", *session));
    ASSERT_TRUE(list.restart(""));
    EXPECT_EQ(codes(list), (Codes{"FLETE", "GASTOS", "SEGURO"}));
    // The text sets the starting point and does not filter: the list begins at the first code not
    // below "G", so SEGURO is kept although it does not start with G.
    ASSERT_TRUE(list.restart("G"));
    EXPECT_EQ(codes(list), (Codes{"GASTOS", "SEGURO"}));
    // No code comes at or after "Z", and the rows of the previous restart must be gone too.
    EXPECT_FALSE(list.restart("Z"));
    EXPECT_TRUE(list.rows().empty());
}

TEST_P(LookupsTest, readsLargeListsInPages)
{
    // Two full pages and a part of a third. The last code expected below, C00416, means 417 rows,
    // which is 200 * 2 + 17.
    const int n = host::LookupList::pageSize * 2 + 17;
    ASSERT_TRUE(db().exec("BEGIN"));
    for (int i = 0; i < n; ++i) {
        char code[16];
        // Padding with zeros makes the text order of the codes the same as their numeric order,
        // which the checks below rely on.
        std::snprintf(code, sizeof code, "C%05d", i);
        addImputation("01", code, "Imputación");
    }
    ASSERT_TRUE(db().exec("COMMIT"));
    host::LookupList list(*session, host::lookupSpec("SLCIPFCT", *session));
    ASSERT_TRUE(list.restart(""));
    EXPECT_EQ(list.rows().size(), std::size_t(host::LookupList::pageSize));
    EXPECT_FALSE(list.atEnd());
    // fetchMore() does the work in the condition: it adds a page and returns false once there is
    // nothing more to add.
    while (list.fetchMore()) {}
    ASSERT_EQ(list.rows().size(), std::size_t(n));
    EXPECT_TRUE(list.atEnd());
    EXPECT_EQ(list.rows().front().shown[0], "C00000");
    EXPECT_EQ(list.rows().back().shown[0], "C00416");
    // Strictly ascending codes rule out a row repeated where two pages meet; together with the row
    // count, they rule out a skipped one.
    for (std::size_t i = 1; i < list.rows().size(); ++i)
        ASSERT_LT(list.rows()[i - 1].shown[0], list.rows()[i].shown[0]);
}

TEST_P(LookupsTest, argumentAndGlobalsNarrowTheList)
{
    addPaymentForm("CONTADO", "P");
    addPaymentForm("CREDITO30", "P");
    addPaymentForm("VENTA", "V");
    host::LookupList purchases(*session, host::lookupSpec("SLCFPF", *session, "P"));
    ASSERT_TRUE(purchases.restart(""));
    EXPECT_EQ(codes(purchases), (Codes{"CONTADO", "CREDITO30"}));
    // An empty argument lifts the restriction by type, so the sales form VENTA appears as the
    // third row.
    host::LookupList all(*session, host::lookupSpec("SLCFPF", *session, ""));
    ASSERT_TRUE(all.restart(""));
    EXPECT_EQ(all.rows().size(), 3u);

    auto &f = session->rec.FUN;
    // F2 fails only on the category and F3 only on the company, so the single result F1 shows that
    // both conditions apply together.
    for (auto [id, cat, cia] : {std::tuple{"F1", "Comprador", "01"}, {"F2", "Almacen", "01"}, {"F3", "Comprador", "02"}}) {
        f.clear();
        f.IDFUNCIONARIO = id;
        f.NOMBRE = std::string("Nombre ") + id;
        f.CATEGORIA = cat;
        f.COMPANIA = cia;
        ASSERT_TRUE(session->Access.FUN.insert());
    }
    // This lookup takes its category from the session instead of an argument, so the value is set
    // before the spec is built.
    session->GLO.STRING = "Comprador";
    host::LookupList buyers(*session, host::lookupSpec("SLCFUNCATG", *session));
    ASSERT_TRUE(buyers.restart(""));
    EXPECT_EQ(codes(buyers), (Codes{"F1"}));
}

TEST_P(LookupsTest, buscarFindsByCodeOrNameWithoutCaseOrAccents)
{
    addSuppliers();
    host::LookupList list(*session, host::lookupSpec("SLCPROCATG", *session));
    // `byName` tells which way the text was taken. If a code begins with it, the list is
    // positioned there and goes on to the end: "8002" also gives 800300, 900400 and ANAQUEL. If
    // none does, the names are searched and only matches are listed, possibly none, as for "zzz".
    const struct {
        const char *typed;
        Codes codes;
        bool byName;
    } cases[] = {
        {"ana", {"ANAQUEL"}, false},                     // a code begins with it: positioned there
        {"ana m", {"800100"}, true},                     // no code: names, not "Mariana"
        {"ortiz", {"800100", "900400"}, true},
        {"GÓMEZ", {"800300"}, true},
        {"gomez s.a.", {"800300"}, true},
        {"8002", {"800200", "800300", "900400", "ANAQUEL"}, false},
        {"lopez", {"800200"}, true},
        {"zzz", {}, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(list.restart(c.typed), !c.codes.empty()) << c.typed;
        EXPECT_EQ(codes(list), c.codes) << c.typed;
        EXPECT_EQ(list.searching(), c.byName) << c.typed;
        EXPECT_TRUE(list.error().empty()) << list.error();
    }
}

TEST_P(LookupsTest, aKeyWithRepeatedValuesListsEveryRowOnceAcrossPages)
{
    const int n = host::LookupList::pageSize * 2 + 7;
    ASSERT_TRUE(db().exec("BEGIN"));
    for (int i = 0; i < n; ++i) {
        char code[16];
        // Codes run down from n to 1 while the names alternate, so the order of insertion matches
        // neither the code order nor the name order.
        std::snprintf(code, sizeof code, "P%05d", n - i);
        addSupplier(code, i % 2 ? "Ferretería Central" : "Almacén Único");
    }
    ASSERT_TRUE(db().exec("COMMIT"));
    host::LookupSpec spec = host::lookupSpec("SLCPROCATG", *session);
    // Changes the order to a key with only two different values. With pages of 200 there are 407
    // rows, 204 of them "Almacén Único", so the first page ends inside that run. Continuing after
    // the last name would skip four rows, and continuing at it would repeat the page.
    spec.key = "PROLLAVE1";   // RAZONSOCIAL, repeated
    host::LookupList list(*session, spec);
    ASSERT_TRUE(list.valid()) << list.error();
    ASSERT_TRUE(list.restart(""));
    while (list.fetchMore()) {}
    std::vector<std::string> got = codes(list);
    ASSERT_EQ(got.size(), std::size_t(n));
    std::vector<std::string> names = codes(list, 1);
    EXPECT_EQ(names.front(), "Almacén Único");
    EXPECT_EQ(names.back(), "Ferretería Central");
    // unique() finds only neighbouring duplicates, hence the sort. No duplicates among exactly n
    // codes means that each row came once.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(std::unique(got.begin(), got.end()), got.end());
    // Found by name across the pages, too.
    ASSERT_TRUE(list.restart("ferreteria"));
    while (list.fetchMore()) {}
    // The odd values of i got this name: 203 of 407, which is what the integer division n / 2
    // gives.
    EXPECT_EQ(list.rows().size(), std::size_t(n / 2));
}

// Runs `act` on the lookup window once its modal loop is running.
void whenShown(std::function<void(host::LookupDialog &)> act)
{
    // The timer fires only when an event loop runs, which here is the dialog's own, so whenShown()
    // has to be called before the lookup. `act` is captured by copy because this function has
    // returned by then; locals that `act` itself refers to must live until the lookup ends.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<host::LookupDialog *>(QApplication::activeModalWidget());
        // Inside the lambda ASSERT leaves only the lambda, not the test.
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
        // Closes the dialog if `act` left it open. Some tests rely on this to end the lookup as
        // cancelled.
        if (dialog->isVisible())
            dialog->reject();   // never leave a test hanging
    });
}

TEST_P(LookupsTest, typingInTheLocatorAndSelectingFillsTheBuffer)
{
    addImputation("01", "FLETE", "Flete");
    addImputation("01", "GASTOS", "Gastos de importación");
    addImputation("01", "SEGURO", "Seguro");
    // The last insert left SEGURO in the buffer; clearing it makes the lookup open at the start
    // and shows that the values checked at the end come from the selected row.
    session->rec.IPF.clear();
    session->rec.IPF.COMPANIA = "01";
    session->GlobalRequest = 4;
    whenShown([](host::LookupDialog &d) {
        QLineEdit *locator = d.findChild<QLineEdit *>("?Locator");
        ASSERT_NE(locator, nullptr);
        // "GA" positions at GASTOS, leaving GASTOS and SEGURO, hence two rows. Down and Up, sent
        // to the locator, then move to SEGURO and back.
        QTest::keyClicks(locator, "GA");
        EXPECT_EQ(d.view()->model()->rowCount(), 2);
        QTest::keyClick(locator, Qt::Key_Down);   // arrows move in the list
        QTest::keyClick(locator, Qt::Key_Up);
        QTest::mouseClick(d.findChild<QPushButton *>("?Select"), Qt::LeftButton);
    });
    EXPECT_EQ(host::SLCIPFCT(*session), ui::LookupResult::Completed);
    EXPECT_EQ(session->GlobalResponse, 1);
    EXPECT_EQ(session->rec.IPF.IMPUTACION, "GASTOS");
    EXPECT_EQ(session->rec.IPF.DESCRIPCION, "Gastos de importación");
    // The test never typed this value, so it shows that selecting loads the stored row into the
    // buffer and not just its code.
    EXPECT_EQ(session->rec.IPF.DBCR, "DB");
}

// A lookup opens again at the size the user left it, per user.
TEST_P(LookupsTest, aLookupComesBackAtTheSizeItsUserLeftIt)
{
    addImputation("01", "FLETE", "Flete");
    QTemporaryDir dir;
    ui::Ini settings(dir.filePath("ADMIN.ini").toStdString());
    session->userSettings = &settings;
    session->rec.IPF.clear();
    session->rec.IPF.COMPANIA = "01";
    QSize left;
    whenShown([&](host::LookupDialog &d) {
        const QSize opened = d.size();
        // Changes both dimensions. The size is then read back, not calculated, because Qt may hold
        // the window to its minimum size.
        d.resize(opened.width() + 60, opened.height() - 40);
        left = d.size();
        EXPECT_NE(left, opened);
    });
    // The action does not close the dialog, so whenShown() rejects it: the size must be kept after
    // a cancelled lookup too.
    host::SLCIPFCT(*session);
    EXPECT_FALSE(settings.fetch("Ventana SLCIPFCT", "Lugar").empty());
    QSize again;
    // Runs when the second dialog is already showing, so it reads the size the user would see.
    whenShown([&](host::LookupDialog &d) { again = d.size(); });
    host::SLCIPFCT(*session);
    EXPECT_EQ(again, left);
}

TEST_P(LookupsTest, opensAtTheCodeInTheBufferAndEnterSelects)
{
    auto &v = session->rec.VIA;
    for (auto [code, d] : {std::pair{"AER", "Aérea"}, {"MAR", "Marítima"}, {"TER", "Terrestre"}}) {
        v.clear();
        v.VIA = code;
        v.DESCRIPCION = d;
        ASSERT_TRUE(session->Access.VIA.insert());
    }
    // Without this the buffer would still hold TER, the last row inserted, and the final checks
    // would pass without a selection.
    v.clear();
    v.VIA = "MAR";
    session->GlobalRequest = 4;
    // Opening at MAR leaves MAR and TER in the list. Down moves from the first to the second and
    // Enter takes it, so the result is TER and not the code the lookup opened with.
    whenShown([](host::LookupDialog &d) {
        EXPECT_EQ(d.locator()->text(), "MAR");
        EXPECT_EQ(d.view()->model()->rowCount(), 2);
        QTest::keyClick(d.view(), Qt::Key_Down);
        QTest::keyClick(d.view(), Qt::Key_Return);
    });
    EXPECT_EQ(host::BRWVIA(*session), ui::LookupResult::Completed);
    EXPECT_EQ(session->rec.VIA.VIA, "TER");
    EXPECT_EQ(session->rec.VIA.DESCRIPCION, "Terrestre");
}

TEST_P(LookupsTest, cancelLeavesTheBufferAsItWas)
{
    addImputation("01", "FLETE", "Flete");
    session->rec.IPF.clear();
    session->rec.IPF.COMPANIA = "01";
    // A code that no row has, so loading a row by mistake would be noticed.
    session->rec.IPF.IMPUTACION = "XYZ";
    session->GlobalRequest = 4;
    whenShown([](host::LookupDialog &d) {
        // The locator opens with the code from the buffer; it is emptied so that "F" is the whole
        // text and the list stands on FLETE when Cancel is clicked.
        d.locator()->clear();
        QTest::keyClicks(d.locator(), "F");
        QTest::mouseClick(d.findChild<QPushButton *>("?Cancel"), Qt::LeftButton);
    });
    EXPECT_EQ(host::SLCIPFCT(*session), ui::LookupResult::Cancelled);
    EXPECT_EQ(session->GlobalResponse, 2);
    EXPECT_EQ(session->rec.IPF.IMPUTACION, "XYZ");
}

TEST_P(LookupsTest, viewRequestCannotSelect)
{
    addImputation("01", "FLETE", "Flete");
    // The company is left empty as well, yet one row is listed: the restriction comes from the
    // session's globals and not from this buffer.
    session->rec.IPF.clear();
    session->GlobalRequest = 6;
    whenShown([](host::LookupDialog &d) {
        EXPECT_FALSE(d.findChild<QPushButton *>("?Select")->isEnabled());
        EXPECT_EQ(d.view()->model()->rowCount(), 1);
        // Enter must do nothing here. The dialog stays open until whenShown() rejects it, which
        // explains the Cancelled result and the response 2 below.
        QTest::keyClick(d.view(), Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_EQ(host::SLCIPFCT(*session), ui::LookupResult::Cancelled);
    EXPECT_EQ(session->GlobalResponse, 2);
    EXPECT_TRUE(session->rec.IPF.IMPUTACION.empty());
}

TEST_P(LookupsTest, typingANameFindsItAndSaysWhenNothingMatches)
{
    addSuppliers();
    session->rec.PRO.clear();
    session->GlobalRequest = 4;
    whenShown([](host::LookupDialog &d) {
        QLineEdit *locator = d.locator();
        EXPECT_EQ(d.focusWidget(), locator);
        QTest::keyClicks(locator, "xyz");
        EXPECT_EQ(d.view()->model()->rowCount(), 0);
        EXPECT_EQ(d.notice()->text().toStdString(), "Ningún código ni nombre coincide con \"xyz\"");
        // Ctrl+A selects the old text so that typing replaces it; otherwise the search would be
        // for "xyzortiz".
        QTest::keyClick(locator, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(locator, "ortiz");
        EXPECT_EQ(d.view()->model()->rowCount(), 2);
        EXPECT_TRUE(d.notice()->text().isEmpty());
        // The name column shows a whole company name.
        const int nameWidth = d.view()->columnWidth(1);
        // Measured with a name longer than those in the table, so the width cannot come from the
        // rows loaded.
        EXPECT_GE(nameWidth, d.view()->fontMetrics().horizontalAdvance("Constructora Gómez S.A. y Compañía Ltda"));
        EXPECT_GE(d.width(), d.view()->columnWidth(0) + nameWidth + d.view()->columnWidth(2) + d.view()->columnWidth(3));
        // The matches are 800100 and 900400 in that order, so one step down followed by Enter
        // selects Pedro ORTIZ.
        QTest::keyClick(locator, Qt::Key_Down);
        QTest::keyClick(locator, Qt::Key_Return);
    });
    EXPECT_EQ(host::SLCPROCATG(*session), ui::LookupResult::Completed);
    EXPECT_EQ(session->rec.PRO.IDTERCERO, "900400");
    EXPECT_EQ(session->rec.PRO.RAZONSOCIAL, "Pedro ORTIZ");
}

// Codes show whole: a supplier's nine-digit code and its NIT with the check
// digit are not cut short.
TEST_P(LookupsTest, codesShowWhole)
{
    auto &r = session->rec.PRO;
    r.clear();
    r.IDTERCERO = "800123987";
    r.RAZONSOCIAL = "Suministros Industriales del Valle S.A.S.";
    r.NIT = "800123987-1";
    r.CIUDAD = "Cali";
    ASSERT_TRUE(session->Access.PRO.insert());
    session->rec.PRO.clear();
    session->GlobalRequest = 4;
    whenShown([](host::LookupDialog &d) {
        QTableView *view = d.view();
        ASSERT_EQ(view->model()->rowCount(), 1);
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            const QString shown = view->model()->index(0, c).data().toString();
            // Compares each column with the text its cell really shows, in the view's own font;
            // the extra 8 pixels keep a text that only just fits from passing.
            EXPECT_GE(view->columnWidth(c), view->fontMetrics().horizontalAdvance(shown) + 8) << shown.toStdString();
        }
    });
    host::SLCPROCATG(*session);
}

// Numbers stand to the right, their heading over them; texts and codes to
// the left.
TEST_P(LookupsTest, numbersAreRightAligned)
{
    addPaymentForm("CONTADO", "C");
    session->rec.FPF.clear();
    session->GlobalRequest = 4;
    whenShown([](host::LookupDialog &d) {
        QAbstractItemModel *m = d.view()->model();
        ASSERT_EQ(m->rowCount(), 1);
        const Qt::Alignment expected[] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight};   // code, name, days
        // `expected` has three entries, so the column count is asserted before the loop uses it as
        // an index.
        ASSERT_EQ(m->columnCount(), 3);
        for (int c = 0; c < 3; ++c) {
            const QString heading = m->headerData(c, Qt::Horizontal).toString();
            const auto cell = Qt::Alignment(m->index(0, c).data(Qt::TextAlignmentRole).toInt());
            const auto head = Qt::Alignment(m->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
            // The role also carries vertical flags such as AlignVCenter; the mask removes them so
            // that only the horizontal part is compared.
            EXPECT_EQ(cell & Qt::AlignHorizontal_Mask, expected[c]) << heading.toStdString();
            EXPECT_EQ(head & Qt::AlignHorizontal_Mask, expected[c]) << heading.toStdString();
        }
    });
    host::SLCFPF(*session);
}

// Makes the TEST_P tests above run; without an instantiation they are only defined.
TRAVO_INSTANTIATE_DB_TESTS(LookupsTest);

} // namespace
