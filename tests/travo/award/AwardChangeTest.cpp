// The award rules, in both modes, both choices, on both engines.

#include "AwardFixture.h"

#include "travo/award/AwardChange.h"

using namespace awardtest;
using travo::AwardChange;
using travo::AwardMode;

namespace {

class AwardChangeTest : public AwardTest {
protected:
    // Q1: items 0001 "3", 0002 "4", 0003 "2", 0004 "3" on an order line,
    // 0005 "4" on an order line, 0006 "5".
    void addSample(const std::string &quoteStatus)
    {
        addQuote("Q1", "00000001", quoteStatus);
        addItem("Q1", "0001", "3");
        addItem("Q1", "0002", "4");
        addItem("Q1", "0003", "2");
        addItem("Q1", "0004", "3");
        addItem("Q1", "0005", "4");
        addItem("Q1", "0006", "5");
        addOrderLine("Q1", "0004");
        addOrderLine("Q1", "0005", "OC2");
        // Another quotation, never touched.
        addQuote("Q2", "00000002", "3");
        // Shares the item number 0001 with Q1, so a change that selected by item number alone
        // would show up here.
        addItem("Q2", "0001", "3");
    }
    // Sets the order of the digits in the flags strings: the first digit is item 0001, the last
    // 0006. The untouched sample reads "342345", so "442345" means that only 0001 went from "3" to
    // "4".
    const std::vector<std::string> items{"0001", "0002", "0003", "0004", "0005", "0006"};
};

// Each case changes exactly one item. An award turns "3" into "4", but 0004 is held by its order
// line, which leaves 0001. A withdrawal turns "4" into "3", but 0005 is held the same way, which
// leaves 0002. The quotation moves only from "3" to "4" on an award: status "2" stays although an
// item was awarded, and a withdrawal never lowers "4".
TEST_P(AwardChangeTest, globalChangesFollowTheFlagsAndLeaveItemsOnOrdersAlone)
{
    struct Case {
        const char *name;
        const char *quoteStatus;
        bool award;
        const char *flagsAfter;
        const char *statusAfter;
        int changed;
    } cases[] = {
        {"award of an evaluated quotation", "3", true, "442345", "4", 1},
        {"award of an awarded quotation", "4", true, "442345", "4", 1},
        {"withdrawal keeps the status", "4", false, "332345", "4", 1},
        {"withdrawal of an evaluated quotation", "3", false, "332345", "3", 1},
        {"award leaves other statuses", "2", true, "442345", "2", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the rows of the case before must go before the sample
        // is added again.
        ASSERT_TRUE(session().db().exec("DELETE FROM CTZ") && session().db().exec("DELETE FROM CTZI") && session().db().exec("DELETE FROM OCPI"));
        addSample(c.quoteStatus);
        // AwardChange gets no quotation number; it works on the one loaded in the session, and the
        // sample ended with Q2.
        loadQuote("Q1");
        AwardChange change(session(), seams);
        change.run(AwardMode::Global, c.award);
        EXPECT_EQ(flags("Q1", items), c.flagsAfter);
        EXPECT_EQ(status("Q1"), c.statusAfter);
        EXPECT_EQ(change.itemsChanged(), c.changed);
        EXPECT_EQ(flag("Q2", "0001"), "3");
        EXPECT_EQ(status("Q2"), "3");
        EXPECT_TRUE(seams.calls.empty());
    }
}

// Both items already hold "4", so the count stays 0 and the status change cannot depend on an item
// having been stored.
TEST_P(AwardChangeTest, globalAwardMovesTheQuotationEvenWhenNoItemChanges)
{
    addQuote("Q1", "00000001", "3");
    addItem("Q1", "0001", "4");
    addItem("Q1", "0002", "4");
    loadQuote("Q1");
    AwardChange change(session(), seams);
    change.run(AwardMode::Global, true);
    EXPECT_EQ(change.itemsChanged(), 0);
    EXPECT_EQ(status("Q1"), "4");
}

// The status shows which awards count. Awarding 0002 (already "4") or 0006 ("5") leaves the flags
// alone yet moves the quotation to "4", while awarding 0004, held by an order line, leaves both
// the item and the quotation at "3". Withdrawals leave the quotation's status as it is.
TEST_P(AwardChangeTest, itemChangesTouchOnlyTheItemAndAwardsMoveTheQuotation)
{
    struct Case {
        const char *name;
        const char *item;
        bool award;
        const char *flagsAfter;
        const char *statusAfter;
    } cases[] = {
        {"award of an evaluated item", "0001", true, "442345", "4"},
        {"withdrawal of an awarded item", "0002", false, "332345", "3"},
        {"award of an item on an order line", "0004", true, "342345", "3"},
        {"withdrawal of an item on an order line", "0005", false, "342345", "3"},
        {"withdrawal of an evaluated item", "0001", false, "342345", "3"},
        {"award of an item already awarded", "0002", true, "342345", "4"},
        {"award of an item with order", "0006", true, "342345", "4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(session().db().exec("DELETE FROM CTZ") && session().db().exec("DELETE FROM CTZI") && session().db().exec("DELETE FROM OCPI"));
        addSample("3");
        loadQuote("Q1");
        loadItem("Q1", c.item);
        AwardChange change(session(), seams);
        change.run(AwardMode::Item, c.award);
        EXPECT_EQ(flags("Q1", items), c.flagsAfter);
        EXPECT_EQ(status("Q1"), c.statusAfter);
        EXPECT_EQ(flag("Q2", "0001"), "3");
    }
}

TEST_P(AwardChangeTest, anItemOfAnotherQuotationIsNeverChanged)
{
    addSample("3");
    loadQuote("Q1");
    // The loaded item belongs to Q2 while the loaded quotation is Q1; with that mismatch neither
    // quotation nor the item may change.
    loadItem("Q2", "0001");
    AwardChange change(session(), seams);
    change.run(AwardMode::Item, true);
    EXPECT_EQ(flag("Q2", "0001"), "3");
    EXPECT_EQ(status("Q1"), "3");
    EXPECT_EQ(status("Q2"), "3");
}

TEST_P(AwardChangeTest, aRejectedOrderCheckStopsWithTheStatementAndLeavesTheItem)
{
    addSample("3");
    // Makes the order line query fail in the database itself, since it selects on OCPI.ITEM_CTZ.
    // The sample goes in first because its order lines belong to the same table.
    ASSERT_TRUE(session().db().exec("ALTER TABLE OCPI RENAME COLUMN ITEM_CTZ TO ITEM_X"));
    loadQuote("Q1");
    loadItem("Q1", "0001");
    AwardChange change(session(), seams);
    change.run(AwardMode::Item, true);
    EXPECT_TRUE(change.failed());
    EXPECT_EQ(flag("Q1", "0001"), "3");
    EXPECT_EQ(status("Q1"), "3");
    std::string st = AwardChange::orderLinesStatement(session(), "Q1", "0001");
    // Compared character by character, spacing included, because the same text must appear in the
    // stop message and be the whole of the clipboard.
    EXPECT_EQ(st, "SELECT * FROM OCPI  WHERE  OCPI.CNSCTZ =  'Q1'AND OCPI.ITEM_CTZ =  '0001' ORDER BY OCPI.CNSCTZ");
    ASSERT_EQ(seams.stops.size(), 1u);
    EXPECT_NE(seams.stops[0].find(st), std::string::npos) << seams.stops[0];
    EXPECT_EQ(seams.clipboardText, st);
}

TEST_P(AwardChangeTest, statementsAreBuiltAsTheyStand)
{
    // The key loses its trailing blanks and its quote is doubled: "Q'1  " becomes 'Q''1'.
    EXPECT_EQ(AwardChange::itemsStatement(session(), "Q'1  "),
              "SELECT * FROM CTZI  WHERE  CTZI.CNSCTZ =  'Q''1' ORDER BY CTZI.CNSCTZ");
}

// Letter case and trailing blanks do not matter, but the whole text does: "GI" is not global, and
// "DesAdjudicar" is no award although it contains the word. A blank mode means a single item.
TEST(AwardModes, modeAndChoiceTexts)
{
    EXPECT_EQ(travo::awardModeFrom("G"), AwardMode::Global);
    EXPECT_EQ(travo::awardModeFrom("g   "), AwardMode::Global);
    EXPECT_EQ(travo::awardModeFrom(""), AwardMode::Item);
    EXPECT_EQ(travo::awardModeFrom("I"), AwardMode::Item);
    EXPECT_EQ(travo::awardModeFrom("GI"), AwardMode::Item);
    EXPECT_TRUE(travo::isAwardChoice("Adjudicar"));
    EXPECT_TRUE(travo::isAwardChoice("ADJUDICAR       "));
    EXPECT_FALSE(travo::isAwardChoice("DesAdjudicar"));
    EXPECT_FALSE(travo::isAwardChoice(""));
}

TEST_P(AwardChangeTest, withdrawalIsOfferedOnlyBeyondEvaluated)
{
    addSample("3");
    loadQuote("Q1");
    loadItem("Q1", "0001");
    AwardChange change(session(), seams);
    EXPECT_FALSE(change.withdrawOffered(AwardMode::Global));
    EXPECT_FALSE(change.withdrawOffered(AwardMode::Item));
    // Set in the session's records only and not stored, so the answers below come from the loaded
    // records, not from the tables.
    session().rec.CTZ.STATUS = "4";
    session().rec.CTZI.ADJUDICADO = "4";
    EXPECT_TRUE(change.withdrawOffered(AwardMode::Global));
    EXPECT_TRUE(change.withdrawOffered(AwardMode::Item));
}

// GoogleTest joins instantiations and TEST_Ps when the program starts, so the tests of this suite
// further down run on both engines too.
TRAVO_INSTANTIATE_DB_TESTS(AwardChangeTest);

} // namespace

namespace {

// An award is all its items and the quotation's status, or nothing: a
// refused store leaves every row as it was.
TEST_P(AwardChangeTest, aRefusedStoreStoresNothingOfTheAward)
{
    // The refused field is a list of item numbers in SQL quotes. With '0002' refused, 0001 can be
    // stored first and has to be undone, hence "33" and a count of 0. With both refused there is
    // still one failure, because the change ends at the first.
    struct Case {
        const char *name;
        const char *refused;
        const char *flagsAfter;
        const char *statusAfter;
        int changed, failures;
    } cases[] = {
        {"every store refused", "'0001', '0002'", "33", "3", 0, 1},
        {"the first store refused", "'0001'", "33", "3", 0, 1},
        {"the last store refused", "'0002'", "33", "3", 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db::Connection &db = session().db();
        ASSERT_TRUE(db.exec("DELETE FROM CTZ") && db.exec("DELETE FROM CTZI"));
        // Removes what the previous case installed. PostgreSQL wants the table named and the
        // trigger gone before its function; SQLite has no DROP FUNCTION, so that result is not
        // checked.
        db.exec("DROP TRIGGER IF EXISTS refuse_ctzi" + std::string(isPostgres() ? " ON CTZI" : ""));
        db.exec("DROP FUNCTION IF EXISTS refuse_ctzi");
        addQuote("Q1", "00000001", "3");
        addItem("Q1", "0001", "3");
        addItem("Q1", "0002", "3");
        refuseItemStores(db, c.refused);
        loadQuote("Q1");
        AwardChange change(session(), seams);
        change.run(AwardMode::Global, true);
        EXPECT_EQ(change.itemsChanged(), c.changed);
        EXPECT_EQ(change.storeFailures(), c.failures);
        EXPECT_TRUE(change.failed());
        EXPECT_EQ(flags("Q1", {"0001", "0002"}), c.flagsAfter);
        EXPECT_EQ(status("Q1"), c.statusAfter);
    }
    // In item mode a refused store leaves the quotation alone as well.
    loadQuote("Q1");
    ASSERT_TRUE(session().db().exec("UPDATE CTZ SET STATUS = '3'"));
    loadQuote("Q1");
    // The trigger of the last case is still in place and refuses 0002, so this store fails without
    // further setup.
    loadItem("Q1", "0002");
    AwardChange change(session(), seams);
    change.run(AwardMode::Item, true);
    EXPECT_EQ(change.itemsChanged(), 0);
    EXPECT_EQ(change.storeFailures(), 1);
    EXPECT_EQ(status("Q1"), "3");

    // And a refused status leaves the item: never awarded under an
    // evaluated quotation.
    loadItem("Q1", "0001");
    // Item 0001 is not refused by the trigger left over, so here it is the quotation's store that
    // fails, and the item must not stay awarded without it.
    refuseQuoteStores(session().db());
    AwardChange item(session(), seams);
    item.run(AwardMode::Item, true);
    EXPECT_TRUE(item.failed());
    EXPECT_EQ(item.itemsChanged(), 0);
    EXPECT_EQ(flags("Q1", {"0001", "0002"}), "33");
    EXPECT_EQ(status("Q1"), "3");
}

TEST_P(AwardChangeTest, endingTheApplicationAtTheStopRunsNothingMore)
{
    for (bool end : {true, false}) {
        SCOPED_TRACE(end ? "ended" : "went on");
        db::Connection &db = session().db();
        ASSERT_TRUE(db.exec("DELETE FROM CTZ") && db.exec("DELETE FROM CTZI"));
        addQuote("Q1", "00000001", "3");
        addItem("Q1", "0001", "3");
        addItem("Q1", "0002", "3");
        // Unchecked because the second round finds the column already renamed; the order check
        // fails in both rounds.
        db.exec("ALTER TABLE OCPI RENAME COLUMN ITEM_CTZ TO ITEM_X");
        seams.stops.clear();
        seams.messages.clear();
        // Two answers are queued, one for each item, so that a change which wrongly went on to
        // 0002 would show as a second stop.
        seams.stopAnswers = {end, end};
        loadQuote("Q1");
        AwardChange change(session(), seams);
        change.run(AwardMode::Global, true);
        EXPECT_EQ(change.ended(), end);
        // The first refused check ends the change, with nothing stored,
        // whether the application ends there or goes on.
        EXPECT_EQ(seams.stops.size(), 1u);
        EXPECT_TRUE(seams.messages.empty());
        EXPECT_EQ(flags("Q1", {"0001", "0002"}), "33");
        EXPECT_EQ(status("Q1"), "3");
    }
}

} // namespace
