// The comparison's award beside another buyer's answer of one of its
// quotations, on PostgreSQL (SQLite has one writer at a time).

#include "ComparisonFixture.h"
#include "support/AnswerBeside.h"

#include "travo/comparison/ComparisonAward.h"

using namespace comparisontest;

namespace {

class ComparisonRaceTest : public ComparisonTest {};

// The award waits for the answer holding a chosen offer's quotation and
// reads the item as the answer left it: taken back to "offered", the whole
// award is refused and nothing of it stored.
TEST_P(ComparisonRaceTest, theAwardWaitsForAnAnswerOfAChosenQuotationAndReadsWhatItStored)
{
    if (!isPostgres())
        GTEST_SKIP() << "SQLite has one writer at a time";
    const travo::ComparisonTable t = readAll();
    travo::ComparisonChoice choice(t);
    choice.chooseBest();
    ASSERT_EQ(choice.chosen(0), 1);

    testsupport::AnswerBeside answer(connect(), connect());
    ASSERT_TRUE(answer.hold("Q2"));
    answer.writeWhenWaitedFor("UPDATE CTZI SET ADJUDICADO = '2' WHERE CNSCTZ = 'Q2' AND ITEM_CTZ = '0001'");
    const std::string before = states();
    const travo::ComparisonAwardResult r = travo::ComparisonAward(s(), seams).award(choice);
    answer.finish();
    EXPECT_TRUE(answer.stored()) << answer.error().message;
    EXPECT_FALSE(r.stored);
    EXPECT_NE(r.text.find("el item 0001 de la Cotización 00000002 no está evaluado (adjudicado \"2\")"),
              std::string::npos)
        << r.text;
    std::string expected = before;
    const std::string was = "Q2/0001=3", now = "Q2/0001=2";
    expected.replace(expected.find(was), was.size(), now);
    EXPECT_EQ(states(), expected) << "only the answer's change";

    // With the answer gone the award goes through for what is evaluated.
    choice.clear(0);
    const travo::ComparisonAwardResult again = travo::ComparisonAward(s(), seams).award(choice);
    EXPECT_TRUE(again.stored) << again.text;
    EXPECT_EQ(again.awarded, 1);
}

TRAVO_INSTANTIATE_DB_TESTS(ComparisonRaceTest);

} // namespace
