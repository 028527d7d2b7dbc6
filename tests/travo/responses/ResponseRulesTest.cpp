// The award-flag and status rules after a response, the primed cost-line
// number and the save that refuses a row changed meanwhile.

#include "ResponsesFixture.h"

#include "travo/data/SqlExec.h"
#include "travo/responses/FieldSecurity.h"
#include "travo/responses/ResponseEntry.h"
#include "travo/responses/ResponseRules.h"
#include "travo/responses/ResponseTransaction.h"
#include "travo/responses/RowSave.h"

#include "platform/date/Date.h"
#include "platform/ui/WindowManager.h"

using namespace responsestest;

namespace {

// The tests call the response classes directly in the test's own process. Rows are added, one rule
// or save is run on session(), and the rows are read back with item() and quote(). Messages meant
// for the user are collected in seams.messages, so a test can check what was told, or that nothing
// was.
class ResponseRulesTest : public ResponsesTest {};

// One line of the award rule: the row as it stands once the quantity is saved, and the flag, the
// status and the offer fields expected after afterItem().
struct ItemCase {
    const char *name;
    double offered;
    const char *flagBefore;
    const char *statusBefore;
    bool answered;           // the quotation has a response date
    const char *flagAfter;
    const char *statusAfter;
    bool offerCleared;
};

// A positive quantity lifts a blank flag or "1" to "2" and leaves higher flags alone. Zero or less
// brings "2" and "3" back to "1" and clears the offer, but does not lower the quotation's status:
// "zeroWithdrawsTheOffer" ends with flag "1" and status "2". Flags "4" and "5" do not move either
// way. Without a response date a quantity of 5 still sets the flag to "2" while the status stays
// "1".
const ItemCase kItemCases[] = {
    {"positiveWithoutOfferIsOffered", 5, "1", "1", true, "2", "2", false},
    {"positiveBlankFlagIsOffered", 5, "", "1", true, "2", "2", false},
    {"positiveOfferedStaysAndAnswersTheQuotation", 5, "2", "1", true, "2", "2", false},
    {"positiveOnBlankQuotation", 5, "1", "", true, "2", "2", false},
    {"positiveEvaluatedKeepsStatusThree", 5, "3", "3", true, "3", "3", false},
    {"positiveAwardedStays", 5, "4", "4", true, "4", "4", false},
    {"positiveOrderedStays", 5, "5", "5", true, "5", "5", false},
    {"positiveWithoutResponseDateLeavesStatus", 5, "1", "1", false, "2", "1", false},
    {"zeroWithdrawsTheOffer", 0, "2", "2", true, "1", "2", true},
    {"zeroOnEvaluatedWithdrawsAndKeepsStatus", 0, "3", "3", true, "1", "3", true},
    {"zeroWithoutOfferIsWrittenWithdrawn", 0, "1", "1", true, "1", "1", true},
    {"negativeWithdrawsTheOffer", -3, "2", "1", true, "1", "1", true},
    {"zeroOnAwardedChangesNothing", 0, "4", "4", true, "4", "4", false},
    {"zeroOnOrderedChangesNothing", 0, "5", "5", true, "5", "5", false},
};

TEST_P(ResponseRulesTest, itemAwardAndQuotationStatusRules)
{
    for (const ItemCase &c : kItemCases) {
        SCOPED_TRACE(c.name);
        // Every case has a quotation key of its own, made from its name, so the cases can share
        // the tables without clearing them in between.
        const std::string cns = std::string("Q-") + c.name;
        addQuote(cns, "1", c.statusBefore, c.answered ? 80010 : 0);
        addItem(cns, "0001", c.flagBefore, c.offered);
        // A second item without an offer, there to show that the rule touches the one item it is
        // called for.
        addItem(cns, "0002", "1", 0);
        // A new object for each case, so that offerWithdrawn() tells about this item and not about
        // an earlier one.
        travo::ResponseRules rules(session(), seams);
        EXPECT_TRUE(rules.afterItem(cns, "0001"));
        const host::CTZIRecord i = item(cns, "0001");
        EXPECT_EQ(i.ADJUDICADO.str(), c.flagAfter);
        EXPECT_EQ(quote(cns).STATUS.str(), c.statusAfter);
        EXPECT_EQ(rules.offerWithdrawn(), c.offerCleared);
        EXPECT_EQ(i.Q_OFRECIDA, c.offered);   // stays as keyed
        // Packages and weights do not belong to what a withdrawal clears; they keep their values
        // in the cleared cases as well.
        EXPECT_EQ(i.N_BULTOS, 3);
        EXPECT_EQ(i.KG_BRUTOS, 40);
        EXPECT_EQ(i.KG_NETOS, 36);
        // A withdrawal empties the offered unit, currency, days and price. The case decides and
        // not the quantity alone: 0 on an awarded item leaves these fields as they were.
        if (c.offerCleared) {
            EXPECT_EQ(i.UND_OFR.str(), "");
            EXPECT_EQ(i.MONEDA_OFR.str(), "");
            EXPECT_EQ(i.DIAS_ENTR, 0);
            EXPECT_EQ(i.PCIO_UNT_OFR, 0);
        } else {
            EXPECT_EQ(i.UND_OFR.str(), "CJA");
            EXPECT_EQ(i.MONEDA_OFR.str(), "USD");
            EXPECT_EQ(i.DIAS_ENTR, 15);
            EXPECT_EQ(i.PCIO_UNT_OFR, 12.5);
        }
        EXPECT_EQ(item(cns, "0002").ADJUDICADO.str(), "1");   // the other item is not touched
    }
    EXPECT_TRUE(seams.messages.empty());
}

// An item that is not found is no failure: afterItem() returns true and the quotation is left
// alone.
TEST_P(ResponseRulesTest, aMissingItemChangesNothing)
{
    addQuote("Q1", "1", "1");
    travo::ResponseRules rules(session(), seams);
    EXPECT_TRUE(rules.afterItem("Q1", "0009"));
    EXPECT_EQ(quote("Q1").STATUS.str(), "1");
}

// Q1 is blank and has a response date, so it becomes "1". Q2 is blank without a date and stays
// blank. Q3 and Q4 already have a status, which the header rule does not overwrite.
TEST_P(ResponseRulesTest, headerRuleMarksOnlyAnAnsweredBlankQuotationPrinted)
{
    addQuote("Q1", "1", "");
    addQuote("Q2", "2", "", 0);
    addQuote("Q3", "3", "1");
    addQuote("Q4", "4", "3");
    travo::ResponseRules rules(session(), seams);
    for (const char *q : {"Q1", "Q2", "Q3", "Q4"})
        EXPECT_TRUE(rules.afterHeader(q));
    EXPECT_EQ(quote("Q1").STATUS.str(), "1");
    EXPECT_EQ(quote("Q2").STATUS.str(), "");
    EXPECT_EQ(quote("Q3").STATUS.str(), "1");
    EXPECT_EQ(quote("Q4").STATUS.str(), "3");
}

TEST_P(ResponseRulesTest, aRefusedStatusWriteIsToldAndLeavesBothRowsAsTheyWere)
{
    addQuote("Q1", "1", "1");
    // The 5 offered calls for two writes, flag "2" on the item and status "2" on the quotation.
    // Only the second is made to fail, so the first has to be undone.
    addItem("Q1", "0001", "1", 5);
    refuseUpdates("CTZ");
    travo::ResponseRules rules(session(), seams);
    EXPECT_FALSE(rules.afterItem("Q1", "0001"));
    EXPECT_TRUE(rules.failed());
    // An ASSERT and not an EXPECT, because the lines below index the first message.
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].caption, "Respuestas a Cotizaciones");
    EXPECT_EQ(seams.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_NE(seams.messages[0].text.find("actualizacion rechazada"), std::string::npos) << seams.messages[0].text;
    EXPECT_NE(seams.messages[0].text.find("Los registros quedan como estaban"), std::string::npos);
    // The item's flag was written first and is rolled back with the rest.
    EXPECT_EQ(item("Q1", "0001").ADJUDICADO.str(), "1");
    // The record in memory must go back together with the row. Otherwise the session would go on
    // with flag "2" while the database holds "1".
    EXPECT_EQ(session().rec.CTZI.ADJUDICADO.str(), "1");
    EXPECT_EQ(quote("Q1").STATUS.str(), "1");
}

// Behind a transaction that holds the tables for itself (begin()), an
// answer waits its time and is then told the rows are in use; buyers of
// different quotations hold their rows at once, and one of the same
// quotation waits.
TEST_P(ResponseRulesTest, anAnswerWaitsItsTimeAndIsToldTheRowsAreInUse)
{
    addQuote("Q1", "1", "1");
    addQuote("Q2", "2", "1");
    // A session on a connection of its own; locks held by the same connection would not stand in
    // the way of the answer.
    host::Session generation(connect());
    ASSERT_TRUE(generation.db().begin(1000, travo::orderWriteTables())) << generation.db().error().message;
    {
        // The transaction is not active when its locks could not be had, and error() says why. The
        // block ends it before the other session lets go of the tables.
        travo::ResponseTransaction tx(session(), 200);
        EXPECT_FALSE(tx.active());
        EXPECT_TRUE(db::lockNotHad(tx.error())) << tx.error().message;
        // The text is built from the error alone: a lock that was not had is worded as rows in
        // use, with the name of what was being stored put into the sentence.
        const std::string told = travo::ResponseTransaction::refusal("la respuesta", tx.error());
        EXPECT_NE(told.find("No se pudo guardar la respuesta: los registros están en uso por otro proceso"),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find("Los registros quedan como estaban"), std::string::npos) << told;
    }
    ASSERT_TRUE(generation.db().rollback());

    if (!isPostgres())
        return;   // SQLite has one writer at a time
    host::Session other(connect());
    // Both transactions are open at the same time, which shows that an answer does not take the
    // tables for itself. Only the quotation locked by lockQuotation() is held, so Q2 is free for
    // the second while Q1 is not.
    travo::ResponseTransaction mine(session(), 200), theirs(other, 200);
    ASSERT_TRUE(mine.active() && theirs.active());
    EXPECT_TRUE(mine.lockQuotation("Q1")) << mine.error().message;
    EXPECT_TRUE(theirs.lockQuotation("Q2")) << theirs.error().message;
    EXPECT_FALSE(theirs.lockQuotation("Q1"));
    EXPECT_TRUE(db::lockNotHad(theirs.error())) << theirs.error().message;
}

TEST_P(ResponseRulesTest, aRefusedWithdrawalIsTold)
{
    addQuote("Q1", "1", "2");
    // Flag "2" with a quantity of 0 calls for a withdrawal. Its write is refused, so the flag and
    // the offered unit must both survive.
    addItem("Q1", "0001", "2", 0);
    refuseUpdates("CTZI");
    travo::ResponseRules rules(session(), seams);
    EXPECT_FALSE(rules.afterItem("Q1", "0001"));
    EXPECT_EQ(seams.messages.size(), 1u);
    const host::CTZIRecord i = item("Q1", "0001");
    EXPECT_EQ(i.ADJUDICADO.str(), "2");
    EXPECT_EQ(i.UND_OFR.str(), "CJA");
}

// An item still counts while its flag is below "4", a blank one included. Q1 is listed because of
// item 0002 although 0001 is awarded; Q5 has no item that could qualify it.
TEST_P(ResponseRulesTest, listsShowPrintedQuotationsWithItemsBelowAwarded)
{
    addQuote("Q1", "1", "1");      // listed
    addItem("Q1", "0001", "4");
    addItem("Q1", "0002", "3");
    addQuote("Q2", "2", "");       // generated, never listed
    addItem("Q2", "0001", "1");
    addQuote("Q3", "3", "4");      // every item awarded or ordered
    addItem("Q3", "0001", "4");
    addItem("Q3", "0002", "5");
    addQuote("Q4", "4", "3");      // listed, blank flag
    addItem("Q4", "0001", "");
    addQuote("Q5", "5", "2");      // no items
    // The filter is a bare condition, ready to be put after WHERE in a query on CTZ.
    auto c = session().db().query("SELECT CNSCTZ FROM CTZ WHERE " + travo::ResponseRules::quotationFilterSql() +
                                  " ORDER BY CNSCTZ");
    ASSERT_TRUE(c) << session().db().error().message;
    std::string listed;
    while (c->next())
        listed += c->text(0) + " ";
    EXPECT_EQ(listed, "Q1 Q4 ");
    host::CTZIRecord i;
    // The same limit is checked on a record in memory, where itemListed() decides without the
    // database. The two must agree, or a listed quotation could open with no items to show.
    for (auto [flag, shown] : {std::pair{"", true}, std::pair{"1", true}, std::pair{"3", true},
                               std::pair{"4", false}, std::pair{"5", false}}) {
        i.ADJUDICADO = flag;
        EXPECT_EQ(travo::ResponseRules::itemListed(i), shown) << flag;
    }
}

TEST_P(ResponseRulesTest, costLineIsPrimedWithTheCountOfItsQuotationsLinesPlusOne)
{
    addQuote("Q1", "1", "1");
    addQuote("Q2", "2", "1");
    addQuote("Q3", "3", "1");
    travo::ResponseEntry entry(session());
    EXPECT_EQ(entry.primedCostNumber("Q2"), "0001");
    addCost("Q2", "0001", "FLETE", 10);
    addCost("Q2", "0005", "FLETE", 10);
    addCost("Q2", "0009", "SEGURO", 10);
    addCost("Q1", "0001", "FLETE", 10);   // lines of other quotations never count
    addCost("Q1", "0002", "FLETE", 10);
    addCost("Q3", "0001", "FLETE", 10);
    EXPECT_EQ(entry.primedCostNumber("Q2"), "0004");
    EXPECT_EQ(entry.primedCostNumber("Q1"), "0003");
    EXPECT_EQ(entry.primedCostNumber("Q9"), "0001");
    // Lines 0001, 0002 and 0004 (0003 deleted): the count names 0004, which is taken.
    addCost("Q3", "0002", "FLETE", 10);
    addCost("Q3", "0004", "FLETE", 10);
    // Three lines plus one would again give 0004, but that number is in use, so the next one is
    // proposed.
    EXPECT_EQ(entry.primedCostNumber("Q3"), "0005");
}

TEST_P(ResponseRulesTest, codeFieldsAreFoundInTheirCataloguesOfTheSignOn)
{
    addCatalogues();
    travo::ResponseEntry entry(session());
    EXPECT_TRUE(entry.findUnit("CJA"));
    // A successful search leaves the catalogue row in the session's record, from which the
    // description can be shown.
    EXPECT_EQ(session().rec.UNI.DESCRIPCION.str(), "Caja");
    EXPECT_FALSE(entry.findUnit("KG"));
    EXPECT_TRUE(entry.findCurrency("USD"));
    EXPECT_FALSE(entry.findCurrency("EUR"));
    EXPECT_TRUE(entry.findImputation("SEGURO"));
    EXPECT_EQ(session().rec.IPF.DESCRIPCION.str(), "Seguro de transporte");
    // With another value in CIAUSR the same codes are no longer found, so the searches depend on
    // the sign-on as well as on the code, and follow a change of it at once.
    session().GLO.CIAUSR = "02";
    EXPECT_FALSE(entry.findImputation("SEGURO"));
    EXPECT_FALSE(entry.findUnit("CJA"));
}

// Two users answer the same item: each read the row before the other saved.
TEST_P(ResponseRulesTest, theSecondSaveOfARowChangedMeanwhileIsRefused)
{
    addQuote("Q1", "1", "1");
    addItem("Q1", "0001", "1");
    std::unique_ptr<db::Connection> other = connect();
    ASSERT_TRUE(other);
    host::Session second(std::move(other));

    // A change as a form makes it: the row read, the request opened, then edited.
    struct Change {
        // The row as it was when read. The save compares it with the row now stored, so it must be
        // taken after the fetch and before the first edit.
        travo::RowSnapshot asRead;
        std::unique_ptr<ui::FormRequest> request;
    };
    // The order counts: the key is set on a cleared record, the row is fetched, the snapshot is
    // taken and the request is opened. The caller edits the record only after that.
    auto open = [](host::Session &s) {
        s.rec.CTZI.clear();
        s.rec.CTZI.CNSCTZ = "Q1";
        s.rec.CTZI.ITEM_CTZ = "0001";
        EXPECT_TRUE(s.Access.CTZI.fetch("CTZILLAVE"));
        Change c{travo::RowSnapshot(s.rec.CTZI), std::make_unique<ui::FormRequest>(s.Access.CTZI, ui::Request::Change)};
        c.request->open();
        return c;
    };
    auto save = [](host::Session &s, Change &c) {
        return travo::completeUnchanged(*c.request, s.Access.CTZI, c.asRead);
    };
    // Both sessions read the row before either one saves, so the two snapshots are equal and the
    // first save makes the second one stale.
    Change mine = open(session());
    Change theirs = open(second);

    second.rec.CTZI.Q_OFRECIDA = 7;
    EXPECT_EQ(save(second, theirs), travo::SaveResult::Saved);

    session().rec.CTZI.Q_OFRECIDA = 9;
    session().rec.CTZI.PCIO_UNT_OFR = 99;
    // The stored quantity is now 7 and no longer what this session read, so nothing is written:
    // neither the 9 nor the price of 99 reaches the row.
    EXPECT_EQ(save(session(), mine), travo::SaveResult::ChangedMeanwhile);
    EXPECT_EQ(session().rec.CTZI.Q_OFRECIDA, 9);   // what was typed stays in the form
    EXPECT_EQ(item("Q1", "0001").Q_OFRECIDA, 7);
    EXPECT_EQ(item("Q1", "0001").PCIO_UNT_OFR, 12.5);
    EXPECT_NE(travo::saveRefusal(travo::SaveResult::ChangedMeanwhile, {}).find("Otro usuario"), std::string::npos);

    // Opened again, the save goes through.
    mine = open(session());
    session().rec.CTZI.Q_OFRECIDA = 9;
    EXPECT_EQ(save(session(), mine), travo::SaveResult::Saved);
    EXPECT_EQ(item("Q1", "0001").Q_OFRECIDA, 9);

    // Deleted meanwhile.
    Change gone = open(second);
    // With the row gone there is nothing to compare, and this is reported with a result of its
    // own, apart from a changed row.
    ASSERT_TRUE(session().db().exec("DELETE FROM CTZI"));
    EXPECT_EQ(save(second, gone), travo::SaveResult::Gone);
}

TEST_P(ResponseRulesTest, aChangedCostLineNumberMovesTheLine)
{
    addQuote("Q1", "1", "1");
    addCost("Q1", "0001", "FLETE", 10);
    // The record still holds the line just added, so it serves as the row as read without another
    // fetch.
    travo::RowSnapshot asRead(session().rec.CTZC);
    ui::FormRequest request(session().Access.CTZC, ui::Request::Change);
    request.open();
    // The number identifies the line, so the save must find the stored row by the number it was
    // read with, 0001, and not by the new 0007.
    session().rec.CTZC.ITEM_CTZC = "0007";
    session().rec.CTZC.COSTO = 12;
    EXPECT_EQ(travo::completeUnchanged(request, session().Access.CTZC, asRead), travo::SaveResult::Saved);
    auto c = session().db().query("SELECT ITEM_CTZC, COSTO FROM CTZC");
    ASSERT_TRUE(c && c->next());
    EXPECT_EQ(c->text(0), "0007");
    EXPECT_EQ(c->real(1), 12);
    // A second row would mean that the line had been copied under its new number instead of moved.
    EXPECT_FALSE(c->next());
}

TRAVO_INSTANTIATE_DB_TESTS(ResponseRulesTest);

// ------------------------------------------------------------- no database

struct FieldCase {
    const char *name;
    // The text is cut by position, so the prompt must be filled to its width for the flags to be
    // found. In "hideOverDisableAndRequired" the flags are "1 11 ": positions 21, 23 and 24 are
    // on, and hiding wins over disabling and requiring.
    const char *answer;      // LEERSFC: prompt (20), flags 21..25
    uint8_t request;
    travo::FieldDecision::Action action;
    // Kept apart from the action because it can come with one: "disableOnChangeAddsToRequired" is
    // required and disabled on a change. On an insert or a view the same flag has no effect.
    bool disableOnChange;
    const char *prompt;
};

using Action = travo::FieldDecision::Action;
// Just one action comes out, in the order hide, disable, not required, required. A blank and a "0"
// both mean off, and an answer that ends before the flags, such as "Costo", is a prompt with no
// flag set.
const FieldCase kFieldCases[] = {
    {"nothing", "                         ", ui::Request::Change, Action::None, false, ""},
    {"promptOnly", "Cantidad Dada        00000", ui::Request::Change, Action::None, false, "Cantidad Dada"},
    {"hideOverDisableAndRequired", "                    1 11 ", ui::Request::Change, Action::Hide, false, ""},
    {"hideOverAll", "                    11111", ui::Request::Change, Action::Hide, true, ""},
    {"disableOverRequired", "                    1 1  ", ui::Request::Change, Action::Disable, false, ""},
    {"notRequiredOverRequired", "                     11  ", ui::Request::Change, Action::NotRequired, false, ""},
    {"required", "                      1  ", ui::Request::Change, Action::Required, false, ""},
    {"disableOnChangeAddsToRequired", "                      1 1", ui::Request::Change, Action::Required, true, ""},
    {"disableOnChangeOnlyOnAChange", "                      1 1", ui::Request::Insert, Action::Required, false, ""},
    {"disableOnChangeNotOnView", "                        1", ui::Request::View, Action::None, false, ""},
    {"shortAnswer", "Costo", ui::Request::Change, Action::None, false, "Costo"},
};

TEST(FieldDecision, hideOverDisableOverRequiredAndTheChangeOnlyDisable)
{
    for (const FieldCase &c : kFieldCases) {
        SCOPED_TRACE(c.name);
        travo::FieldDecision d = travo::decideField(c.answer, c.request);
        EXPECT_EQ(int(d.action), int(c.action));
        EXPECT_EQ(d.disableOnChange, c.disableOnChange);
        EXPECT_EQ(d.prompt, c.prompt);
    }
}

} // namespace
