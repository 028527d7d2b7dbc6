// travo-batch award, run as a program on the test database.

#include "AwardFixture.h"
#include "support/BatchCommandTest.h"

using namespace awardtest;

namespace {

// Joins the row helpers of AwardTest with batch(), whose Result holds the exit code and both
// output texts, so a test can compare what the command printed with what it left in the tables.
class AwardCommandTest : public testsupport::BatchCommandTest<AwardTest> {};

TEST_P(AwardCommandTest, awardsAndWithdrawsAsTheConfirmationDoes)
{
    addQuote("Q1", "00000001", "3");
    addItem("Q1", "0001", "3");
    addItem("Q1", "0002", "3");
    addOrderLine("Q1", "0002");
    addQuote("Q2", "00000002", "3", "P001", "02");   // another company, same number
    addItem("Q2", "0001", "3");
    addQuote("Q3", "00000003", "2");
    addItem("Q3", "0001", "2");

    // A quotation still at status "3" refuses a withdrawal: exit code 1, and both flags stay "3".
    Result r = batch({"award", "00000001", "--withdraw"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("solo se puede Adjudicar"), std::string::npos) << r.err;
    EXPECT_EQ(flags("Q1", {"0001", "0002"}), "33");

    // Item 0002 is on an order line, so it keeps "3" and is counted apart, while 0001 goes to "4"
    // and takes the quotation along.
    r = batch({"award", "00000001"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Cotización 00000001: 1 items adjudicados, 1 en orden de compra; estado \"3\" -> \"4\"\n");
    EXPECT_EQ(flags("Q1", {"0001", "0002"}), "43");
    EXPECT_EQ(status("Q1"), "4");
    EXPECT_EQ(flag("Q2", "0001"), "3");

    // Withdrawing 0001 puts its flag back to "3" but leaves the quotation at "4".
    r = batch({"award", "00000001", "--item", "0001", "--withdraw"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(flags("Q1", {"0001", "0002"}), "33");
    EXPECT_EQ(status("Q1"), "4");

    r = batch({"award", "00000003"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no está para adjudicar"), std::string::npos) << r.err;
    EXPECT_EQ(flag("Q3", "0001"), "2");

    r = batch({"award", "00000001", "--item", "0009"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("No existe el item 0009"), std::string::npos) << r.err;
    // A call without a number ends with 2, where the refusals above end with 1.
    r = batch({"award"});
    EXPECT_EQ(r.code, 2);
}

TRAVO_INSTANTIATE_DB_TESTS(AwardCommandTest);

TEST_P(AwardCommandTest, refusedStoresAreReportedAndLeaveTheQuotation)
{
    addQuote("Q1", "00000001", "3");
    addItem("Q1", "0001", "3");
    addItem("Q1", "0002", "3");
    // With both items refused no flag can change, so the status must stay "3" too.
    refuseItemStores(session().db(), "'0001', '0002'");
    Result r = batch({"award", "00000001"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.err.find("no se guardó nada"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("almacenamiento rechazado"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(flags("Q1", {"0001", "0002"}), "33");
    EXPECT_EQ(status("Q1"), "3");
}

} // namespace
