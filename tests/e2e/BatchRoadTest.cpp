// One quotation of the demo walked along its whole road with travo-batch
// alone, on each engine: printed, answered (header, items, a cost line),
// evaluated, awarded by item and globally, ordered, its order reviewed and
// deleted, ordered again. The status and assignment queries are read at
// every step.

#include "support/BatchRunner.h"
#include "support/DbTest.h"

#include <regex>

namespace {

class BatchRoadTest : public testsupport::DbTest {
protected:
    testsupport::BatchResult batch(const std::string &args)
    {
        // As the demo's administrator.
        return runner_.run("--db '" + freshUrl() + "' --user ADMIN " + args);
    }
    // The quotation's row of the status query: "NRO\tsupplier\tissued\tanswered\tvia\t<status>\t<state>",
    // "\tVencida" after it when overdue.
    std::string state(const std::string &nro)
    {
        testsupport::BatchResult r = batch("status");
        EXPECT_EQ(r.code, 0) << r.err;
        std::smatch m;
        const std::regex row("(^|\n)" + nro + "(\t[^\t\n]*){4}\t([^\t\n]*)\t([^\t\n]*)(\t[^\n]*)?(\n|$)");
        return std::regex_search(r.out, m, row) ? m[3].str() + " " + m[4].str() : "(no listada)";
    }
    // The order numbers the assignment query shows for the quotation.
    std::vector<std::string> orders(const std::string &nro, std::string *out = nullptr)
    {
        testsupport::BatchResult r = batch("assignments " + nro);
        EXPECT_EQ(r.code, 0) << r.err;
        if (out)
            *out = r.out;
        std::vector<std::string> found;
        const std::regex line("\n    \t([0-9]+)\t");
        for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), line); it != std::sregex_iterator(); ++it)
            found.push_back((*it)[1].str());
        return found;
    }
    void step(const std::string &args)
    {
        testsupport::BatchResult r = batch(args);
        ASSERT_EQ(r.code, 0) << args << "\n" << r.out << r.err;
    }

    testsupport::BatchRunner runner_{TRAVO_BATCH_EXE, "travo-road"};
};

TEST_P(BatchRoadTest, aQuotationFromPrintedToOrderedAndBack)
{
    const std::string q = "00000001";
    const std::string one = "--criteria \"NroCotizacion=" + q + ".." + q + "\"";
    step("init --demo");
    EXPECT_EQ(state(q), " Generada");
    EXPECT_TRUE(orders(q).empty());

    step("print-requests " + one + " --pdf '" + (runner_.dir() / "solicitud.pdf").string() + "'");
    EXPECT_EQ(state(q), "1 Impresa");

    step("answer " + q + " --response-date 20.11.2025");
    step("answer " + q + " --item 0001 --qty 40 --price 12000");
    step("answer " + q + " --item 0002 --qty 20 --price 15000 --days 3");
    step("answer " + q + " --cost FLETE-NACIONAL --amount 5000");
    EXPECT_EQ(state(q), "2 Respuesta");
    std::string shown;
    orders(q, &shown);
    EXPECT_NE(shown.find("Costos:\n  Item C\tImputacion del Costo\tValor Costo\n  0001\tFLETE-NACIONAL\t5,000.00\n"),
              std::string::npos)
        << shown;

    step("evaluate --from " + q + " --to " + q + " --pdf '" + (runner_.dir() / "evaluacion.pdf").string() + "'");
    EXPECT_EQ(state(q), "3 Evaluada");

    step("award " + q + " --item 0001");
    EXPECT_EQ(state(q), "4 Adjudicada");
    step("award " + q);
    EXPECT_EQ(state(q), "4 Adjudicada");

    step("generate-orders " + one);
    EXPECT_EQ(state(q), "5 Con Orden");
    const std::vector<std::string> first = orders(q, &shown);
    ASSERT_EQ(first.size(), 2u) << shown;   // items 0001 and 0002, one order
    EXPECT_EQ(first[0], first[1]);

    step("delete-order " + first[0] + " --yes");
    EXPECT_TRUE(orders(q).empty());

    step("generate-orders " + one);
    EXPECT_EQ(state(q), "5 Con Orden");
    const std::vector<std::string> again = orders(q);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_NE(again[0], first[0]);
}

TRAVO_INSTANTIATE_DB_TESTS(BatchRoadTest);

} // namespace
