// A withdrawal of an award while a generation holds its transaction: on
// two connections, the withdrawal waits for the generation and then finds
// the item on the order it committed. Buyers of different quotations pass
// each other: a transaction held open on one quotation keeps no award,
// answer, generation or deletion of another waiting.

#include "GenerationFixture.h"

#include "support/AnswerBeside.h"
#include "travo/award/AwardChange.h"
#include "travo/orders/OrderDeletion.h"
#include "travo/responses/ResponseTransaction.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace ordertest;
using Outcome = travo::OrderGenerationResult::Outcome;

namespace {

class AwardRaceTest : public GenerationTest {};

// The award of the item in `item` of quotation `cnsctz` on a session of its own.
struct AwardOf {
    std::unique_ptr<host::Session> session;
    ui::ScriptedSeams seams;
    std::unique_ptr<travo::AwardChange> change;
    AwardOf(const testsupport::TestDatabase &database, const std::string &cnsctz, const std::string &item)
        : session(openSession(database))
    {
        session->rec.CTZ.clear();
        session->rec.CTZ.CNSCTZ = cnsctz;
        session->rec.CTZI.clear();
        session->rec.CTZI.CNSCTZ = cnsctz;
        session->rec.CTZI.ITEM_CTZ = item;
        change = std::make_unique<travo::AwardChange>(*session, seams);
    }
    // Reads the quotation and the item as the award finds them.
    bool fetch() { return session->Access.CTZ.fetch("CTZLLAVE0") && session->Access.CTZI.fetch("CTZILLAVE"); }
    bool run(bool award)
    {
        if (!fetch())
            return false;
        change->run(travo::AwardMode::Item, award);
        return change->itemsChanged() == 1;
    }
    std::string told() const { return seams.messages.empty() ? std::string() : seams.messages.back().text; }
};

// A generation on the test's session stopped inside its transaction, where
// it numbers its first order (the selection is read by then), until
// finish(); released and joined on leaving too.
class HeldGeneration {
public:
    HeldGeneration(host::Session &session, ui::ScriptedSeams &seams, travo::TraceFile &trace, int32_t number)
        : gen_(session, seams, trace)
    {
        released_ = release_.get_future().share();
        gen_.setClock({[] { return date::fromYmd(2026, 12, 18); },
                       [this, number] {
                           if (first_.exchange(false)) {
                               inside_.set_value();
                               released_.wait();
                           }
                           return number;
                       }});
        thread_ = std::thread([this] { result_ = gen_.run(); });
        inside_.get_future().wait();
    }
    HeldGeneration(const HeldGeneration &) = delete;
    HeldGeneration &operator=(const HeldGeneration &) = delete;
    ~HeldGeneration() { finish(); }

    // Lets the generation go on and waits for its end.
    const travo::OrderGenerationResult &finish()
    {
        if (thread_.joinable()) {
            release_.set_value();
            thread_.join();
        }
        return result_;
    }

private:
    travo::OrderGeneration gen_;
    std::promise<void> inside_, release_;
    std::shared_future<void> released_;
    std::atomic<bool> first_{true};
    travo::OrderGenerationResult result_;
    std::thread thread_;
};

TEST_P(AwardRaceTest, aWithdrawalDuringAGenerationWaitsAndFindsTheItemOrdered)
{
    struct Case {
        const char *cnsctz;
        travo::AwardMode mode;
    } cases[] = {{"Q1", travo::AwardMode::Item}, {"Q2", travo::AwardMode::Global}};
    int32_t now = 4500001;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cnsctz);
        addQuote({c.cnsctz}, {{"0001"}, {"0002"}});

        HeldGeneration held(*session, seams, *trace, now);

        AwardOf award(*database_, c.cnsctz, "0001");
        ASSERT_TRUE(award.fetch());
        travo::AwardChange &change = *award.change;
        std::atomic<bool> withdrawn{false};
        std::thread withdrawal([&] {
            change.run(c.mode, false);
            withdrawn = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // It waits for the generation's lock rather than checking now.
        EXPECT_FALSE(withdrawn.load());
        const travo::OrderGenerationResult &result = held.finish();
        withdrawal.join();

        ASSERT_EQ(result.outcome, Outcome::Committed) << result.message;
        EXPECT_EQ(result.items, 2);
        EXPECT_EQ(change.itemsChanged(), 0);
        EXPECT_EQ(change.itemsOnOrder(), c.mode == travo::AwardMode::Item ? 1 : 2);
        EXPECT_EQ(value("SELECT COUNT(*) FROM OCPI WHERE CNSCTZ = ?", {std::string(c.cnsctz)}), "2");
        EXPECT_EQ(value("SELECT COUNT(*) FROM CTZI WHERE CNSCTZ = ? AND ADJUDICADO = '5'", {std::string(c.cnsctz)}),
                  "2");
        EXPECT_EQ(value("SELECT STATUS FROM CTZ WHERE CNSCTZ = ?", {std::string(c.cnsctz)}), "5");
        now += 100;
    }
}

TEST_P(AwardRaceTest, aWithdrawalStoredFirstLeavesTheItemOutOfTheGeneration)
{
    addQuote({"Q1"}, {{"0001"}, {"0002"}});
    AwardOf award(*database_, "Q1", "0001");
    ASSERT_TRUE(award.fetch());
    award.change->run(travo::AwardMode::Item, false);
    EXPECT_EQ(award.change->itemsChanged(), 1);
    auto r = generate();
    ASSERT_EQ(r.outcome, Outcome::Committed) << r.message;
    EXPECT_EQ(r.items, 1);
    EXPECT_EQ(value("SELECT ADJUDICADO FROM CTZI WHERE ITEM_CTZ = '0001'"), "3");
    EXPECT_EQ(value("SELECT COUNT(*) FROM OCPI WHERE ITEM_CTZ = '0001'"), "0");
}

// A generation stopped inside its transaction (its first order being
// numbered) holds its quotation: the award and the answer of another
// quotation go through meanwhile, and the generation then orders its own.
TEST_P(AwardRaceTest, anAwardAndAnAnswerOfAnotherQuotationPassAHeldGeneration)
{
    if (!isPostgres())
        GTEST_SKIP() << "SQLite has one writer at a time";
    addQuote({"Q1"}, {{"0001"}});
    addQuote({"Q2", "P2", "B1", "V1", "S", "3"}, {{"0001", "3"}});
    HeldGeneration held(*session, seams, *trace, 4500001);

    AwardOf award(*database_, "Q2", "0001");
    EXPECT_TRUE(award.run(true)) << award.told();
    {
        auto other = openSession(*database_);
        travo::ResponseTransaction answer(*other);
        ASSERT_TRUE(answer.active()) << answer.error().message;
        EXPECT_TRUE(answer.lockQuotation("Q2")) << answer.error().message;
        EXPECT_TRUE(answer.commit()) << answer.error().message;
    }
    const travo::OrderGenerationResult &result = held.finish();

    ASSERT_EQ(result.outcome, Outcome::Committed) << result.message;
    EXPECT_EQ(result.items, 1);
    EXPECT_EQ(value("SELECT CNSCTZ FROM OCPI"), "Q1");
    EXPECT_EQ(value("SELECT ADJUDICADO FROM CTZI WHERE CNSCTZ = 'Q2'"), "4");
    EXPECT_EQ(value("SELECT STATUS FROM CTZ WHERE CNSCTZ = 'Q2'"), "4");
}

// An answer holding its quotation's row: a generation, an award and an
// order deletion of other quotations go through while it is open.
TEST_P(AwardRaceTest, aHeldAnswerKeepsNoBuyerOfAnotherQuotationWaiting)
{
    if (!isPostgres())
        GTEST_SKIP() << "SQLite has one writer at a time";
    addQuote({"Q1", "P1", "B1", "V1", "S", "2"}, {{"0001", "2"}});
    addQuote({"Q2", "P2"}, {{"0001"}});
    addQuote({"Q3", "P3", "B1", "V1", "S", "3"}, {{"0001", "3"}});
    addQuote({"Q4", "P4"}, {{"0001"}});
    testsupport::AnswerBeside answer(connect(), connect());
    ASSERT_TRUE(answer.hold("Q1"));

    // Short waits: a buyer kept waiting is refused quickly.
    travo::OrderGenerationOptions opt;
    opt.beginTimeoutMs = 500;
    travo::OrderGenerationResult r = generate(opt);
    ASSERT_EQ(r.outcome, Outcome::Committed) << r.message;
    EXPECT_EQ(r.orders, 2);
    EXPECT_EQ(count("OCPI WHERE CNSCTZ = 'Q1'"), 0);

    AwardOf award(*database_, "Q3", "0001");
    EXPECT_TRUE(award.run(true)) << award.told();

    const std::string order = value("SELECT CNSOCP FROM OCPI WHERE CNSCTZ = 'Q2'");
    ui::ScriptedSeams deletionSeams;
    travo::OrderDeletion deletion(*session, deletionSeams);
    const travo::OrderDeletionResult d = deletion.erase(order);
    EXPECT_TRUE(d.deleted()) << d.error;
    EXPECT_EQ(value("SELECT ADJUDICADO FROM CTZI WHERE CNSCTZ = 'Q2'"), "4");
    EXPECT_EQ(count("OCPI"), 1);
}

// An award waits for an answer of its own quotation and reads the item as
// the answer left it: evaluated by the answer, it is then awarded.
TEST_P(AwardRaceTest, anAwardWaitsForAnAnswerOfItsQuotationAndReadsWhatItStored)
{
    if (!isPostgres())
        GTEST_SKIP() << "SQLite has one writer at a time";
    addQuote({"Q1", "P1", "B1", "V1", "S", "3"}, {{"0001", "2"}});
    testsupport::AnswerBeside answer(connect(), connect());
    ASSERT_TRUE(answer.hold("Q1"));
    AwardOf award(*database_, "Q1", "0001");
    // Read before the answer: the item is not yet evaluated here.
    ASSERT_TRUE(award.session->Access.CTZ.fetch("CTZLLAVE0"));
    answer.writeWhenWaitedFor("UPDATE CTZI SET ADJUDICADO = '3' WHERE CNSCTZ = 'Q1'");
    award.change->run(travo::AwardMode::Item, true);
    answer.finish();
    EXPECT_TRUE(answer.stored()) << answer.error().message;
    EXPECT_EQ(award.change->itemsChanged(), 1) << award.told();
    EXPECT_EQ(value("SELECT ADJUDICADO FROM CTZI WHERE CNSCTZ = 'Q1'"), "4");
}

// An order deletion beside a generation that is numbering its orders
// waits for it (the two never interleave), then deletes its order: each
// stores all of its work, and the deleted order's quotation is awarded again.
TEST_P(AwardRaceTest, aDeletionBesideANumberingGenerationWaitsForIt)
{
    addQuote({"Q1"}, {{"0001"}});
    ASSERT_TRUE(generate().committed());
    const std::string order = value("SELECT CNSOCP FROM OCP");
    addQuote({"Q2", "P2"}, {{"0001"}});

    HeldGeneration held(*session, seams, *trace, 4600001);

    auto other = openSession(*database_);
    ui::ScriptedSeams otherSeams;
    travo::OrderDeletion deletion(*other, otherSeams);
    travo::OrderDeletionResult deleted;
    std::atomic<bool> done{false};
    std::thread deleting([&] {
        deleted = deletion.erase(order);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done.load()) << "the deletion waits for the generation";
    const travo::OrderGenerationResult &result = held.finish();
    deleting.join();

    ASSERT_EQ(result.outcome, Outcome::Committed) << result.message;
    EXPECT_EQ(result.items, 1);
    EXPECT_TRUE(deleted.deleted()) << deleted.error;
    EXPECT_EQ(rows("SELECT CNSCTZ FROM OCPI"), (std::vector<std::vector<std::string>>{{"Q2"}}));
    EXPECT_EQ(count("OCP"), 1);
    EXPECT_EQ(value("SELECT STATUS FROM CTZ WHERE CNSCTZ = 'Q1'"), "4");
    EXPECT_EQ(value("SELECT ADJUDICADO FROM CTZI WHERE CNSCTZ = 'Q1'"), "4");
    EXPECT_EQ(value("SELECT STATUS FROM CTZ WHERE CNSCTZ = 'Q2'"), "5");
}

TRAVO_INSTANTIATE_DB_TESTS(AwardRaceTest);

} // namespace
