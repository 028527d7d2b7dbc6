// Awarding a comparison's choice: the award confirmation's item changes,
// all or nothing, on both engines.

#include "ComparisonFixture.h"

#include "travo/award/AwardChange.h"
#include "travo/comparison/ComparisonAward.h"

using namespace comparisontest;
using travo::AwardChange;
using travo::AwardMode;
using travo::ComparisonAward;
using travo::ComparisonChoice;
using travo::ComparisonTable;

namespace {

// Checks that ComparisonAward stores for a whole choice what the award confirmation stores item by
// item, and that a refusal leaves the database as it was. SetUp gives ART1 to Q3 beforehand, so
// that choosing the best means withdrawing an award as well as making new ones. A test reads the
// table, builds a ComparisonChoice on it, awards it and compares states(). save() and restore()
// let one test go through several awards from the same starting point.
class ComparisonAwardTest : public ComparisonTest {
public:
    using ComparisonTest::putOnOrder;
    using ComparisonTest::setFlag;

protected:
    void SetUp() override
    {
        ComparisonTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // ART1 was awarded to Q3 before.
        setFlag("Q3", "0001", "4");
        // The status goes with the flag: Q3 is an awarded quotation. It keeps status 4 even after
        // its one awarded item is withdrawn, as the expected states below show.
        setStatus("Q3", "4");
    }

    // Rows as text: quotation key, item and award flag in items; quotation key and status in
    // quotes.
    struct Saved {
        std::vector<std::vector<std::string>> items, quotes;
    };
    Saved save()
    {
        Saved out;
        auto c = s().db().query("SELECT CNSCTZ, ITEM_CTZ, ADJUDICADO FROM CTZI");
        while (c && c->next())
            out.items.push_back({c->text(0), c->text(1), c->text(2)});
        c = s().db().query("SELECT CNSCTZ, STATUS FROM CTZ");
        while (c && c->next())
            out.quotes.push_back({c->text(0), c->text(1)});
        return out;
    }
    // Puts back flags and statuses and nothing else. Order lines added in between stay, so a test
    // that adds them has to delete them itself.
    void restore(const Saved &saved)
    {
        for (const auto &i : saved.items)
            setFlag(i[0], i[1], i[2]);
        for (const auto &q : saved.quotes)
            setStatus(q[0], q[1]);
    }
    // What the award confirmation does, item by item, for the choice: the
    // chosen item awarded, every other item of its row withdrawn.
    void awardByConfirmation(const ComparisonTable &t, const ComparisonChoice &choice)
    {
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            // A negative column means no offer was chosen for the article; its row is then left
            // alone, without withdrawals.
            if (choice.chosen(r) < 0)
                continue;
            for (std::size_t k = 0; k < t.columns.size(); ++k) {
                // An empty item means this quotation has no offer for the article.
                if (t.cell(r, k).item.empty())
                    continue;
                // AwardChange is given the session, not the item, so the quotation and its item
                // must both be the current records before it runs. Each is cleared, given its key
                // and fetched.
                s().rec.CTZ.clear();
                s().rec.CTZ.CNSCTZ = t.columns[k].cnsctz;
                ASSERT_TRUE(s().Access.CTZ.fetch("CTZLLAVE0"));
                s().rec.CTZI.clear();
                s().rec.CTZI.CNSCTZ = t.columns[k].cnsctz;
                s().rec.CTZI.ITEM_CTZ = t.cell(r, k).item;
                ASSERT_TRUE(s().Access.CTZI.fetch("CTZILLAVE"));
                AwardChange change(s(), seams);
                // True awards the item, false withdraws it; one column per row at most gets true.
                change.run(AwardMode::Item, int(k) == choice.chosen(r));
                ASSERT_FALSE(change.failed());
            }
        }
    }
};

TEST_P(ComparisonAwardTest, awardingTheBestChangesWhatTheAwardConfirmationWould)
{
    const ComparisonTable t = readAll();
    ComparisonChoice choice(t);
    choice.chooseBest();
    // Columns follow the quotations from 0: ART1 (row 0) goes to Q2 and ART2 (row 1) to Q1.
    ASSERT_EQ(choice.chosen(0), 1);
    ASSERT_EQ(choice.chosen(1), 0);

    const Saved before = save();
    awardByConfirmation(t, choice);
    const std::string expected = states();
    restore(before);
    // Guards the comparison below: had restore() left the confirmation's result in place, the
    // award could do nothing and still match it.
    ASSERT_NE(states(), expected);

    const travo::ComparisonAwardResult result = ComparisonAward(s(), seams).award(choice);
    EXPECT_EQ(states(), expected);
    EXPECT_EQ(states(), "Q1=4 Q2=4 Q3=4 Q1/0001=3 Q1/0002=4 Q2/0001=4 Q2/0002=3 Q3/0001=3 Q3/0002=3 ");
    EXPECT_TRUE(result.stored);
    EXPECT_EQ(result.awarded, 2);
    EXPECT_EQ(result.quotations, 2);
    // Counts items that really lose an award. Q3/0001 goes from 4 to 3; Q1/0001 and the other
    // losing offers were at 3 already and are not counted.
    EXPECT_EQ(result.withdrawn, 1);
    EXPECT_EQ(result.text, "2 items de 2 cotizaciones adjudicados (00000001, 00000002); 1 item desadjudicado "
                           "(00000003); 2 cotizaciones pasan a Adjudicada");
    EXPECT_TRUE(seams.calls.empty());

    // Only a withdrawal left to do: told alone.
    setFlag("Q1", "0001", "4");
    // The choice still rests on the table read at the start, yet the flag set since is noticed:
    // the award goes by what is stored now.
    const travo::ComparisonAwardResult withdrawal = ComparisonAward(s(), seams).award(choice);
    EXPECT_EQ(withdrawal.text, "1 item desadjudicado (00000001)");
    EXPECT_EQ(states(), expected);

    // Awarded again: nothing is left to change, and it says so.
    const travo::ComparisonAwardResult again = ComparisonAward(s(), seams).award(choice);
    // stored is true although nothing changed; it is false when the award is refused or nothing
    // was chosen.
    EXPECT_TRUE(again.stored);
    EXPECT_EQ(again.text, "Nada que adjudicar: las ofertas elegidas ya estaban adjudicadas");
    EXPECT_EQ(states(), expected);
}

TEST_P(ComparisonAwardTest, theSameChoiceOnceItsOrdersAreGeneratedChangesNothingAndIsNotRefused)
{
    const ComparisonTable t = readAll();
    ComparisonChoice choice(t);
    choice.chooseBest();
    ASSERT_TRUE(ComparisonAward(s(), seams).award(choice).stored);
    // The generation puts the awarded items on their orders.
    for (auto [cns, item] : {std::pair{"Q2", "0001"}, std::pair{"Q1", "0002"}}) {
        // After the generation an item stands at flag 5, has an order line, and its quotation is
        // at status 5. The award must take 5 as already awarded, or it would try to change an
        // ordered item.
        setFlag(cns, item, "5");
        putOnOrder(cns, item);
        setStatus(cns, "5");
    }
    const std::string ordered = states();

    const ComparisonTable again = readAll();
    ComparisonChoice same(again);
    same.chooseBest();
    ASSERT_EQ(same.chosen(0), 1);
    ASSERT_EQ(same.chosen(1), 0);
    const travo::ComparisonAwardResult result = ComparisonAward(s(), seams).award(same);
    EXPECT_TRUE(result.stored) << result.text;
    EXPECT_EQ(result.text, "Nada que adjudicar: las ofertas elegidas ya estaban adjudicadas");
    EXPECT_EQ(states(), ordered);

    // Another offer chosen for an ordered article is still refused.
    ComparisonChoice other(again);
    other.chooseBest();
    // Moves ART2 from Q1 to Q2. That would withdraw Q1/0002, which is on an order, so the whole
    // award is refused, including the part for ART1 that needs no change.
    ASSERT_TRUE(other.choose(1, 1));
    const travo::ComparisonAwardResult refused = ComparisonAward(s(), seams).award(other);
    EXPECT_FALSE(refused.stored);
    EXPECT_NE(refused.text.find("el item 0002 de la Cotización 00000001 está en una orden de compra"), std::string::npos)
        << refused.text;
    EXPECT_EQ(states(), ordered);
}

TEST_P(ComparisonAwardTest, oneItemThatCannotChangeRefusesTheWholeAwardAndStoresNothing)
{
    struct Case {
        const char *name;
        // Takes the fixture as a parameter because the table is built without capturing it. The
        // helpers used here are made public in the fixture, since protected members could not be
        // reached through this reference.
        std::function<void(ComparisonAwardTest &)> arrange;
        const char *says;
    } cases[] = {
        {"a chosen item on an order", [](ComparisonAwardTest &t) { t.putOnOrder("Q1", "0002"); },
         "el item 0002 de la Cotización 00000001 está en una orden de compra"},
        {"an awarded item to withdraw on an order", [](ComparisonAwardTest &t) { t.putOnOrder("Q3", "0001"); },
         "el item 0001 de la Cotización 00000003 está en una orden de compra"},
        {"a chosen item not evaluated", [](ComparisonAwardTest &t) { t.setFlag("Q1", "0002", "2"); },
         "el item 0002 de la Cotización 00000001 no está evaluado (adjudicado \"2\")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Saved clean = save();
        // Arranged before the table is read, so the choice is made on the state that has to be
        // refused.
        c.arrange(*this);
        const ComparisonTable t = readAll();
        ComparisonChoice choice(t);
        choice.chooseBest();
        const std::string before = states();
        const travo::ComparisonAwardResult result = ComparisonAward(s(), seams).award(choice);
        EXPECT_FALSE(result.stored);
        EXPECT_EQ(states(), before);
        EXPECT_EQ(result.text.rfind("No se adjudicó nada: ", 0), 0u) << result.text;
        EXPECT_NE(result.text.find(c.says), std::string::npos) << result.text;
        EXPECT_EQ(result.awarded, 0);
        // restore() does not cover order lines. Left behind, one would put its item on an order in
        // the next case too, and that case would be refused for the wrong reason.
        ASSERT_TRUE(s().db().exec("DELETE FROM OCPI WHERE CNSOCP LIKE 'OCX%'"));
        restore(clean);
    }
}

TEST_P(ComparisonAwardTest, nothingChosenStoresNothing)
{
    const ComparisonTable t = readAll();
    // A new choice has no offer chosen in any row until choose() or chooseBest() is called.
    ComparisonChoice choice(t);
    const std::string before = states();
    const travo::ComparisonAwardResult result = ComparisonAward(s(), seams).award(choice);
    EXPECT_FALSE(result.stored);
    EXPECT_EQ(result.text, "No se eligió ninguna oferta: no se adjudicó nada");
    EXPECT_EQ(states(), before);
}

TRAVO_INSTANTIATE_DB_TESTS(ComparisonAwardTest);

} // namespace
