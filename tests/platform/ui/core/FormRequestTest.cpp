/*
 * Runs insert, change, delete and view requests on a seeded table, once for each database the
 * suite is instantiated with. A request works on the record buffer it shares with its caller:
 * load() fills rec, open() starts the request and may prime the buffer, the test edits rec as a
 * user would, and complete() or cancel() ends it. What was stored is read back through row(),
 * which has its own buffer, and failures the database layer reports are gathered in sink.
 */
#include "platform/file/ItemTableTest.h"

#include "platform/ui/FormRequest.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using filetest::ItemRecord;

class FormRequestTest : public filetest::ItemTableTest {
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        // A skip or fatal failure in the base SetUp() only returns from that function, so it has
        // to be asked for here before rows are added.
        if (IsSkipped() || HasFatalFailure())
            return;
        add("Q1", "0001", "uno", 10);
        add("Q1", "0002", "dos", 20);
        // DOC and LINEA form the key together, so "0001" may appear under both Q1 and Q2.
        add("Q2", "0001", "otro", 30);
    }
    // The stored row, read through a buffer of its own; nullopt when absent.
    std::optional<ItemRecord> row(const char *doc, const char *linea)
    {
        // Reading into rec instead would overwrite the edits under test.
        ItemRecord r;
        file::FileManager f(db(), r);
        r.DOC = doc;
        r.LINEA = linea;
        if (!f.tryFetch(*ItemRecord::table().primaryKey()))
            return std::nullopt;
        return r;
    }
    int64_t rows() { return fm->records(); }
    // Loads a row into the shared buffer, as the calling list does.
    void load(const char *doc, const char *linea)
    {
        std::optional<ItemRecord> r = row(doc, linea);
        // A failure here returns from load() only; the calling test goes on with the old buffer.
        ASSERT_TRUE(r);
        rec = *r;
    }
};

TEST_P(FormRequestTest, insertPrimesStoresAndReadsTheRowBack)
{
    load("Q1", "0002");
    ui::FormRequest r(*fm, ui::Request::Insert);
    EXPECT_TRUE(r.stores());
    r.open([](file::Record &b) {
        auto &item = static_cast<ItemRecord &>(b);
        item.DOC = "Q1";
        item.LINEA = "0003";
    });
    // load() had left "dos" here, so the empty name proves that open() cleared the buffer before
    // the primer ran.
    EXPECT_EQ(rec.NOMBRE, "");            // primed on a cleared buffer
    EXPECT_EQ(rec.LINEA, "0003");
    rec.NOMBRE = "tres";
    rec.CODIGO = "AB  ";
    rec.PRECIO = 33.5;
    ASSERT_TRUE(r.complete());
    EXPECT_EQ(r.response(), ui::RequestCompleted);
    std::optional<ItemRecord> stored = row("Q1", "0003");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->NOMBRE, "tres");
    EXPECT_DOUBLE_EQ(stored->PRECIO, 33.5);
    EXPECT_EQ(rec.NOMBRE, "tres");
    EXPECT_EQ(rows(), 4);
    EXPECT_TRUE(sink.calls.empty());
}

TEST_P(FormRequestTest, changeUpdatesAndAChangedKeyMovesTheRow)
{
    load("Q1", "0002");
    {
        ui::FormRequest r(*fm, ui::Request::Change);
        r.open();
        EXPECT_EQ(rec.NOMBRE, "dos");       // the caller's row is kept
        rec.PRECIO = 21;
        ASSERT_TRUE(r.complete());
        EXPECT_DOUBLE_EQ(row("Q1", "0002")->PRECIO, 21);
    }
    ui::FormRequest r(*fm, ui::Request::Change);
    r.open();
    // The buffer now holds the new key only, so the request itself has to know which row it began
    // with. The count of 3 below shows the row was moved, not copied.
    rec.LINEA = "0009";
    rec.NOMBRE = "nueve";
    ASSERT_TRUE(r.complete());
    EXPECT_FALSE(row("Q1", "0002"));
    ASSERT_TRUE(row("Q1", "0009"));
    EXPECT_EQ(row("Q1", "0009")->NOMBRE, "nueve");
    EXPECT_EQ(rec.LINEA, "0009");
    EXPECT_EQ(rows(), 3);
}

TEST_P(FormRequestTest, changeOntoAnotherRowsKeyStoresNothing)
{
    load("Q1", "0002");
    ui::FormRequest r(*fm, ui::Request::Change);
    r.open();
    rec.LINEA = "0001";                     // taken
    rec.NOMBRE = "choca";
    EXPECT_FALSE(r.complete());
    EXPECT_EQ(r.response(), ui::RequestCancelled);
    // A clash on a changed key is reported as an insert, although the request is a change.
    EXPECT_EQ(sink.calls, std::vector<std::string>{"ITM:insert"});
    EXPECT_EQ(row("Q1", "0001")->NOMBRE, "uno");
    EXPECT_EQ(row("Q1", "0002")->NOMBRE, "dos");
    EXPECT_EQ(rec.NOMBRE, "choca");          // what the user typed stays to be mended
    EXPECT_EQ(rec.LINEA, "0001");
    EXPECT_EQ(rows(), 3);
}

TEST_P(FormRequestTest, deleteRemovesAndAMissingRowIsReported)
{
    load("Q2", "0001");
    ui::FormRequest del(*fm, ui::Request::Delete);
    del.open();
    ASSERT_TRUE(del.complete());
    EXPECT_FALSE(row("Q2", "0001"));
    EXPECT_EQ(rows(), 2);

    // The same row again: it is gone, and the user is told.
    ui::FormRequest again(*fm, ui::Request::Change);
    again.open();
    EXPECT_FALSE(again.complete());
    // The one report comes from the second request; the delete that succeeded left none.
    EXPECT_EQ(sink.calls, std::vector<std::string>{"ITM:update"});
    EXPECT_EQ(rows(), 2);
}

TEST_P(FormRequestTest, viewAndCancelLeaveRowsAndBufferAsTheyWere)
{
    load("Q1", "0001");
    ui::FormRequest view(*fm, ui::Request::View);
    EXPECT_FALSE(view.stores());
    view.open();
    rec.NOMBRE = "cambiado";
    ASSERT_TRUE(view.complete());
    EXPECT_EQ(view.response(), ui::RequestCompleted);
    EXPECT_EQ(row("Q1", "0001")->NOMBRE, "uno");

    for (uint8_t request : {ui::Request::Insert, ui::Request::Change, ui::Request::Delete}) {
        // Without the cast a uint8_t would be printed as a character.
        SCOPED_TRACE(int(request));
        load("Q1", "0001");
        ui::FormRequest r(*fm, request);
        r.open([](file::Record &b) { static_cast<ItemRecord &>(b).DOC = "Q9"; });
        rec.NOMBRE = "cambiado";
        rec.LINEA = "0007";
        // Must bring back the buffer as it was before open(), undoing the primer's DOC as well as
        // the later edits; for an insert that means the row open() had cleared.
        r.cancel();
        EXPECT_EQ(r.response(), ui::RequestCancelled);
        EXPECT_EQ(rec.DOC, "Q1");
        EXPECT_EQ(rec.LINEA, "0001");
        EXPECT_EQ(rec.NOMBRE, "uno");
        EXPECT_EQ(row("Q1", "0001")->NOMBRE, "uno");
        EXPECT_EQ(rows(), 3);
    }
    EXPECT_TRUE(sink.calls.empty());
}

TEST_P(FormRequestTest, storingInsideTheCallersTransactionLeavesItOpen)
{
    db::Transaction tx(db(), 5000);
    ASSERT_TRUE(tx.active());
    ui::FormRequest r(*fm, ui::Request::Insert);
    r.open([](file::Record &b) {
        auto &item = static_cast<ItemRecord &>(b);
        item.DOC = "Q3";
        item.LINEA = "0001";
    });
    ASSERT_TRUE(r.complete());
    // complete() must not commit a transaction it did not begin: the caller's rollback below still
    // has to take the new row away.
    EXPECT_TRUE(db().inTransaction());
    tx.rollback();
    EXPECT_FALSE(row("Q3", "0001"));
}

// TEST_P bodies run only through an instantiation such as this one.
TRAVO_INSTANTIATE_DB_TESTS(FormRequestTest);

} // namespace
