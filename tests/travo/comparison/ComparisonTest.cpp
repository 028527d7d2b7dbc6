// The comparison table worked out by hand on the fixture, on both engines.

#include "ComparisonFixture.h"

#include "travo/criteria/CriteriaQueue.h"

using namespace comparisontest;
using travo::ComparisonSelection;
using travo::ComparisonTable;

namespace {

// Adds nothing to the fixture of ComparisonTest. It gives the reader's tests a suite name of their
// own, which the instantiation at the end of the file needs.
class ComparisonReadTest : public ComparisonTest {};

// Q2's first offer carries the full conversion. 0.30 USD at 4000 is 1200 COP a CJA, and over the
// factor 12 that is 100 COP a UND. The quantity goes the other way: 1 CJA times 12 is 12 UND, so
// the total is 1200.
TEST_P(ComparisonReadTest, offersAreConvertedToTheRequestedUnitAndTheCompanyCurrency)
{
    // The columns come in the order of the quotation numbers, so Q1, Q2 and Q3 are columns 0, 1
    // and 2 in all that follows.
    const ComparisonTable t = readAll();
    ASSERT_EQ(t.columns.size(), 3u);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.columns[0].number, "00000001");
    EXPECT_EQ(t.columns[0].supplierName, "Uno");
    EXPECT_EQ(t.columns[0].paymentName, "Credito 30 dias");
    EXPECT_EQ(t.columns[0].discountDays, 15);
    EXPECT_EQ(t.rows[0].article, "ART1");
    EXPECT_EQ(t.rows[0].unit, "UND");
    EXPECT_DOUBLE_EQ(t.rows[0].requested, 10);
    EXPECT_EQ(t.rows[1].article, "ART2");

    // quantity is in the requested unit, and unitPrice and total are in COP except where marks
    // says that the offer could not be converted. Then they keep the offer's own figures, as in
    // the euro case.
    struct Case {
        const char *name;
        std::size_t row, column;
        bool offered;
        double quantity, unitPrice, total;
        unsigned marks;
    } cases[] = {
        {"same unit and currency", 0, 0, true, 10, 100, 1000, travo::MarkNone},
        {"a box of 12 in dollars ties and wins on days", 0, 1, true, 12, 100, 1200, travo::MarkBest},
        {"euros without a rate stay as offered", 0, 2, true, 10, 1, 10, travo::MarkNoRate},
        {"cheapest", 1, 0, true, 5, 50, 250, travo::MarkBest},
        {"less than asked for", 1, 1, true, 4, 80, 320, travo::MarkPartial},
        {"withdrawn offer is empty", 1, 2, false, 0, 0, 0, travo::MarkNone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const travo::ComparisonCell &cell = t.cell(c.row, c.column);
        EXPECT_EQ(cell.offered, c.offered);
        EXPECT_NEAR(cell.quantity, c.quantity, 1e-9);
        EXPECT_NEAR(cell.unitPrice, c.unitPrice, 1e-9);
        EXPECT_NEAR(cell.total, c.total, 1e-9);
        // The whole set of marks is compared, so a mark too many fails as well as a missing one.
        EXPECT_EQ(cell.marks, c.marks);
    }
    // The original offer is kept for the tooltip.
    EXPECT_EQ(t.cell(0, 1).currency, "USD");
    EXPECT_EQ(t.cell(0, 1).unit, "CJA");
    EXPECT_DOUBLE_EQ(t.cell(0, 1).offeredPrice, 0.30);
    EXPECT_EQ(t.originalText(0, 1), "0.30 USD por CJA (1.00 CJA)");
    EXPECT_EQ(t.originalText(1, 2), "oferta retirada");
    // Q1 and Q2 tie at 100 a UND, and Q2's 4 days beat Q1's 5. Q3's bare figure of 1 is lower than
    // both, but it is in EUR and must not compete.
    EXPECT_EQ(t.rows[0].best, 1);
    EXPECT_EQ(t.rows[1].best, 0);
    EXPECT_NE(t.markText(0, 2).find("sin tasa de cambio de EUR"), std::string::npos) << t.markText(0, 2);
    EXPECT_NE(t.markText(0, 2).find("no se convierte ni entra en la mejor oferta ni en los totales"), std::string::npos);
    EXPECT_EQ(t.markText(1, 1), "parcial: 4.00 de 5.00 KG");
    EXPECT_EQ(t.markText(0, 1), "mejor oferta");

    // Without a response date there is no day to take a rate on: said so.
    ASSERT_TRUE(s().db().exec("UPDATE CTZ SET F_RESPUESTA = NULL WHERE CNSCTZ = 'Q2'"));
    const ComparisonTable undated = readAll();
    // The rate source still knows USD here. What is missing is the day to ask it for, so the text
    // must give that reason and not just name the currency.
    EXPECT_EQ(undated.markText(0, 1), "sin tasa de cambio de USD: la cotización no tiene fecha de respuesta; no se "
                                      "convierte ni entra en la mejor oferta ni en los totales");
}

// The grand total is the offers less the discount plus the costs. For Q1 the offers are 1000 + 250
// = 1250, 10 % of that is 125, and the costs are 1000 - 200 = 800, which gives 1925. For Q2 they
// are 1200 + 320 = 1520 and 5 USD at 4000 = 20000, which gives 21520.
TEST_P(ComparisonReadTest, suppliersAreTotalledWithTheirDiscountAndCostLines)
{
    const ComparisonTable t = readAll();
    ASSERT_EQ(t.columns.size(), 3u);
    struct Case {
        const char *name;
        double offers, discount, costs, grand;
        int comparable;
        int32_t slowest;
    } cases[] = {
        {"Q1: 10 % off, a freight less a credit", 1250, 125, 800, 1925, 2, 5},
        {"Q2: a cost of 5 dollars", 1520, 0, 20000, 21520, 2, 4},
        {"Q3: nothing it offers is converted", 0, 0, 0, 0, 0, 7},
    };
    // cases is read by column index, so its entries must stay in the order of the quotation
    // numbers.
    for (std::size_t k = 0; k < 3; ++k) {
        const Case &c = cases[k];
        SCOPED_TRACE(c.name);
        const travo::ComparisonColumn &col = t.columns[k];
        EXPECT_NEAR(col.offersTotal, c.offers, 1e-6);
        EXPECT_NEAR(col.discount, c.discount, 1e-6);
        EXPECT_NEAR(col.costsTotal, c.costs, 1e-6);
        EXPECT_NEAR(col.grandTotal, c.grand, 1e-6);
        EXPECT_EQ(col.comparable, c.comparable);
        // Days need no exchange rate: Q3 has no comparable offer and zero totals, yet its 7 days
        // are still reported.
        EXPECT_EQ(col.slowest, c.slowest);
    }
    EXPECT_EQ(t.columns[1].costCurrency, "USD");
    // The cost row holds a positive 200 and its DBCR of "CR" turns the sign, so a credit lowers
    // the total.
    EXPECT_NEAR(t.columns[0].costs[1].converted, -200, 1e-9);
    // Q3's grand total of 0 is the lowest number of the three but comes from having nothing
    // converted, so it must not win. Q1's 1925 against Q2's 21520 decides.
    EXPECT_EQ(t.cheapest, 0);
    // A supplier is as fast as its slowest item: Q2 needs 4 days, Q1 needs 5 and Q3 needs 7.
    EXPECT_EQ(t.fastest, 1);
}

// ART1 has two orders, and OC2 of day 81500 wins over OC1 of day 81000. For ART2 the latest order
// is OC4 of day 81900, but it belongs to warehouse 02, so OC3 of day 81200 must be found.
TEST_P(ComparisonReadTest, lastPurchasesAreTheLatestOrderOfTheWarehouseConvertedAsTheEvaluationDoes)
{
    const ComparisonTable t = readAll();
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_TRUE(t.rows[0].last.found);
    EXPECT_EQ(t.rows[0].last.order, "OC2");
    EXPECT_NEAR(t.rows[0].last.converted, 95, 1e-9);
    // 0.06 a gram, over the KG->G factor 0.001 (requisition type "S").
    EXPECT_EQ(t.rows[1].last.order, "OC3");
    EXPECT_NEAR(t.rows[1].last.price, 60, 1e-9);
}

TEST_P(ComparisonReadTest, anOfferInAUnitWithoutAUsableConversionIsLeftOutOfTheBest)
{
    // The value -1 stands for having no conversion row at all, while 0 is really inserted as a
    // factor. Both must end the same way, and a factor of 0 must not be divided by.
    for (double factor : {-1.0, 0.0}) {
        SCOPED_TRACE(factor < 0 ? "no conversion" : "factor 0");
        // Each pass starts without a conversion to LB, so the result does not hang on the order of
        // the two factors.
        ASSERT_TRUE(s().db().exec("DELETE FROM UNC WHERE UNIDAD_A = 'LB'"));
        if (factor == 0)
            addConversion("KG", "LB", 0);
        ASSERT_TRUE(s().db().exec("UPDATE CTZI SET UND_OFR = 'LB' WHERE CNSCTZ = 'Q1' AND ITEM_CTZ = '0002'"));
        const ComparisonTable t = readAll();
        ASSERT_EQ(t.rows.size(), 2u);
        const travo::ComparisonCell &cell = t.cell(1, 0);
        EXPECT_EQ(cell.marks, travo::MarkNoUnit);
        EXPECT_NEAR(cell.unitPrice, 50, 1e-9);
        // With Q1's 50 a KG out of the running, Q2's 80 becomes the best although it covers 4 of
        // the 5 KG. A partial offer can be the best one.
        EXPECT_EQ(t.rows[1].best, 1);
        // Only ART1's 1000 is left in the sum; the 250 of the item now offered in LB is dropped.
        EXPECT_NEAR(t.columns[0].offersTotal, 1000, 1e-6);
        EXPECT_NE(t.markText(1, 0).find("sin conversión de KG a LB"), std::string::npos) << t.markText(1, 0);
        // Q1 no longer offers every article comparably: Q2 is the cheapest whole supplier.
        EXPECT_EQ(t.cheapest, 1);
    }
}

TEST_P(ComparisonReadTest, selectionsTakeTheirQuotationsOfTheSignOnsWarehouse)
{
    // Another warehouse's quotation of the same requisition is never compared.
    testsupport::insertQuote(s(), {"Q4", "00000002", "P1", "3", "01", "02"});
    // Q4 shares its number with Q2, and at 1 COP and 1 day it would win ART1 if it got in. addItem
    // writes BODEGA "01" on the item, so the other warehouse stands on the quotation's row alone.
    addItem("Q4", "0001", "0001", "ART1", "UND", 10, 10, "UND", 1, "COP", 1);
    // A quotation of another requisition.
    addQuote("Q5", "00000005", "P1");
    // Inserted directly because addItem ties each item to requisition R1. Q5 must belong to R2, so
    // that the number ranges find it and the requisition of Q2 does not.
    testsupport::insertItem(s(), {"Q5", "0001", "ART9", "Otro", "UND", 1, 1, "3"},
                            [](host::CTZIRecord &i) { i.CNSRQU = "R2"; i.ITEM_RQU = "0001"; });

    travo::CriteriaQueue suppliers;
    travo::fillStandardRows(suppliers);
    // One standard row gets bounds, suppliers P2 to P3. That leaves Q2 and Q3, since Q1 and Q5 are
    // both from P1.
    for (host::QCLRow &row : suppliers)
        if (row.CLASIFICA.clipped() == "Proveedor") {
            row.CNS = 1;
            row.DESDE = "P2";
            row.HASTA = "P3";
        }
    struct Case {
        const char *name;
        ComparisonSelection selection;
        const char *numbers;
    } cases[] = {
        {"the requisition of a quotation", ComparisonSelection::requisitionOf("Q2"), "00000001 00000002 00000003 "},
        {"a range of numbers", ComparisonSelection::range("00000002", "00000005"), "00000002 00000003 00000005 "},
        {"criteria", ComparisonSelection::byCriteria(suppliers), "00000002 00000003 "},
        {"an empty range", ComparisonSelection::range("00000009", "00000009"), ""},
        // Numbers typed without their zeros are the quotations' numbers.
        {"a range typed short", ComparisonSelection::range("2", " 5 "), "00000002 00000003 00000005 "},
        {"a range from 0", ComparisonSelection::range("0", "3"), "00000001 00000002 00000003 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // read() fails the test when the reader returns no table, so the empty range must give a
        // table without columns and not an error.
        const ComparisonTable t = read(c.selection);
        std::string numbers;
        for (const travo::ComparisonColumn &col : t.columns)
            numbers += col.number + " ";
        EXPECT_EQ(numbers, c.numbers);
    }
}

TEST_P(ComparisonReadTest, criteriaNamingAColumnOutsideTheQuotationAreRefused)
{
    travo::CriteriaQueue queue;
    travo::fillStandardRows(queue);
    queue[0].CNS = 1;
    queue[0].CAMPO = "PRO.RAZONSOCIAL";
    queue[0].DESDE = "A";
    queue[0].HASTA = "Z";
    // The reader is used directly here, since read() of the fixture would report the expected
    // refusal as a failure.
    travo::ComparisonReader reader(s(), rates());
    EXPECT_FALSE(reader.read(ComparisonSelection::byCriteria(queue)));
    EXPECT_FALSE(reader.error().empty());
}

TEST_P(ComparisonReadTest, chooseBestTakesTheBestOfEveryRowAndAChoiceHoldsOneCellPerRow)
{
    const ComparisonTable t = readAll();
    travo::ComparisonChoice choice(t);
    EXPECT_EQ(choice.count(), 0);
    choice.chooseBest();
    EXPECT_EQ(choice.chosen(0), 1);
    EXPECT_EQ(choice.chosen(1), 0);
    // An offer without a rate is never picked as the best but may be chosen by hand. Choosing it
    // replaces column 1 of the same row.
    EXPECT_TRUE(choice.choose(0, 2));
    EXPECT_EQ(choice.chosen(0), 2);
    // The refused choice must leave the row's earlier choice, column 0, in place.
    EXPECT_FALSE(choice.choose(1, 2)) << "a withdrawn offer cannot be chosen";
    EXPECT_EQ(choice.chosen(1), 0);
    choice.clear(1);
    EXPECT_EQ(choice.count(), 1);
}

TEST_P(ComparisonReadTest, aSelectionTooLargeToCompareIsRefusedNamingItsSize)
{
    // Quotations of requisitions of their own: a row each, every row with
    // an empty cell in every other column.
    const int n = 450;
    // The 450 new quotations and the fixture's 3 make 453 columns. Their 450 rows and the
    // fixture's 2 make 452, so the table would have 204756 cells. The check keeps n large enough
    // should the limit be raised.
    ASSERT_GT(std::size_t(n + 3) * std::size_t(n + 2), travo::ComparisonReader::kMaxCells);
    // The inserts share one transaction, which spares a commit for each of the 450 quotations and
    // their items.
    ASSERT_TRUE(s().db().begin(5000));
    for (int i = 0; i < n; ++i) {
        // The numbers run from 11000000 to 11000449, eight digits like the fixture's and above
        // them, so a range can cut the set at a known place.
        const std::string cns = "B" + std::to_string(i), nro = "1" + std::to_string(1000000 + i);
        addQuote(cns, nro, "P1");
        testsupport::insertItem(s(), {cns, "0001", "ART1", "Articulo ART1", "UND", 1, 1, "3"},
                                [&](host::CTZIRecord &it) { it.CNSRQU = "RB" + cns; it.ITEM_RQU = "0001"; });
    }
    ASSERT_TRUE(s().db().commit());

    travo::ComparisonReader reader(s(), rates());
    EXPECT_FALSE(reader.read(ComparisonSelection::range("00000000", "99999999")));
    EXPECT_EQ(reader.error().rfind("La selección es demasiado grande para compararla: 453 cotizaciones", 0), 0u)
        << reader.error();
    EXPECT_NE(reader.error().find("acote la selección"), std::string::npos) << reader.error();
    // A part of it is compared.
    std::optional<travo::ComparisonTable> part = reader.read(ComparisonSelection::range("00000001", "11000099"));
    ASSERT_TRUE(part) << reader.error();
    // The range takes the fixture's 3 quotations and the 100 from 11000000 to 11000099. The same
    // reader gives this table after its refusal, so an earlier error does not block it.
    EXPECT_EQ(part->columns.size(), 103u);
}

// A TEST_P suite has no parameters until it is instantiated; without this line its tests would not
// run.
TRAVO_INSTANTIATE_DB_TESTS(ComparisonReadTest);

} // namespace
