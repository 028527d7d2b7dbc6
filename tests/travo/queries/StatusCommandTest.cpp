// travo-batch status, run as a program on the test database.

#include "support/BatchCommandTest.h"
#include "support/QuoteRows.h"
#include "support/SessionTest.h"
#include "platform/date/Date.h"

#include <string>
#include <utility>

namespace {

// Runs the batch program's status command on rows written through the session and checks its exit
// code, its output and its error text. addQuote and addItem store the rows first and batch starts
// the program afterwards, so what a test expects has to be in the tables before that call. The
// helpers fix the fields the cases don't vary and leave key, number, supplier, status and item
// flag to the test. A quotation takes part only if it has an item, which is why the tests add
// items even where they look at the header alone.
class StatusCommandTest : public testsupport::BatchCommandTest<testsupport::SessionTest> {
protected:
    // The program has the database to itself.
    Result batch(QStringList args) { return batchAlone(std::move(args)); }

    void addQuote(const std::string &cns, const std::string &nro, const std::string &supplier,
                  const std::string &status)
    {
        testsupport::insertQuote(session(), {cns, nro, supplier, status}, [](host::CTZRecord &c) {
            c.FORMAPAGO = "CR30";
            c.TIPO_REQ = "C";
        });
    }
    // Ten offered at 100 pesos, in five days.
    void addItem(const std::string &cns, const std::string &item, const std::string &article,
                 const std::string &flag)
    {
        testsupport::insertItem(session(), {cns, item, article, "Articulo " + article, "UND", 10, 10, flag},
                                [](host::CTZIRecord &i) {
                                    i.UND_OFR = "UND";
                                    i.PCIO_UNT_OFR = 100;
                                    i.MONEDA_OFR = "COP";
                                    i.DIAS_ENTR = 5;
                                });
    }
};

TEST_P(StatusCommandTest, listsWhatTheStatusQueryShows)
{
    addQuote("C1", "00000001", "P1", "2");
    addItem("C1", "0001", "ART1", "2");
    addItem("C1", "0002", "ART2", "1");
    addQuote("C2", "00000002", "P2", "1");
    addItem("C2", "0001", "ART1", "1");
    addQuote("C3", "00000003", "P3", "R");
    addItem("C3", "0001", "ART1", "5");
    addQuote("C4", "00000004", "P1", "2");   // no items

    Result all = batch({"status"});
    EXPECT_EQ(all.code, 0) << all.err;
    // C4 is missing although its status is 2: a quotation without items isn't listed, even with no
    // filter given.
    EXPECT_EQ(all.out, "00000001\tP1\t09.01.2020\t\t\t2\tRespuesta\n"
                       "00000002\tP2\t09.01.2020\t\t\t1\tImpresa\n"
                       "00000003\tP3\t09.01.2020\t\t\tR\tRecibida\n");

    // All1 passes codes above "1", so C1 stays by its first item (flag 2) and its second (flag 1)
    // is left out. Just the first line is compared whole, because item lines follow it.
    Result answered = batch({"status", "--status", "All1", "--items"});
    EXPECT_EQ(answered.code, 0) << answered.err;
    EXPECT_EQ(answered.out.substr(0, answered.out.find('\n')), "00000001\tP1\t09.01.2020\t\t\t2\tRespuesta");
    EXPECT_NE(answered.out.find("  0001\tART1\t"), std::string::npos) << answered.out;
    EXPECT_EQ(answered.out.find("  0002\tART2"), std::string::npos) << answered.out;   // flag "1" hidden

    // The range takes in both ends: P1 and P2 are listed and P3 is not.
    Result bySupplier = batch({"status", "--criteria", "Proveedor=P1..P2"});
    EXPECT_EQ(bySupplier.code, 0) << bySupplier.err;
    EXPECT_EQ(bySupplier.out, "00000001\tP1\t09.01.2020\t\t\t2\tRespuesta\n"
                              "00000002\tP2\t09.01.2020\t\t\t1\tImpresa\n");

    Result bad = batch({"status", "--criteria", "Color=rojo"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("clasificacion desconocida"), std::string::npos) << bad.err;
}

// A request printed and past its answer-by date without a response shows
// "Vencida" after its state; --overdue lists only those.
TEST_P(StatusCommandTest, marksAndFiltersTheRequestsPastTheirAnswerByDate)
{
    // Dates are day numbers, so plain arithmetic moves them. Three days on either side keep the
    // result the same if midnight passes before the program runs.
    const int32_t past = date::today() - 3, ahead = date::today() + 3;
    const struct {
        const char *cns, *nro, *status;
        int32_t closing, response;
    } quotes[] = {
        {"C1", "00000001", "1", past, 0},       // overdue
        {"C2", "00000002", "1", ahead, 0},      // not yet
        {"C3", "00000003", "1", past, past},    // a response date: answered
        {"C4", "00000004", "2", past, 0},       // answered
        {"C5", "00000005", "", past, 0},        // never sent
        {"C6", "00000006", "1", 0, 0},          // no answer-by date
    };
    for (const auto &q : quotes) {
        testsupport::insertQuote(session(), {q.cns, q.nro, "P1", q.status}, [&](host::CTZRecord &c) {
            c.F_CIERRE = q.closing;
            c.F_RESPUESTA = q.response;
        });
        // The item is needed for the quotation to be listed at all; without it the unmarked cases
        // would pass for the wrong reason.
        addItem(q.cns, "0001", "ART1", q.status);
    }
    Result all = batch({"status"});
    ASSERT_EQ(all.code, 0) << all.err;
    std::string marked;
    // From each hit the search goes back to the line's start and takes the 8 characters of the
    // number. On the first line rfind gives npos, and npos + 1 wraps to 0, the start of the
    // output.
    for (std::size_t at = 0; (at = all.out.find("\tVencida\n", at)) != std::string::npos; ++at)
        marked += all.out.substr(all.out.rfind('\n', at) + 1, 8) + ";";
    EXPECT_EQ(marked, "00000001;") << all.out;

    Result overdue = batch({"status", "--overdue"});
    ASSERT_EQ(overdue.code, 0) << overdue.err;
    EXPECT_EQ(overdue.out, "00000001\tP1\t09.01.2020\t\t\t1\tImpresa\tVencida\n");
    // C4 has status 2 and a past date but counts as answered, so the two filters together leave
    // nothing. That is no error: code 0, empty output and the notice on the error stream.
    Result none = batch({"status", "--overdue", "--status", "2"});
    EXPECT_EQ(none.code, 0) << none.err;
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("ninguna cotización vencida sin respuesta"), std::string::npos) << none.err;
}

TRAVO_INSTANTIATE_DB_TESTS(StatusCommandTest);

} // namespace
