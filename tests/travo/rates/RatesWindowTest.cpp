// The rates browse and form, opened offscreen and driven by keys and
// their controls, on both engines.

#include "host/dictionary/Records.h"
#include "platform/date/Date.h"
#include "platform/ui/ScriptedSeams.h"
#include "support/OpenSecurity.h"
#include "support/RateRows.h"
#include "support/SessionTest.h"
#include "support/SignOnRows.h"
#include "travo/frame/Module.h"
#include "travo/rates/BrwTasa.h"
#include "travo/rates/FrmTasa.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

// Takes day, month, year, the order of the form's own texts: day(1, 7, 2027) is "01.07.2027" on
// screen and 2027-07-01 in the table.
int32_t day(int d, int m, int y) { return date::fromYmd(y, m, d); }

// Starts each test with three currencies and two USD rates, so the row counts, list positions and
// stored-rate texts expected below count from those. EUR and COP have no rate of their own.
class RatesWindowTest : public testsupport::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be tested here before the session is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        testsupport::registerAdministrator(session());
        module.setSeams(&seams);
        for (auto [code, name] : {std::pair{"COP", "Peso colombiano"}, std::pair{"USD", "Dólar"},
                                  std::pair{"EUR", "Euro"}})
            ASSERT_NO_FATAL_FAILURE(testsupport::insertCurrency(session(), code, name));
        addRate("USD", day(1, 1, 2027), 4000);
        addRate("USD", day(1, 7, 2027), 4100);
    }
    void addRate(const char *currency, int32_t from, double rate)
    {
        testsupport::insertRate(session(), currency, from, rate);
    }
    // Reads the table through the session's connection, so a test compares what was stored and not
    // what the list shows. Each rate reads as currency, date and value, closed by a semicolon.
    std::string rates() { return testsupport::rateList(session().db()); }
    // The form as the browse calls it, driven by keys once it is shown.
    void formRuns(std::function<void(travo::FrmTasa &)> drive)
    {
        // Only installs the handler: the form is built when a key in the browse calls for it.
        // drive is captured by copy because this function has returned by then.
        seams.onProcedure["FrmTasa"] = [this, drive] {
            travo::FrmTasa f(session(), module);
            if (!f.open()) {
                // A form that did not open still hands over its response; without this
                // GlobalResponse would keep the value of an earlier call.
                session().GlobalResponse = f.finish();
                return;
            }
            drive(f);
            session().GlobalResponse = f.finish();
        };
    }
    // Puts text in a field as a user would. The old content is selected first so that the keys
    // replace it, and the closing Tab tries to leave the field, which is where a refused value
    // keeps the focus. An ASSERT here ends the helper, not the test that called it.
    static void typeKeys(travo::Procedure &p, const char *name, const QString &text)
    {
        auto *e = p.control<QLineEdit>(name);
        ASSERT_TRUE(e) << name;
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
    }
    // Asks the window and not the application, so it answers even while the window is not the
    // active one.
    static QWidget *focused(travo::Procedure &p) { return p.window().focusWidget(); }
    static void show(travo::Procedure &p)
    {
        p.window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.window()));
    }
    // A key in the browse's list once it is the active window again, as it
    // is when the form over it has gone.
    static void listKey(travo::BrwTasa &w, Qt::Key key)
    {
        w.window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window()));
        // The application's focus widget is null while no window of it is active, so this shows
        // that the key will meet the list as it would from a real keyboard.
        ASSERT_EQ(QApplication::focusWidget(), w.control("?List"));
        QTest::keyClick(w.control("?List"), key);
    }

    // Declared before module so that it outlives it: members are destroyed in reverse order, and
    // the module is given a pointer to this one.
    ui::ScriptedSeams seams;
    travo::Module module{""};   // no INI file: nothing in the current folder
};

// Insert from the list, the form filled by keys: Tab from field to field,
// F4 in the currency for the currencies list, Enter for Aceptar.
TEST_P(RatesWindowTest, aRateAddedByKeysIsStoredAndNamed)
{
    // The expectations in here run inside the Insert keystroke sent to the list further down, not
    // at this point.
    formRuns([this](travo::FrmTasa &f) {
        show(f);
        auto *currency = f.control<QLineEdit>("?TRAVO_TASA:MONEDA");
        EXPECT_EQ(focused(f), currency);
        // The scripted choice sets the code alone, so the "Euro" expected beside it has to come
        // from the currency row that SetUp inserted.
        seams.onLookup["BRWMND"] = [this] {
            session().rec.MND.MONEDA = "EUR";
            return ui::LookupResult::Completed;
        };
        QTest::keyClick(currency, Qt::Key_F4);
        EXPECT_EQ(f.text("?TRAVO_TASA:MONEDA"), "EUR");
        EXPECT_EQ(f.text("?MND:DESCRIPCION"), "Euro");
        EXPECT_EQ(focused(f), currency) << "the focus back in the field after the lookup";
        QTest::keyClick(currency, Qt::Key_Tab);
        EXPECT_EQ(focused(f), f.control("?TRAVO_TASA:DESDE")) << "Tab skips the lookup button";
        typeKeys(f, "?TRAVO_TASA:DESDE", "15.03.2027");
        typeKeys(f, "?TRAVO_TASA:TASA", "4500.25");
        QTest::keyClick(focused(f), Qt::Key_Return);
    });
    travo::BrwTasa w(session(), module);
    ASSERT_TRUE(w.open());
    show(w);
    EXPECT_EQ(w.rates()->rowCount(), 2);
    EXPECT_EQ(w.rates()->cellText(0, 2).trimmed(), "4,000.000000");
    // The key returns once the form has been driven and finished, so the status text, the table
    // and the list can be checked straight after it.
    QTest::keyClick(w.control("?List"), Qt::Key_Insert);
    EXPECT_EQ(seams.procedures, std::vector<std::string>{"FrmTasa"});
    EXPECT_EQ(w.statusText(), "Tasa EUR desde 15.03.2027: 4,500.250000 (nueva)");
    EXPECT_EQ(rates(), "EUR 2027-03-15 4500.25;USD 2027-01-01 4000;USD 2027-07-01 4100;");
    EXPECT_EQ(w.rates()->rowCount(), 3);
    w.finish();
}

// Each value is refused at its field with the reason, the focus kept there.
TEST_P(RatesWindowTest, valuesAreRefusedAtTheirField)
{
    // No browse calls the form here, so the test sets the request itself, before the form is
    // built.
    session().GlobalRequest = ui::Request::Insert;
    travo::FrmTasa f(session(), module);
    ASSERT_TRUE(f.open());
    show(f);
    // An empty says asks for some message without comparing its text. lookups is the whole list of
    // lookups the value may open, so an empty one means that none was called.
    const struct {
        const char *name;
        const char *field;
        const char *typed;
        const char *says;
        std::vector<std::string> lookups;
    } cases[] = {
        {"the company's currency", "?TRAVO_TASA:MONEDA", "cop", "La moneda COP es la de la compañía: su tasa es siempre 1",
         {}},
        {"a code not in MND, its lookup left", "?TRAVO_TASA:MONEDA", "XYZ",
         "La moneda XYZ no existe en las monedas (MND)", {"BRWMND"}},
        {"an impossible date", "?TRAVO_TASA:DESDE", "31.02.2027", "", {}},
        {"a rate of 0", "?TRAVO_TASA:TASA", "0", "La tasa debe ser mayor que cero", {}},
        {"a negative rate", "?TRAVO_TASA:TASA", "-3", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one form and one set of seams; clearing the record makes the messages
        // and lookups checked below those of this case.
        seams.clearRecord();
        typeKeys(f, c.field, c.typed);
        ASSERT_FALSE(seams.messages.empty());
        if (*c.says) {
            EXPECT_EQ(seams.messages.back().text, c.says);
        }
        EXPECT_EQ(focused(f), f.control(c.field));
        EXPECT_EQ(seams.lookups, c.lookups);
    }

    // A currency and date that already have a rate: refused at Aceptar.
    seams.clearRecord();
    // Three values that are each valid alone: just the pair of USD and 01.07.2027 clashes with a
    // stored rate, so the refusal waits for Aceptar. The single message counted below also shows
    // that the fields raised none.
    typeKeys(f, "?TRAVO_TASA:MONEDA", "USD");
    EXPECT_EQ(seams.lookups, std::vector<std::string>{}) << "a currency there needs no lookup";
    EXPECT_EQ(f.text("?MND:DESCRIPCION"), "Dólar");
    typeKeys(f, "?TRAVO_TASA:DESDE", "01.07.2027");
    typeKeys(f, "?TRAVO_TASA:TASA", "4200");
    QTest::keyClick(focused(f), Qt::Key_Return);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "Ya hay una tasa de USD desde 01.07.2027 (4,100.000000)");
    EXPECT_TRUE(f.isOpen());
    QTest::keyClick(focused(f), Qt::Key_Escape);
    EXPECT_EQ(f.finish(), ui::RequestCancelled);
    EXPECT_EQ(rates(), "USD 2027-01-01 4000;USD 2027-07-01 4100;");
}

// Enter on a rate changes it (its currency and date stay), Delete asks and
// deletes; a No keeps it. The status bar names each change.
TEST_P(RatesWindowTest, enterChangesTheRateAndDeleteAsksFirst)
{
    travo::BrwTasa w(session(), module);
    ASSERT_TRUE(w.open());
    show(w);
    // Row 1 is the USD rate from July; row 0 is the one from January.
    w.rates()->select(1);
    formRuns([this](travo::FrmTasa &f) {
        show(f);
        EXPECT_TRUE(f.isDisabled("?TRAVO_TASA:MONEDA"));
        EXPECT_TRUE(f.isDisabled("?TRAVO_TASA:DESDE"));
        EXPECT_EQ(focused(f), f.control("?TRAVO_TASA:TASA"));
        typeKeys(f, "?TRAVO_TASA:TASA", "4150.5");
        QTest::keyClick(focused(f), Qt::Key_Return);
    });
    QTest::keyClick(w.control("?List"), Qt::Key_Return);
    EXPECT_EQ(w.statusText(), "Tasa USD desde 01.07.2027: 4,150.500000 (antes 4,100.000000)");
    EXPECT_EQ(rates(), "USD 2027-01-01 4000;USD 2027-07-01 4150.5;");

    // Aceptar on the rate as it was: the list says nothing changed.
    w.rates()->select(1);
    // Replaces the earlier handler, which would otherwise type 4150.5 again instead of leaving the
    // rate untouched.
    formRuns([](travo::FrmTasa &f) {
        show(f);
        QTest::keyClick(focused(f), Qt::Key_Return);
    });
    listKey(w, Qt::Key_Return);
    EXPECT_EQ(w.statusText(), "Tasa USD desde 01.07.2027: 4,150.500000 (sin cambios: ya era esa)");
    EXPECT_EQ(rates(), "USD 2027-01-01 4000;USD 2027-07-01 4150.5;");

    // A delete needs no keys in the form, so the handler just opens and finishes it. The question
    // is answered from seams.answers, which must be filled before the key is sent.
    formRuns([](travo::FrmTasa &) {});
    w.rates()->select(0);
    seams.answers.push_back(ui::No);
    listKey(w, Qt::Key_Delete);
    ASSERT_FALSE(seams.messages.empty());
    EXPECT_EQ(seams.messages.back().text, "¿Desea borrar la tasa de USD desde 01.01.2027 (4,000.000000)?");
    EXPECT_EQ(w.statusText(), "Sin cambios");
    EXPECT_EQ(rates(), "USD 2027-01-01 4000;USD 2027-07-01 4150.5;");
    w.rates()->select(0);
    seams.answers.push_back(ui::Yes);
    listKey(w, Qt::Key_Delete);
    EXPECT_EQ(w.statusText(), "Tasa USD desde 01.01.2027 borrada (era 4,000.000000)");
    EXPECT_EQ(rates(), "USD 2027-07-01 4150.5;");
    EXPECT_EQ(w.rates()->rowCount(), 1);
    listKey(w, Qt::Key_Escape);
    // The browse ends as cancelled after Escape even though a rate was changed and another deleted
    // from it.
    EXPECT_EQ(w.finish(), ui::RequestCancelled);
}

// Without the right to add, the browse has no Insertar (nor its key); the
// form opened for insert all the same refuses at Aceptar, storing nothing.
TEST_P(RatesWindowTest, aRightLackingTakesItsButtonAndIsRefusedByTheForm)
{
    module.setSecurityFactory(testsupport::openSecurityFactory());
    host::SecurityGlobals &z = session().ZUL;
    // Of the three rights just A_ADI is 0, and of the three buttons just ?Insert is expected
    // hidden.
    z.A_ADI = 0;
    z.A_MOD = 1;
    z.A_BOR = 1;
    {
        travo::BrwTasa w(session(), module);
        ASSERT_TRUE(w.open());
        EXPECT_TRUE(w.isHidden("?Insert"));
        EXPECT_FALSE(w.isHidden("?Change"));
        EXPECT_FALSE(w.isHidden("?Delete"));
        show(w);
        listKey(w, Qt::Key_Insert);
        EXPECT_TRUE(seams.procedures.empty());
        w.finish();
    }
    session().GlobalRequest = ui::Request::Insert;
    travo::FrmTasa f(session(), module);
    ASSERT_TRUE(f.open());
    show(f);
    typeKeys(f, "?TRAVO_TASA:MONEDA", "EUR");
    typeKeys(f, "?TRAVO_TASA:DESDE", "01.01.2027");
    typeKeys(f, "?TRAVO_TASA:TASA", "4500");
    // Drops whatever filling the fields recorded, so the one message counted below is the refusal
    // at Aceptar.
    seams.clearRecord();
    QTest::keyClick(focused(f), Qt::Key_Return);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "No tiene derechos para ejecutar este procedimiento");
    EXPECT_TRUE(f.isOpen());
    QTest::keyClick(focused(f), Qt::Key_Escape);
    EXPECT_EQ(f.finish(), ui::RequestCancelled);
    EXPECT_EQ(rates(), "USD 2027-01-01 4000;USD 2027-07-01 4100;");
}

// A rate changed or deleted by another user while the form had it open is
// not overwritten: Aceptar says so and stores nothing.
TEST_P(RatesWindowTest, aRateChangedMeanwhileIsNotOverwritten)
{
    // A connection of its own plays the other user, apart from the session the form works with.
    std::unique_ptr<db::Connection> other = connect();
    ASSERT_TRUE(other);
    for (const char *meanwhile : {"UPDATE TRAVO_TASA SET TASA = 4200 WHERE DESDE = ?", "DELETE FROM TRAVO_TASA WHERE DESDE = ?"}) {
        SCOPED_TRACE(meanwhile);
        // Without a browse to select the rate, its key is put in the record by hand before the
        // form opens for change.
        host::TRAVO_TASARecord &r = session().rec.TRAVO_TASA;
        r.clear();
        r.MONEDA = "USD";
        r.DESDE = day(1, 7, 2027);
        session().GlobalRequest = ui::Request::Change;
        travo::FrmTasa f(session(), module);
        ASSERT_TRUE(f.open());
        show(f);
        typeKeys(f, "?TRAVO_TASA:TASA", "4150");
        // Has to come after the form has read the rate and before Aceptar: any earlier, the form
        // would open on the new state and find no conflict. The first pass leaves 4200 stored,
        // which the second pass opens and then sees deleted.
        ASSERT_TRUE(other->exec(meanwhile, {db::DayNumber{day(1, 7, 2027)}})) << other->error().message;
        // Taken after the other user's change, so the comparison below expects that change to
        // stand and 4150 to be absent.
        const std::string there = rates();
        seams.clearRecord();
        QTest::keyClick(focused(f), Qt::Key_Return);
        ASSERT_EQ(seams.messages.size(), 1u);
        // Compares the part of the text that both the changed and the deleted rate must give.
        EXPECT_NE(seams.messages[0].text.find("no se guardó nada"), std::string::npos) << seams.messages[0].text;
        EXPECT_TRUE(f.isOpen());
        EXPECT_EQ(rates(), there);
        QTest::keyClick(focused(f), Qt::Key_Escape);
        EXPECT_EQ(f.finish(), ui::RequestCancelled);
    }
    EXPECT_EQ(rates(), "USD 2027-01-01 4000;");
}

// TEST_P bodies are just patterns until the suite is instantiated; without this line none of the
// tests above would run.
TRAVO_INSTANTIATE_DB_TESTS(RatesWindowTest);

} // namespace
