/*
 * Exercises a FileManager against a real table through the one record buffer they share. A test
 * puts values or a key into rec, calls fm, and reads the outcome from rec, from error() and from
 * the sink that records reported failures. The tests cover single rows, walks along a key,
 * statements passed through as SQL, and streamed statements with other work going on between their
 * rows. What rec holds before a call matters throughout, since it supplies the key or the starting
 * position.
 */
#include "ItemTableTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

using filetest::ItemRecord;

class FileManagerTest : public filetest::ItemTableTest {
protected:
    // set() takes the starting position from what rec holds, so callers clear or fill the buffer
    // first. next() then overwrites rec with each row.
    std::vector<std::string> walk(std::string_view key)
    {
        std::vector<std::string> out;
        fm->set(key);
        while (fm->next())
            out.push_back(rec.DOC.clipped() + "/" + rec.LINEA.clipped());
        // next() returns false at the end and on failure alike; only error() tells them apart.
        EXPECT_FALSE(fm->error()) << fm->error().message;
        return out;
    }
};

TEST_P(FileManagerTest, insertFetchUpdateRemoveRoundTrip)
{
    rec.DOC = "O'Brien";
    rec.LINEA = "0001";
    rec.NOMBRE = "tuer";
    rec.CODIGO = "AB";
    rec.PRECIO = 1234.5678;
    rec.CANT = -5;
    rec.NIVEL = 12;
    // 200 would come back negative if it passed through a signed byte on the way.
    rec.FLAG = 200;
    rec.FECHA = 80000;
    ASSERT_TRUE(fm->insert()) << fm->error().message;
    EXPECT_EQ(fm->records(), 1);

    // Only the key is put back after clearing, so the values compared below must have come from
    // the table.
    rec.clear();
    rec.DOC = "O'Brien";
    rec.LINEA = "0001";
    ASSERT_TRUE(fm->fetch("ITMLLAVE")) << fm->error().message;
    EXPECT_EQ(rec.NOMBRE, "tuer");
    EXPECT_EQ(rec.CODIGO, "AB");
    EXPECT_DOUBLE_EQ(rec.PRECIO, 1234.5678);
    EXPECT_EQ(rec.CANT, -5);
    EXPECT_EQ(rec.NIVEL, 12);
    EXPECT_EQ(rec.FLAG, 200);
    EXPECT_EQ(rec.FECHA, 80000);

    rec.PRECIO = 1;
    rec.FECHA = 0;
    ASSERT_TRUE(fm->update()) << fm->error().message;
    rec.clear();
    rec.DOC = "O'Brien";
    rec.LINEA = "0001";
    // The key may be named with its table prefix; both spellings find the same key.
    ASSERT_TRUE(fm->fetch("ITM:ITMLLAVE"));
    EXPECT_EQ(rec.PRECIO, 1);
    EXPECT_EQ(rec.FECHA, 0);

    ASSERT_TRUE(fm->remove());
    EXPECT_FALSE(fm->tryFetch(*rec.def().primaryKey()));
    EXPECT_FALSE(fm->error()) << "a miss is not a failure";
    EXPECT_EQ(fm->records(), 0);
    // The tryFetch that found nothing has not been reported either.
    EXPECT_TRUE(sink.calls.empty());
}

TEST_P(FileManagerTest, hasRowsTellsAnEmptyTableFromOneWithRows)
{
    struct Case {
        const char *what;
        int rows;
        int removed;
        bool expected;
    };
    const Case cases[] = {
        {"empty", 0, 0, false},
        {"one row", 1, 0, true},
        {"many rows", 30, 0, true},
        {"every row removed", 3, 3, false},
        {"one of three left", 3, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db().exec("DELETE FROM ITM")) << db().error().message;
        for (int i = 0; i < c.rows; ++i)
            add("D" + std::to_string(i), "1", "x", i);
        for (int i = 0; i < c.removed; ++i) {
            // remove() needs no more than the primary key in the buffer: DOC and LINEA.
            rec.clear();
            rec.DOC = "D" + std::to_string(i);
            rec.LINEA = "1";
            ASSERT_TRUE(fm->remove()) << fm->error().message;
        }
        // The buffer keeps what it holds: the read fills nothing.
        rec.clear();
        rec.DOC = "kept";
        EXPECT_EQ(fm->hasRows(), c.expected);
        EXPECT_FALSE(fm->error()) << fm->error().message;
        EXPECT_EQ(rec.DOC.clipped(), "kept");
        // hasRows() has to agree with the full count in all five cases.
        EXPECT_EQ(fm->hasRows(), fm->records() > 0);
    }
    EXPECT_TRUE(sink.calls.empty());
}

TEST_P(FileManagerTest, hasRowsOfATableThatCannotBeReadIsAFailure)
{
    ASSERT_TRUE(db().exec("DROP TABLE ITM")) << db().error().message;
    // A false result alone would read as an empty table, so a caller that cares about the
    // difference must look at error().
    EXPECT_FALSE(fm->hasRows());
    EXPECT_TRUE(fm->error());
}

TEST_P(FileManagerTest, failuresReachTheSinkExceptFromTryForms)
{
    add("D1", "1", "a", 1);
    // The buffer still holds the key D1/1 from add(), so both inserts below hit the primary key.
    // tryInsert() only sets the error, while insert() also passes it to the sink.
    rec.NOMBRE = "b";
    EXPECT_FALSE(fm->tryInsert());
    EXPECT_TRUE(fm->error());
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_FALSE(fm->insert());
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0], "ITM:insert");

    // Updating or removing a row that is not there is a miss, not a failure.
    rec.DOC = "none";
    EXPECT_FALSE(fm->update());
    EXPECT_FALSE(fm->remove());
    EXPECT_FALSE(fm->fetch("ITMLLAVE"));
    // error() speaks of the latest call: the misses have cleared what the failed insert left.
    EXPECT_FALSE(fm->error());
    EXPECT_EQ(sink.calls.size(), 1u);
}

TEST_P(FileManagerTest, walksAKeyInOrderAcrossPages)
{
    // More rows than one page, names repeating so the primary key breaks ties.
    std::vector<std::tuple<std::string, double, std::string, std::string>> expected;
    for (int i = 0; i < 230; ++i) {
        std::string doc = "D" + std::to_string(1000 + i % 37);
        std::string linea = std::to_string(i);
        std::string nombre = std::string(1, char('a' + i % 5));
        double precio = (i * 7) % 11;
        add(doc, linea, nombre, precio);
        // The key runs down by price, so the negated price lets a plain ascending sort of the
        // tuples give the expected order. LINEA is compared as text here as in the table, so "10"
        // comes before "9".
        expected.emplace_back(nombre, -precio, doc, linea);
    }
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> want;
    for (auto &e : expected)
        want.push_back(std::get<2>(e) + "/" + std::get<3>(e));

    rec.clear();
    EXPECT_EQ(walk("ITMLLAVE1"), want);

    // Positioned on a value: starts at the first row at or after it.
    rec.clear();
    rec.NOMBRE = "c";
    rec.PRECIO = 5;
    std::vector<std::string> fromC = walk("ITMLLAVE1");
    // With the price negated, "at or after 5 in descending order" reads >= -5: a price of 5 or 4
    // is included, 6 is not.
    auto first = std::find_if(expected.begin(), expected.end(), [](auto &e) {
        return std::get<0>(e) > "c" || (std::get<0>(e) == "c" && std::get<1>(e) >= -5);
    });
    EXPECT_EQ(fromC, std::vector<std::string>(want.begin() + (first - expected.begin()), want.end()));
}

TEST_P(FileManagerTest, descendingDateKeyPutsRowsWithoutDateLast)
{
    add("A", "1", "x", 0, 80000);
    add("B", "1", "x", 0, 0);
    add("C", "1", "x", 0, 80005);
    add("D", "1", "x", 0, 80000);
    rec.clear();
    // C has the latest date. A and D share a date and fall back to DOC, and B has none.
    EXPECT_EQ(walk("ITMLLAVE2"), (std::vector<std::string>{"C/1", "A/1", "D/1", "B/1"}));

    rec.clear();
    rec.FECHA = 80000;
    rec.DOC = "B";
    // A has the same date as the starting position, but its DOC lies before "B", so the walk
    // begins at D.
    EXPECT_EQ(walk("ITMLLAVE2"), (std::vector<std::string>{"D/1", "B/1"}));

    // A cleared descending part is the start of its order, whatever follows it.
    rec.clear();
    rec.DOC = "B";
    EXPECT_EQ(walk("ITMLLAVE2"), (std::vector<std::string>{"C/1", "A/1", "D/1", "B/1"}));
}

TEST_P(FileManagerTest, rowsCanBeUpdatedWhileWalking)
{
    for (int i = 0; i < 150; ++i)
        add("W" + std::to_string(100 + i), "1", "n", i);
    // Leftovers from the last add() would make the walk start at that row.
    rec.clear();
    fm->set("ITMLLAVE");
    int n = 0;
    while (fm->next()) {
        rec.CANT = 1;
        ASSERT_TRUE(fm->update()) << fm->error().message;
        ++n;
    }
    // Rewriting the row in hand must neither end the walk early nor bring a row round again.
    EXPECT_EQ(n, 150);
    ASSERT_TRUE(fm->sql("SELECT COUNT(*) FROM ITM WHERE CANT = 1"));
    ASSERT_TRUE(fm->next());
    // Columns go into the fields by position, so the count lands in DOC, as text.
    EXPECT_EQ(rec.DOC, "150");
}

TEST_P(FileManagerTest, passThroughFillsTheBufferByPosition)
{
    add("P1", "1", "uno", 2.5, 80000);
    add("P2", "2", "dos", 3, 0);
    ASSERT_TRUE(fm->sql("SELECT * FROM ITM  WHERE  ITM.DOC >= 'P' ORDER BY ITM.DOC   "));
    ASSERT_TRUE(fm->next());
    EXPECT_EQ(rec.DOC, "P1");
    EXPECT_EQ(rec.NOMBRE, "uno");
    EXPECT_DOUBLE_EQ(rec.PRECIO, 2.5);
    EXPECT_EQ(rec.FECHA, 80000);
    ASSERT_TRUE(fm->next());
    EXPECT_EQ(rec.DOC, "P2");
    EXPECT_EQ(rec.FECHA, 0);
    EXPECT_FALSE(fm->next());
    EXPECT_FALSE(fm->error());

    // Fewer columns than fields: the rest is cleared; texts are cut; numbers converted from text.
    ASSERT_TRUE(fm->sql("SELECT 'abcdefghijklmno', '12345678', 'nombre largo', 'C', '7.25'"));
    ASSERT_TRUE(fm->next());
    // The fields take 10, 4 and 5 characters, so the 15 letters given for DOC end at "j".
    EXPECT_EQ(rec.DOC, "abcdefghij");
    EXPECT_EQ(rec.LINEA, "1234");
    EXPECT_EQ(rec.NOMBRE, "nombr");
    EXPECT_DOUBLE_EQ(rec.PRECIO, 7.25);
    EXPECT_EQ(rec.CANT, 0);

    ASSERT_TRUE(fm->sql(" UPDATE ITM SET CANT = 9 WHERE ITM.DOC = 'P2'"));
    // An UPDATE yields no rows, so next() has nothing to deliver. The buffer is not touched by it
    // either, which is why the row is fetched again below.
    EXPECT_FALSE(fm->next());
    rec.clear();
    rec.DOC = "P2";
    rec.LINEA = "2";
    ASSERT_TRUE(fm->fetch("ITMLLAVE"));
    EXPECT_EQ(rec.CANT, 9);

    EXPECT_FALSE(fm->sql("SELECT * FROM NO_SUCH_TABLE"));
    EXPECT_TRUE(fm->error());
    EXPECT_FALSE(fm->error().message.empty());
    EXPECT_FALSE(fm->next());
    // Even the refused SELECT was not reported: failures of sql() stay in error().
    EXPECT_TRUE(sink.calls.empty());
}

// A streamed statement's rows come once each, in order, across the cursor's
// batches, while other statements run between them: reads and writes, a
// refused one, a transaction begun and committed. Ended early or walked to
// its end, it leaves nothing open on the server.
TEST_P(FileManagerTest, streamedStatementLetsOtherStatementsRunBetweenItsRows)
{
    const int count = 1234;   // beyond two fetches of the cursor
    std::vector<std::string> expected;
    {
        // One transaction around all the inserts means one commit instead of 1234.
        db::Transaction tx(db(), 5000);
        ASSERT_TRUE(tx.active()) << db().error().message;
        for (int i = 0; i < count; ++i) {
            // Counting from 10000 keeps the numbers at five digits, so text order equals insertion
            // order.
            expected.push_back("S" + std::to_string(10000 + i));
            add(expected.back(), "1", "n", i);
        }
        ASSERT_TRUE(tx.commit()) << db().error().message;
    }
    ItemRecord other;
    // A second buffer keeps these reads from overwriting rec, which holds the row of the stream.
    // No sink is given.
    file::FileManager side(db(), other);
    // Counts the named cursors open in the PostgreSQL session. A failed count gives -1, so it
    // cannot pass for the expected 0.
    auto openCursors = [&] {
        if (!isPostgres())
            return int64_t(0);
        auto c = db().query("SELECT COUNT(*) FROM pg_cursors WHERE name <> ''");
        return c && c->next() ? c->integer(0) : int64_t(-1);
    };

    ASSERT_TRUE(fm->sql("SELECT * FROM ITM  WHERE  ITM.DOC >= 'S' ORDER BY ITM.DOC   ", file::FileManager::Rows::Streamed))
        << fm->error().message;
    std::vector<std::string> seen;
    while (fm->next()) {
        seen.push_back(rec.DOC.clipped());
        const int i = int(seen.size());
        // A whole read and a keyed update of the row in hand, through another table's manager.
        ASSERT_TRUE(side.sql("SELECT * FROM ITM WHERE ITM.DOC = '" + seen.back() + "'"));
        ASSERT_TRUE(side.next());
        // Reads on to the end; the buffer keeps the row, so the update below still has its key.
        while (side.next()) {
        }
        other.CANT = i;
        ASSERT_TRUE(side.update()) << side.error().message;
        // Happens at rows 400, 800 and 1200. The stream has to carry on after each refusal.
        if (i % 400 == 0) {
            EXPECT_FALSE(side.sql("SELECT * FROM NO_SUCH_TABLE"));
        }
        if (i == 600) {
            db::Transaction tx(db(), 5000);
            ASSERT_TRUE(tx.active()) << db().error().message;
            ASSERT_TRUE(db().exec("UPDATE ITM SET FLAG = 1 WHERE DOC = 'S10000'"));
            ASSERT_TRUE(tx.commit()) << db().error().message;
        }
    }
    EXPECT_FALSE(fm->error()) << fm->error().message;
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(openCursors(), 0);
    ASSERT_TRUE(fm->sql("SELECT COUNT(*) FROM ITM WHERE CANT > 0 AND FLAG = 0"));
    ASSERT_TRUE(fm->next());
    // All rows received a CANT of at least 1, but S10000 also had FLAG set to 1 at row 600, so
    // 1233 of the 1234 are counted.
    EXPECT_EQ(rec.DOC.clipped(), std::to_string(count - 1));

    // Left part way: endSql() lets it go; so does another statement.
    for (bool byEnd : {true, false}) {
        ASSERT_TRUE(fm->sql("SELECT * FROM ITM ORDER BY ITM.DOC", file::FileManager::Rows::Streamed));
        ASSERT_TRUE(fm->next());
        EXPECT_EQ(rec.DOC.clipped(), expected.front());
        if (byEnd) {
            fm->endSql();
            EXPECT_FALSE(fm->next());
            EXPECT_FALSE(fm->error());
        } else {
            ASSERT_TRUE(fm->sql("SELECT COUNT(*) FROM ITM"));
        }
        EXPECT_EQ(openCursors(), 0);
    }

    // Inside the caller's transaction the cursor is that transaction's.
    {
        db::Transaction tx(db(), 5000);
        ASSERT_TRUE(tx.active()) << db().error().message;
        ASSERT_TRUE(fm->sql("SELECT * FROM ITM ORDER BY ITM.DOC", file::FileManager::Rows::Streamed));
        int n = 0;
        while (fm->next()) {
            ASSERT_EQ(rec.DOC.clipped(), expected[std::size_t(n)]);
            // Writes at rows 1, 501 and 1001, while the cursor is still being read.
            if (++n % 500 == 1) {
                ASSERT_TRUE(db().exec("UPDATE ITM SET NIVEL = 2 WHERE DOC = ?", {rec.DOC.clipped()}));
            }
        }
        EXPECT_EQ(n, count);
        ASSERT_TRUE(tx.commit()) << db().error().message;
    }

    // A refused statement, streamed: false with the error, and no rows.
    EXPECT_FALSE(fm->sql("SELECT * FROM NO_SUCH_TABLE", file::FileManager::Rows::Streamed));
    EXPECT_TRUE(fm->error());
    EXPECT_FALSE(fm->next());
    // A statement that was refused must not leave a cursor behind.
    EXPECT_EQ(openCursors(), 0);
}

TRAVO_INSTANTIATE_DB_TESTS(FileManagerTest);

} // namespace
