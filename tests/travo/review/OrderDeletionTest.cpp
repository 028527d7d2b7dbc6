/*
 * Deletes purchase orders from a real database and checks what is left in the tables, which
 * statements were sent and what the user was told. A test stores quotations and orders through the
 * helpers of ReviewTest, calls OrderDeletion on the recorded session, and reads the rows back over
 * the fixture's separate connection, which sees only committed work. run() asks for confirmation
 * first, while erase() starts the deletion straight away. The flag and status "5" means on an
 * order and "4" awarded but not ordered, so a deletion is expected to move both from "5" to "4"
 * where nothing else holds them.
 */
#include "travo/orders/OrderDeletion.h"

#include "support/LimitedSpace.h"
#include "travo/review/ReviewFixture.h"

#include <string>
#include <vector>

namespace reviewtest {
namespace {

using travo::OrderDeletion;
using travo::OrderDeletionResult;
using Outcome = OrderDeletionResult::Outcome;
namespace delocp = travo::delocp;

// Adds one shared data set to the fixture. Tests that need a special status, quantity or volume
// build their own rows instead.
class OrderDeletionTest : public ReviewTest {
protected:
    // Order O1 (number 00000101) holds items of Q1 and Q2; order O2 holds
    // another item of Q2, which stays on order.
    void twoQuotations()
    {
        // Two items of Q1 are at "5" and both are on O1, so once O1 is gone no item of Q1 is at
        // "5" and the quotation itself can go back.
        quotation("Q1", "5");
        quotationItem("Q1", "0001", "5");
        quotationItem("Q1", "0002", "5");
        quotationItem("Q1", "0003", "3");   // not awarded, not on an order
        quotationItem("Q1", "0004", "3");   // on the order but not at "5": left alone
        // Q2 has one "5" item on each order. Deleting O1 frees only item 0001, and item 0002 must
        // hold the quotation at "5".
        quotation("Q2", "5");
        quotationItem("Q2", "0001", "5");
        quotationItem("Q2", "0002", "5");
        order("O1", "00000101");
        orderItem("O1", "0001", "Q1", "0001");
        orderItem("O1", "0002", "Q2", "0001");
        orderItem("O1", "0003", "Q1", "0002");
        orderItem("O1", "0004", "Q1", "0004");
        orderItem("O1", "0005", "Q1", "0009");   // its quotation item is gone: skipped
        // Two cost lines, one of them negative: the deletion counts lines, whatever their amount.
        costLine("O1", "0001", 1500);
        costLine("O1", "0002", -20);
        order("O2", "00000102");
        orderItem("O2", "0001", "Q2", "0002");
        costLine("O2", "0001", 70);
    }
};

// Follows O1 through the whole deletion. Of its five items, three point at quotation items with
// flag "5" (Q1/0001, Q2/0001 and Q1/0002), so five items are deleted but only three go back.
// Q1/0004 is at "3" and Q1/0009 does not exist, and neither may stop the deletion.
TEST_P(OrderDeletionTest, deletesOrderAndPutsItsQuotationItemsBack)
{
    twoQuotations();
    // The answer must be queued before run(), because the question is asked during that call.
    seams.answers.push_back(ui::Ok);
    OrderDeletion deletion(*session, seams);
    OrderDeletionResult r = deletion.run("O1");

    EXPECT_EQ(r.outcome, Outcome::Deleted) << r.error;
    EXPECT_EQ(r.nroOc, "00000101");
    EXPECT_EQ(r.costLines, 2);
    EXPECT_EQ(r.items, 5);
    EXPECT_EQ(r.itemsBackToAwarded, 3);
    // Q1 occurs on four items of O1 but is reported once. Comparing vectors also fixes the order,
    // that in which the order's items first name each quotation.
    EXPECT_EQ(r.quotations, (std::vector<std::string>{"Q1", "Q2"}));

    EXPECT_EQ(count("SELECT COUNT(*) FROM OCP WHERE CNSOCP = 'O1'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OCPI WHERE CNSOCP = 'O1'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OCPC WHERE CNSOCP = 'O1'"), 0);
    // The other order is untouched.
    EXPECT_EQ(count("SELECT COUNT(*) FROM OCP WHERE CNSOCP = 'O2'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OCPI WHERE CNSOCP = 'O2'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OCPC WHERE CNSOCP = 'O2'"), 1);

    // The two items that were at "5" go to "4". The two at "3" keep their flag, 0003 because it is
    // on no order and 0004 because only a "5" is put back.
    EXPECT_EQ(itemFlag("Q1", "0001"), "4");
    EXPECT_EQ(itemFlag("Q1", "0002"), "4");
    EXPECT_EQ(itemFlag("Q1", "0003"), "3");
    EXPECT_EQ(itemFlag("Q1", "0004"), "3");
    EXPECT_EQ(itemFlag("Q2", "0001"), "4");
    EXPECT_EQ(itemFlag("Q2", "0002"), "5");
    // Q1 has nothing on an order any more; Q2 still has an item on O2.
    EXPECT_EQ(quotationStatus("Q1"), "4");
    EXPECT_EQ(quotationStatus("Q2"), "5");
    EXPECT_EQ(r.quotationsBackToAwarded, (std::vector<std::string>{"Q1"}));

    // Only the confirmation was shown.
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "Esta Seguro - Continuar ?");
    EXPECT_EQ(seams.messages[0].caption, "Borrar Orden de Compra");
    EXPECT_EQ(seams.messages[0].icon, ui::Icon::Exclamation);
    // OK is the default button, so pressing Enter at the question confirms the deletion.
    EXPECT_EQ(seams.messages[0].buttons, ui::Ok | ui::No);
    EXPECT_EQ(seams.messages[0].defaultButton, ui::Ok);
    EXPECT_TRUE(seams.stops.empty());
}

// Pins the exact text, double blanks included, and the sequence: cost lines first, then the
// order's items, then one read for each quotation. Q1 is named by four items of O1 and still read
// once. The deletes and updates of single rows do not appear in this list, which is why a failure
// in them has to be provoked with triggers further down.
TEST_P(OrderDeletionTest, sendsTheStatementsAsWrittenEachQuotationOnce)
{
    twoQuotations();
    OrderDeletion deletion(*session, seams);
    // Emptied here so that nothing sent before the deletion can show up in the comparison.
    recorder->sent.clear();
    ASSERT_EQ(deletion.erase("O1").outcome, Outcome::Deleted);

    const std::vector<std::string> expected = {
        "DELETE FROM OCPC  WHERE OCPC.CNSOCP = 'O1'",
        "select * FROM OCPI  WHERE OCPI.CNSOCP = 'O1'",
        "select * FROM CTZI  WHERE CTZI.CNSCTZ = 'Q1'",
        "select * FROM CTZI  WHERE CTZI.CNSCTZ = 'Q2'",
    };
    EXPECT_EQ(recorder->sent, expected);
}

// A single quote inside a key must be doubled, so O'1 becomes 'O''1'. Otherwise the literal would
// end after the O and the statement would be malformed. Only the text is built, so no rows are
// needed.
TEST_P(OrderDeletionTest, quotesKeysThroughFnsqlfmt)
{
    OrderDeletion deletion(*session, seams);
    EXPECT_EQ(deletion.costLinesStatement("O'1"), "DELETE FROM OCPC  WHERE OCPC.CNSOCP = 'O''1'");
    EXPECT_EQ(deletion.itemsStatement("O'1"), "select * FROM OCPI  WHERE OCPI.CNSOCP = 'O''1'");
    EXPECT_EQ(deletion.quotationItemsStatement("Q'1"), "select * FROM CTZI  WHERE CTZI.CNSCTZ = 'Q''1'");
}

// Quotations are found through the order's items. Without items none is collected, so Q1 is
// neither read nor changed, although it and its item are at "5".
TEST_P(OrderDeletionTest, orderWithoutItemsOrCostsDeletesOnlyTheHeader)
{
    quotation("Q1", "5");
    quotationItem("Q1", "0001", "5");
    order("O1", "00000101");
    order("O2", "00000102");
    OrderDeletion deletion(*session, seams);
    OrderDeletionResult r = deletion.erase("O1");

    EXPECT_EQ(r.outcome, Outcome::Deleted) << r.error;
    EXPECT_EQ(r.items, 0);
    EXPECT_EQ(r.costLines, 0);
    EXPECT_TRUE(r.quotations.empty());
    // The one order left is O2.
    EXPECT_EQ(count("SELECT COUNT(*) FROM OCP"), 1);
    EXPECT_EQ(itemFlag("Q1", "0001"), "5");
    EXPECT_EQ(quotationStatus("Q1"), "5");
    EXPECT_EQ(recorder->count("select * FROM CTZI  WHERE CTZI.CNSCTZ = 'Q1'"), 0);
}

// Both No and Cancel count as a refusal. One data set serves both passes, since a declined
// deletion leaves every row in place.
TEST_P(OrderDeletionTest, answersOtherThanOkDeleteNothing)
{
    twoQuotations();
    for (ui::Button answer : {ui::No, ui::Cancel}) {
        SCOPED_TRACE(answer);
        // Without this the second pass would also count the messages of the first and find four
        // instead of two.
        seams.clearRecord();
        seams.answers = {answer};
        OrderDeletion deletion(*session, seams);
        EXPECT_EQ(deletion.run("O1").outcome, Outcome::Declined);
        // The question comes first and the notice that nothing was deleted second, hence index 1
        // below.
        ASSERT_EQ(seams.messages.size(), 2u);
        EXPECT_EQ(seams.messages[1].text, "Borrado No Realizado ");
        EXPECT_EQ(seams.messages[1].caption, "");
        EXPECT_EQ(seams.messages[1].icon, ui::Icon::Information);
        // Counts cover both orders: two headers, 5 + 1 items and 2 + 1 cost lines.
        EXPECT_EQ(count("SELECT COUNT(*) FROM OCP"), 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM OCPI"), 6);
        EXPECT_EQ(count("SELECT COUNT(*) FROM OCPC"), 3);
        EXPECT_EQ(itemFlag("Q1", "0001"), "5");
    }
}

// The received quantity is checked by the deletion itself, not only by the list that offers the
// orders, because goods can arrive between showing the list and pressing the button.
TEST_P(OrderDeletionTest, orderReceivedMeanwhileIsRefused)
{
    quotation("Q1", "5");
    quotationItem("Q1", "0001", "5");
    // Two of the ten units ordered have been received, and a partial receipt is enough to refuse.
    order("O1", "00000101", 2);
    orderItem("O1", "0001", "Q1", "0001");
    costLine("O1", "0001", 10);
    OrderDeletion deletion(*session, seams);
    EXPECT_EQ(deletion.erase("O1").outcome, Outcome::Received);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, delocp::kReceivedText);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OCP"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OCPI"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OCPC"), 1);
    EXPECT_EQ(itemFlag("Q1", "0001"), "5");
    // The refusal path must not leave a transaction open either, or later work in the session
    // would run inside it.
    EXPECT_FALSE(session->db().inTransaction());
}

// An order that is no longer there is reported only through the outcome, with no message and no
// stop.
TEST_P(OrderDeletionTest, unknownOrderDoesNothingAndSaysNothing)
{
    twoQuotations();
    OrderDeletion deletion(*session, seams);
    EXPECT_EQ(deletion.erase("NOPE").outcome, Outcome::NotFound);
    EXPECT_TRUE(seams.messages.empty());
    EXPECT_TRUE(seams.stops.empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM OCP"), 2);
}

// Makes the database itself refuse a row operation, for steps that do not pass the recorder as
// text. The trigger name is built from table and event, for example FAIL_OCPI_DELETE, and
// dropTrigger() must build it the same way. In SQLite, RAISE(ABORT) undoes only the current
// statement and keeps the transaction open, so the rows come back only if the deletion rolls back.
void failingTrigger(db::Connection &db, const std::string &table, const std::string &event)
{
    const std::string name = "FAIL_" + table + "_" + event;
    if (db.engine() == db::Engine::Sqlite) {
        ASSERT_TRUE(db.exec("CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table +
                            " BEGIN SELECT RAISE(ABORT, 'fila bloqueada'); END"))
            << db.error().message;
    } else {
        // PostgreSQL triggers call a function, which has to exist first. OR REPLACE is needed
        // because dropTrigger() removes the trigger but leaves the function, and the next case
        // creates it again.
        ASSERT_TRUE(db.exec("CREATE OR REPLACE FUNCTION FAIL_ROW() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$ BEGIN RAISE EXCEPTION 'fila bloqueada'; END $$"))
            << db.error().message;
        ASSERT_TRUE(db.exec("CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table +
                            " FOR EACH ROW EXECUTE FUNCTION FAIL_ROW()"))
            << db.error().message;
    }
}

// PostgreSQL trigger names belong to a table, so the table must be given. SQLite takes the name
// alone.
void dropTrigger(db::Connection &db, const std::string &table, const std::string &event)
{
    const std::string name = "FAIL_" + table + "_" + event;
    ASSERT_TRUE(db.exec(db.engine() == db::Engine::Sqlite ? "DROP TRIGGER " + name
                                                           : "DROP TRIGGER " + name + " ON " + table))
        << db.error().message;
}

// A failure at any step, early or late, leaves every row as it was and
// tells the user that nothing was deleted.
TEST_P(OrderDeletionTest, failureAnywhereRollsEverythingBack)
{
    // Each case fills either rejectedPrefix or the trigger pair and leaves the other null. The
    // loop uses these nulls to choose how the failure is provoked.
    struct Case {
        const char *name;
        const char *rejectedPrefix;   // a text statement the database rejects
        const char *triggerTable;     // or a row operation a trigger rejects
        const char *triggerEvent;
    };
    // The failures are spread from the first statement to the quotation update. The third case
    // rejects only the statement for Q2, so the deletion fails after it has already read the items
    // of Q1.
    const Case cases[] = {
        {"costLinesStatement", "DELETE FROM OCPC", nullptr, nullptr},
        {"itemsStatement", "select * FROM OCPI", nullptr, nullptr},
        {"itemCountOfSecondQuotation", "select * FROM CTZI  WHERE CTZI.CNSCTZ = 'Q2'", nullptr, nullptr},
        {"orderItemDelete", nullptr, "OCPI", "DELETE"},
        {"quotationItemUpdate", nullptr, "CTZI", "UPDATE"},
        {"quotationUpdate", nullptr, "CTZ", "UPDATE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows of the previous case are still there, because its deletion was rolled back.
        // They must go before twoQuotations() inserts the same keys again.
        for (const char *t : {"OCP", "OCPI", "OCPC", "CTZ", "CTZI"})
            ASSERT_TRUE(db().exec(std::string("DELETE FROM ") + t));
        twoQuotations();
        seams.clearRecord();
        recorder->failWhen = nullptr;
        if (c.rejectedPrefix) {
            const std::string prefix = c.rejectedPrefix;
            // rfind with position 0 can match only at the start of the text, so this means "begins
            // with". The prefix is captured by copy because the local string is gone by the time
            // erase() calls the function.
            recorder->failWhen = [prefix](const std::string &sql) { return sql.rfind(prefix, 0) == 0; };
        } else {
            failingTrigger(db(), c.triggerTable, c.triggerEvent);
        }

        OrderDeletion deletion(*session, seams);
        OrderDeletionResult r = deletion.erase("O1");
        recorder->failWhen = nullptr;
        // The trigger must go before the next pass, whose clean-up deletes from OCPI and would be
        // refused, and before the final deletion after the loop.
        if (c.triggerTable)
            dropTrigger(db(), c.triggerTable, c.triggerEvent);

        EXPECT_EQ(r.outcome, Outcome::Failed);
        EXPECT_FALSE(r.error.empty());
        EXPECT_FALSE(session->db().inTransaction());
        // The stop text is compared only for rejected statements, whose error is the recorder's
        // fixed one on either engine.
        if (c.rejectedPrefix) {
            ASSERT_EQ(seams.stops.size(), 1u);
            EXPECT_EQ(seams.stops[0], "1 rechazada para la prueba");
        }
        ASSERT_FALSE(seams.messages.empty());
        // The failure must be the last message. It ends with the order number the user knows, not
        // with the key O1.
        EXPECT_EQ(seams.messages.back().text, std::string(delocp::kFailedText) + "00000101");
        EXPECT_EQ(seams.messages.back().caption, "Borrar Orden de Compra");
        EXPECT_EQ(seams.messages.back().icon, ui::Icon::Hand);

        // All five items and both cost lines are back, including those deleted before the step
        // that failed.
        EXPECT_EQ(count("SELECT COUNT(*) FROM OCP WHERE CNSOCP = 'O1'"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM OCPI WHERE CNSOCP = 'O1'"), 5);
        EXPECT_EQ(count("SELECT COUNT(*) FROM OCPC WHERE CNSOCP = 'O1'"), 2);
        EXPECT_EQ(itemFlag("Q1", "0001"), "5");
        EXPECT_EQ(itemFlag("Q2", "0001"), "5");
        EXPECT_EQ(quotationStatus("Q1"), "5");
    }
    // The session goes on working: the deletion now succeeds.
    OrderDeletion deletion(*session, seams);
    // No rows are stored again here: the deletion works on what the last failed case left behind,
    // which also shows that its data stayed usable.
    EXPECT_EQ(deletion.erase("O1").outcome, Outcome::Deleted);
    EXPECT_EQ(quotationStatus("Q1"), "4");
}

// A full disk part way through the deletion of a large order: nothing of
// it is stored, whether SQLite rolled the transaction back by itself or not.
TEST_P(OrderDeletionTest, aFullDiskPartWayDeletesNothing)
{
    if (isPostgres())
        GTEST_SKIP() << "the disk of a PostgreSQL server is not the test's";
    {
        // One transaction around all 1203 inserts, so that SQLite commits once instead of once for
        // each row.
        db::Transaction tx(session->db(), 1000);
        quotation("Q1", "5");
        order("O1", "00000101");
        // Starting at 1000 gives 600 item numbers of four characters without padding.
        for (int i = 1000; i < 1600; ++i) {
            const std::string item = std::to_string(i);
            quotationItem("Q1", item, "5");
            orderItem("O1", item, "Q1", item);
        }
        costLine("O1", "0001", 1500);
        ASSERT_TRUE(tx.commit());
    }
    const std::string file = db::Connection::sqliteFile(freshUrl());
    // Both connections to the file are closed before LimitedSpace is given it. The new ones must
    // come from space.connect().
    session.reset();
    db_.reset();
    // Deleting frees pages, so only a full file system (not a page cap) refuses it.
    testsupport::LimitedSpace space(file, 16 * 1024);
    if (!space.onTmpfs())
        GTEST_SKIP() << "needs a tmpfs of its own";
    // This session has a plain connection. The recorder belonged to the session just closed, so it
    // must not be used in the rest of this test.
    session = std::make_unique<host::Session>(space.connect());
    session->GLO.CIAUSR = "01";
    session->GLO.BODEGA = "01";
    db_ = space.connect();

    OrderDeletion deletion(*session, seams);
    OrderDeletionResult r = deletion.erase("O1");
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_NE(r.error.find("database or disk is full"), std::string::npos) << r.error;
    EXPECT_FALSE(session->db().inTransaction());
    ASSERT_FALSE(seams.messages.empty());
    EXPECT_EQ(seams.messages.back().text, std::string(delocp::kFailedText) + "00000101");
    EXPECT_EQ(count("SELECT COUNT(*) FROM OCP WHERE CNSOCP = 'O1'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OCPI WHERE CNSOCP = 'O1'"), 600);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OCPC WHERE CNSOCP = 'O1'"), 1);
    // All 600 items were at "5" before, so a single flag changed and not undone would show here.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CTZI WHERE ADJUDICADO = '5'"), 600);
    EXPECT_EQ(quotationStatus("Q1"), "5");
    // Closed by hand because space is destroyed when this function ends, before TearDown() would
    // close them.
    session.reset();
    db_.reset();
}

// A database that refuses every write (a read-only file): the stop message
// and then the failure, which names the order the user asked to delete.
TEST_P(OrderDeletionTest, refusedTransactionNamesTheOrder)
{
    // The rows are stored before the recorder is told to refuse transactions, so the order exists
    // and the deletion gets as far as starting one.
    twoQuotations();
    seams.clearRecord();
    recorder->failBegin = true;
    OrderDeletion deletion(*session, seams);
    OrderDeletionResult r = deletion.erase("O1");
    recorder->failBegin = false;
    EXPECT_EQ(r.outcome, Outcome::Failed);
    // The caller passed only the key O1 and no transaction was started, so the number must be read
    // without depending on one.
    EXPECT_EQ(r.nroOc, "00000101");
    ASSERT_EQ(seams.stops.size(), 1u);
    EXPECT_EQ(seams.stops[0], "8 attempt to write a readonly database");
    ASSERT_EQ(seams.messages.size(), 1u);
    // The text is written out in full here, which pins the wording that the other tests take from
    // kFailedText.
    EXPECT_EQ(seams.messages[0].text, "Borrado No Realizado|Ocurrió un error: se deshicieron los cambios y no se "
                                      "borró nada de la Orden de Compra 00000101");
    EXPECT_EQ(count("SELECT COUNT(*) FROM OCP WHERE CNSOCP = 'O1'"), 1);
}

// The status a quotation is left with, by its status and the flags of its
// items beside the one on the deleted order.
TEST_P(OrderDeletionTest, quotationStatusAfterTheDeletion)
{
    // One quotation with one item on the order to be deleted and any number of others beside it.
    struct Case {
        const char *name;
        const char *status;
        const char *orderedItemFlag;            // the item on the deleted order
        std::vector<std::string> otherFlags;
        const char *expected;
        bool counted;                           // the item count statement is sent
    };
    // At "5" the quotation goes to "4" if no item is still at "5" and at least one is at "4": with
    // "5" and {"3", "2"} the ordered item becomes "4" and that is enough. With "3" and {"2"}
    // nothing is awarded, so it stays. At "6" an item at "2" is enough to keep the status. At "4",
    // "3" or blank the status cannot change, so the items are not read for it.
    const std::vector<Case> cases = {
        {"withOrderBackToAwarded", "5", "5", {}, "4", true},
        {"withOrderOtherItemsNotAwarded", "5", "5", {"3", "2"}, "4", true},
        {"withOrderOtherItemStillOrdered", "5", "5", {"5"}, "5", true},
        {"withOrderNothingAwarded", "5", "3", {"2"}, "5", true},
        {"receivedAllAwarded", "6", "5", {"4"}, "4", true},
        {"receivedNotAllAwarded", "6", "5", {"2"}, "6", true},
        {"receivedLetterCode", "r", "5", {}, "4", true},
        {"awardedUnchanged", "4", "5", {}, "4", false},
        {"evaluatedUnchanged", "3", "5", {}, "3", false},
        {"generatedUnchanged", "", "5", {}, "", false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows of earlier cases stay in the database, so each case needs keys of its own: Q1 and
        // O1, then Q2 and O2.
        const std::string q = "Q" + std::to_string(++n), o = "O" + std::to_string(n);
        quotation(q, c.status);
        quotationItem(q, "0001", c.orderedItemFlag);
        int i = 1;
        for (const std::string &f : c.otherFlags) {
            char item[12];
            // The counter is raised before use, so the first of the other items is 0002, after the
            // ordered item 0001. Twelve bytes hold any 32-bit int with its terminator.
            std::snprintf(item, sizeof item, "%04d", ++i);
            quotationItem(q, item, f);
        }
        order(o, "0000010" + std::to_string(n));
        orderItem(o, "0001", q, "0001");
        // Cleared for each case so that the count below belongs to this deletion alone.
        recorder->sent.clear();

        OrderDeletion deletion(*session, seams);
        EXPECT_EQ(deletion.erase(o).outcome, Outcome::Deleted);
        EXPECT_EQ(quotationStatus(q), c.expected);
        EXPECT_EQ(recorder->count("select * FROM CTZI  WHERE CTZI.CNSCTZ = '" + q + "'"), c.counted ? 1 : 0);
    }
}

// TEST_P only defines a test; without an instantiation for the class none of the above would run.
TRAVO_INSTANTIATE_DB_TESTS(OrderDeletionTest);

} // namespace
} // namespace reviewtest
