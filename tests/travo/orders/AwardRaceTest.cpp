// A withdrawal of an award while a generation holds its transaction: on
// two connections, the withdrawal waits for the generation and then finds
// the item on the order it committed.

#include "GenerationFixture.h"

#include "travo/award/AwardChange.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace ordertest;
using Outcome = travo::OrderGenerationResult::Outcome;

namespace {

class AwardRaceTest : public GenerationTest {};

TEST_P(AwardRaceTest, aWithdrawalDuringAGenerationWaitsAndFindsTheItemOrdered)
{
    // The quotation has two items in both cases. Item mode withdraws only the item in the record,
    // Global mode goes over the whole quotation, so the expected count on order is 1 and then 2.
    struct Case {
        const char *cnsctz;
        travo::AwardMode mode;
    } cases[] = {{"Q1", travo::AwardMode::Item}, {"Q2", travo::AwardMode::Global}};
    int32_t now = 4500001;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cnsctz);
        addQuote({c.cnsctz}, {{"0001"}, {"0002"}});

        // The generation stops inside its transaction when it numbers its
        // first order (the selection is read by then) until released.
        std::promise<void> inside, release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> first{true};
        travo::OrderGeneration gen(*session, seams, *trace);
        gen.setClock({[] { return date::fromYmd(2026, 12, 18); },
                      [&, now] {
                          // The clock may be asked more than once in a run, and a promise can be
                          // set only once. The exchange lets just the first call signal and wait.
                          if (first.exchange(false)) {
                              inside.set_value();
                              released.wait();
                          }
                          return now;
                      }});
        travo::OrderGenerationResult result;
        std::thread generation([&] { result = gen.run(); });
        // From here on the generation is known to hold its transaction, so the withdrawal below
        // cannot get in first.
        inside.get_future().wait();

        // The withdrawal needs a connection of its own, since the lock it has to wait for is held
        // by the first one.
        auto other = openSession(*database_);
        ui::ScriptedSeams otherSeams;
        other->rec.CTZ.clear();
        other->rec.CTZ.CNSCTZ = c.cnsctz;
        ASSERT_TRUE(other->Access.CTZ.fetch("CTZLLAVE0"));
        other->rec.CTZI.clear();
        other->rec.CTZI.CNSCTZ = c.cnsctz;
        other->rec.CTZI.ITEM_CTZ = "0001";
        ASSERT_TRUE(other->Access.CTZI.fetch("CTZILLAVE"));
        // The change works on the records its session holds, so the quotation and the item are
        // fetched before it runs.
        travo::AwardChange change(*other, otherSeams);
        std::atomic<bool> withdrawn{false};
        std::thread withdrawal([&] {
            change.run(c.mode, false);
            withdrawn = true;
        });
        // This gives a withdrawal that did not block the time to finish. The flag still being
        // false then shows that it is waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // It waits for the generation's lock rather than checking now.
        EXPECT_FALSE(withdrawn.load());
        release.set_value();
        // result is written by the generation's thread, so it is read only after the join.
        generation.join();
        withdrawal.join();

        ASSERT_EQ(result.outcome, Outcome::Committed) << result.message;
        EXPECT_EQ(result.items, 2);
        EXPECT_EQ(change.itemsChanged(), 0);
        EXPECT_EQ(change.itemsOnOrder(), c.mode == travo::AwardMode::Item ? 1 : 2);
        EXPECT_EQ(value("SELECT COUNT(*) FROM OCPI WHERE CNSCTZ = ?", {std::string(c.cnsctz)}), "2");
        EXPECT_EQ(value("SELECT COUNT(*) FROM CTZI WHERE CNSCTZ = ? AND ADJUDICADO = '5'", {std::string(c.cnsctz)}),
                  "2");
        EXPECT_EQ(value("SELECT STATUS FROM CTZ WHERE CNSCTZ = ?", {std::string(c.cnsctz)}), "5");
        // The time value is part of the order key, so the next case starts from a different one.
        now += 100;
    }
}

TEST_P(AwardRaceTest, aWithdrawalStoredFirstLeavesTheItemOutOfTheGeneration)
{
    addQuote({"Q1"}, {{"0001"}, {"0002"}});
    auto other = openSession(*database_);
    ui::ScriptedSeams otherSeams;
    other->rec.CTZ.clear();
    other->rec.CTZ.CNSCTZ = "Q1";
    ASSERT_TRUE(other->Access.CTZ.fetch("CTZLLAVE0"));
    other->rec.CTZI.clear();
    other->rec.CTZI.CNSCTZ = "Q1";
    other->rec.CTZI.ITEM_CTZ = "0001";
    ASSERT_TRUE(other->Access.CTZI.fetch("CTZILLAVE"));
    travo::AwardChange change(*other, otherSeams);
    change.run(travo::AwardMode::Item, false);
    // The withdrawal is stored before the generation reads its selection. Item 0001 then stands at
    // '3', and only 0002, still at '4', is ordered.
    EXPECT_EQ(change.itemsChanged(), 1);
    auto r = generate();
    ASSERT_EQ(r.outcome, Outcome::Committed) << r.message;
    EXPECT_EQ(r.items, 1);
    EXPECT_EQ(value("SELECT ADJUDICADO FROM CTZI WHERE ITEM_CTZ = '0001'"), "3");
    EXPECT_EQ(value("SELECT COUNT(*) FROM OCPI WHERE ITEM_CTZ = '0001'"), "0");
}

TRAVO_INSTANTIATE_DB_TESTS(AwardRaceTest);

} // namespace
