// travo-batch rates: the list, a rate added, changed and deleted, the
// values refused, and the rights of the rates browse and form; both engines.

#include "host/dictionary/Records.h"
#include "platform/date/Date.h"
#include "support/BatchCommandTest.h"
#include "support/RateRows.h"
#include "support/SessionTest.h"

#include <gtest/gtest.h>

namespace {

// Runs the batch program's rates command and checks its messages, its exit code and the rows it
// leaves behind. The fixture stores three currencies and one USD rate; batch starts the program,
// and rates reads the table back through the test's own connection. A refusal is thus checked
// twice, by its message and by unchanged rows. For the cases about rights, buyer rewrites the
// rights of group CMP before a run, and the command line names ANA as the user.
bool has(const std::string &text, const std::string &piece) { return text.find(piece) != std::string::npos; }

class RatesCommandTest : public testsupport::BatchCommandTest<testsupport::SessionTest> {
protected:
    void SetUp() override
    {
        BatchCommandTest::SetUp();
        // Stops here if the base class skipped or failed, since its return doesn't end this
        // function.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The currencies come first because a rate is refused for a code missing from MND. COP is
        // stored too, so that its refusal comes from being the company's currency and not from
        // being unknown.
        for (const char *m : {"COP", "USD", "EUR"})
            ASSERT_NO_FATAL_FAILURE(testsupport::insertCurrency(session(), m));
        addRate("USD", date::fromYmd(2027, 1, 1), 4000);
    }
    void addRate(const char *currency, int32_t from, double rate)
    {
        testsupport::insertRate(session(), currency, from, rate);
    }
    std::string rates() { return testsupport::rateList(db()); }
    // A buyer of group CMP with these rights on the browse and on the form.
    void buyer(const std::string &browse, const std::string &form)
    {
        testsupport::registerUser(session(), "ANA", false, "CMP");
        // Removes what an earlier case granted, so each call starts from the rights given to it
        // and nothing else.
        ASSERT_TRUE(db().exec("DELETE FROM ZPRC WHERE GRUPO = 'CMP'"));
        // The digits stand for adding, changing and deleting, in that order: "101" stores A_ADI 1,
        // A_MOD 0 and A_BOR 1. An empty string stores no row, which means no right to run the
        // procedure at all. Any other string needs its three digits, as they are read by position.
        for (auto [procedure, rights] : {std::pair{"travo:BrwTasa", browse}, std::pair{"travo:FrmTasa", form}})
            if (!rights.empty()) {
                ASSERT_TRUE(db().exec("INSERT INTO ZPRC (APLICACION, PROCESO, GRUPO, EJECUTAR, A_ADI, A_MOD, A_BOR, "
                                      "A_VERONLY) VALUES ('COMPRAS', ?, 'CMP', 1, ?, ?, ?, 0)",
                                      {std::string(procedure), int64_t(rights[0] == '1'), int64_t(rights[1] == '1'),
                                       int64_t(rights[2] == '1')}))
                    << db().error().message;
            }
    }
};

TEST_P(RatesCommandTest, listsAddsChangesAndDeletesSayingWhatChanged)
{
    Result r = batch({"rates"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "USD\t01.01.2027\t4,000.000000\n");

    // The code may be in small letters and the date without leading zeros; the answer shows both
    // in full form, USD and 01.02.2027.
    r = batch({"rates", "set", "usd", "4100.5", "--from", "1.2.2027"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Tasa USD desde 01.02.2027: 4,100.500000 (nueva)\n");
    // Currency and date together identify a rate. This date has one already, so set changes it and
    // tells the old value instead of adding a second row. The comma only groups thousands.
    r = batch({"rates", "set", "USD", "3,990.25", "--from", "01.01.2027"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Tasa USD desde 01.01.2027: 3,990.250000 (antes 4,000.000000)\n");
    // The rate it holds already: said so, not "changed" from itself.
    r = batch({"rates", "set", "USD", "3990.25", "--from", "01.01.2027"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Tasa USD desde 01.01.2027: 3,990.250000 (sin cambios: ya era esa)\n");
    r = batch({"rates", "set", "EUR", "4500", "--from", "15.03.2027"});
    ASSERT_EQ(r.code, 0) << r.err;

    r = batch({"rates"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "EUR\t15.03.2027\t4,500.000000\n"
                     "USD\t01.01.2027\t3,990.250000\n"
                     "USD\t01.02.2027\t4,100.500000\n");

    r = batch({"rates", "delete", "USD", "--from", "01.02.2027"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Tasa USD desde 01.02.2027 borrada (era 4,100.500000)\n");
    // The same deletion again finds nothing, which is an error with code 1 and not a silent
    // success.
    r = batch({"rates", "delete", "USD", "--from", "01.02.2027"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(has(r.err, "No hay una tasa de USD desde 01.02.2027")) << r.err;
    // Reads the table itself, so the result doesn't rest on what the program says about its own
    // work.
    EXPECT_EQ(rates(), "EUR 2027-03-15 4500;USD 2027-01-01 3990.25;");
}

TEST_P(RatesCommandTest, refusesWhatTheFormRefusesAndStoresNothing)
{
    const std::string before = rates();
    // Code 1 is for values that are refused, a missing --from among them, and code 2 for a command
    // with a word missing or unknown. "-5" has to arrive as a rate and not be taken for an option,
    // and 1.1234567 has one decimal more than the six shown in the list.
    const struct {
        const char *name;
        QStringList args;
        int code;
        const char *says;
    } cases[] = {
        {"an unknown currency", {"rates", "set", "XYZ", "10", "--from", "01.01.2027"}, 1,
         "La moneda XYZ no existe en las monedas (MND)"},
        {"the company's currency", {"rates", "set", "COP", "1", "--from", "01.01.2027"}, 1,
         "La moneda COP es la de la compañía: su tasa es siempre 1"},
        {"an impossible date", {"rates", "set", "USD", "10", "--from", "31.02.2027"}, 1, "(--from 31.02.2027)"},
        {"no date", {"rates", "set", "USD", "10"}, 1, "Indique la fecha desde la que rige la tasa"},
        {"a rate of 0", {"rates", "set", "USD", "0", "--from", "01.01.2027"}, 1, "La tasa debe ser mayor que cero"},
        {"a negative rate", {"rates", "set", "USD", "-5", "--from", "01.01.2027"}, 1, "(tasa -5)"},
        {"more decimals than the rate holds", {"rates", "set", "USD", "1.1234567", "--from", "01.01.2027"}, 1,
         "(tasa 1.1234567)"},
        {"not a number", {"rates", "set", "USD", "mucho", "--from", "01.01.2027"}, 1, "(tasa mucho)"},
        {"no rate", {"rates", "set", "USD", "--from", "01.01.2027"}, 2, "rates set lleva la moneda y la tasa"},
        {"an unknown word", {"rates", "put", "USD"}, 2, "rates lleva set o delete"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = batch(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_TRUE(has(r.err, c.says)) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(rates(), before);
}

// The rights of the window the command stands for: the browse's button
// and the form's own right for what is done (a change needs A_MOD, a new
// rate A_ADI, a deletion A_BOR).
TEST_P(RatesCommandTest, eachWriteNeedsTheFormsRightForIt)
{
    const std::string before = rates();
    const QStringList change{"--user", "ANA", "rates", "set", "USD", "4100", "--from", "01.01.2027"};
    // Differs from change in the date alone. USD has a rate from 01.01.2027 and none from
    // 01.02.2027, so the same set command needs A_MOD there and A_ADI here.
    const QStringList add{"--user", "ANA", "rates", "set", "USD", "4100", "--from", "01.02.2027"};
    const QStringList remove{"--user", "ANA", "rates", "delete", "USD", "--from", "01.01.2027"};
    const struct {
        const char *name;
        std::string browse, form;
        QStringList args;
        const char *says;
    } cases[] = {
        {"no right to the browse", "", "111", {"--user", "ANA", "rates"},
         "travo:BrwTasa: No tiene derechos para ejecutar este procedimiento"},
        {"a change without A_MOD", "111", "101", change, "No tiene derecho de modificar en Tasa de Cambio"},
        {"a new rate without A_ADI", "111", "011", add, "No tiene derecho de adicionar en Tasa de Cambio"},
        {"a deletion without A_BOR", "111", "110", remove, "No tiene derecho de borrar en Tasa de Cambio"},
        {"the browse's Insertar hidden", "011", "111", add, "\"Insertar\" (?Insert) está oculto"},
        {"no right to the form", "111", "", change, "travo:FrmTasa: No tiene derechos para ejecutar"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        buyer(c.browse, c.form);
        const Result r = batch(c.args);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_TRUE(has(r.err, c.says)) << r.err;
        EXPECT_EQ(r.out, "");
        // Compared inside the loop, since a write let through in one case would change what the
        // next one meets.
        EXPECT_EQ(rates(), before);
    }
    // The counterpart: the right to change is enough for a change, without those to add or delete.
    // The old value 4,000 in the answer also shows that the refused runs left the rate alone.
    buyer("111", "010");
    const Result r = batch(change);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Tasa USD desde 01.01.2027: 4,100.000000 (antes 4,000.000000)\n");
}

TRAVO_INSTANTIATE_DB_TESTS(RatesCommandTest);

} // namespace
