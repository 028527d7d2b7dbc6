// Keyset paging, orders, ranges, hooks and locators of Browse, without a
// list widget, on both engines.

#include "BrowseFixture.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

using namespace browsetest;

namespace {

// Checks how a Browse with no widget reads its table by comparing what it lists with an
// expectation worked out in memory. For most tests addSample fills the table and keeps the same
// rows in the fixture; the test filters and sorts that copy with standard algorithms, then pages
// through the Browse and compares the two. The base sort orders, ranges, hooks and page size are
// set before open. The record rec is shared with the Browse: hooks read the current row from it,
// and after reading it holds the selected row.
class BrowsePagingTest : public BrowseDbTest {
protected:
    struct Row {
        std::string id, grp, name;
        double amount;
        // 0 stands for no date.
        int32_t day;
    };
    // 95 rows in three groups; names repeat, so the order needs its tie-breaker.
    void addSample()
    {
        for (int i = 0; i < 95; ++i) {
            char id[8], name[8];
            std::snprintf(id, sizeof id, "I%03d", i);
            // Since 7 and 20 have no common factor, a name comes back after 20 rows and a pair of
            // group and name after 60: I000 and I060 are both G0 with N00, and just the id
            // separates them.
            std::snprintf(name, sizeof name, "N%02d", (i * 7) % 20);
            // Groups G0 and G1 get 32 rows and G2 gets 31. Every fourth row has no date, 24 in
            // total, and the amounts run from 0 to 10.
            Row r{id, "G" + std::to_string(i % 3), name, double(i % 11), i % 4 == 0 ? 0 : 80000 + (i * 13) % 40};
            add(r.id, r.grp, r.name, r.amount, r.day);
            rows.push_back(r);
        }
    }
    std::vector<std::string> ids(std::vector<Row> v) const
    {
        std::vector<std::string> out;
        for (const Row &r : v)
            out.push_back(r.id);
        return out;
    }
    void readAll(ui::Browse &b)
    {
        // Bounds the loop, so a list that keeps reporting further rows ends in a failed comparison
        // instead of a hanging test.
        int guard = 0;
        while (b.fetchForward() && ++guard < 1000) {
        }
    }
    // Kept in insertion order, which is also id order; tests that need another order sort a copy.
    std::vector<Row> rows;
};

TEST_P(BrowsePagingTest, pagesFollowTheKeyWithItsTieBreakerToTheExactEnd)
{
    addSample();
    ui::Browse b(db(), rec, nullptr);
    b.addSortOrder(*rec.def().key("TLLAVE1"));
    // 95 rows make nine full pages and a last one of five, so the end falls inside a page.
    b.setPageSize(10);
    b.open();
    EXPECT_EQ(b.rowCount(), 10);
    EXPECT_FALSE(b.atEnd());
    readAll(b);
    EXPECT_TRUE(b.atEnd());

    std::vector<Row> expected = rows;
    // The id as third member gives the same total order as the key with its tie-breaker; without
    // it, rows such as I000 and I060 could come out either way.
    std::sort(expected.begin(), expected.end(),
              [](const Row &a, const Row &b) { return std::tie(a.grp, a.name, a.id) < std::tie(b.grp, b.name, b.id); });
    EXPECT_EQ(column(b, "T:ID"), ids(expected));
    EXPECT_EQ(b.lastSql().find("OFFSET"), std::string::npos) << b.lastSql();
    // The next page starts after the key values of the last row read, not after a count of rows.
    // All three columns are compared as one tuple, so a page that ends between two equal names
    // neither repeats nor skips a row.
    EXPECT_NE(b.lastSql().find("(GRP, NAME, ID) > (?, ?, ?)"), std::string::npos) << b.lastSql();
}

TEST_P(BrowsePagingTest, lastPageComesFromTheEndAndScrollsBackToTheStart)
{
    addSample();
    ui::Browse b(db(), rec, nullptr);
    b.addSortOrder(*rec.def().key("TLLAVE1"));
    b.setPageSize(10);
    b.open();
    b.last();
    ASSERT_EQ(b.rowCount(), 10);
    EXPECT_TRUE(b.atEnd());
    EXPECT_FALSE(b.atStart());
    // The selection goes to the last row of the page, which is index 9 of 10 while the 85 rows
    // before it are unread.
    EXPECT_EQ(b.selectedRow(), 9);
    int guard = 0;
    // Nine reads bring in the remaining 85 rows, the ninth with just five of them, so the limit of
    // 100 is not reached in a normal run.
    while (b.fetchBackward() && ++guard < 100) {
    }
    EXPECT_TRUE(b.atStart());
    std::vector<Row> expected = rows;
    std::sort(expected.begin(), expected.end(),
              [](const Row &a, const Row &b) { return std::tie(a.grp, a.name, a.id) < std::tie(b.grp, b.name, b.id); });
    EXPECT_EQ(column(b, "T:ID"), ids(expected));
    // The selection stayed on the last row while rows came in above it.
    EXPECT_EQ(b.selectedRow(), 94);
    EXPECT_EQ(rec.ID.str(), expected.back().id);
}

TEST_P(BrowsePagingTest, headerOrderWithDescendingDatesKeepsNoDateLastAcrossPages)
{
    addSample();
    ui::Browse b(db(), rec, nullptr);
    b.addSortOrder(*rec.def().key("TLLAVE1"));
    // Pages this small also begin inside the stretch of 24 undated rows, where the date no longer
    // tells rows apart and the name and id must carry the position.
    b.setPageSize(4);
    b.open();
    // I000 leads the key order, so it is selected at open. In the new order it comes after the 71
    // dated rows, which leaves rows unread on both sides of it.
    ASSERT_TRUE(b.ReplaceSort("-T:DAY,+UPPER(T:NAME),+T:ID"));
    // The list reloads around the selected row; read both ways.
    EXPECT_EQ(rec.ID, "I000");
    readAll(b);
    while (b.fetchBackward()) {
    }
    std::vector<Row> expected = rows;
    std::sort(expected.begin(), expected.end(), [](const Row &a, const Row &b) {
        // Descending, no date (0) last.
        int da = a.day ? a.day : -1, dbb = b.day ? b.day : -1;
        // Day 80013 becomes -80013 and no date becomes 1, so later dates sort first and undated
        // rows end up behind them.
        return std::make_tuple(-da, a.name, a.id) < std::make_tuple(-dbb, b.name, b.id);
    });
    EXPECT_EQ(column(b, "T:ID"), ids(expected));
    EXPECT_EQ(b.currentOrderText(), "-T:DAY,+UPPER(T:NAME),+T:ID");

    b.RestoreSort();
    b.ResetSort(true);
    readAll(b);
    while (b.fetchBackward()) {
    }
    // The order text names the columns of the key but not the id added as tie-breaker.
    EXPECT_EQ(b.currentOrderText(), "+T:GRP,+T:NAME");
    EXPECT_EQ(b.rowCount(), 95);
}

TEST_P(BrowsePagingTest, orderTextsNamingAnythingButTheTablesColumnsAreRefused)
{
    addSample();
    ui::Browse b(db(), rec, nullptr);
    b.addSortOrder(*rec.def().key("TLLAVE1"));
    b.open();
    // Covers an unknown column, an unknown prefix, trailing SQL, a function other than UPPER, an
    // unclosed parenthesis, an empty item and a subquery. A refusal must leave the order in force
    // untouched.
    for (const char *text : {"+T:NOPE", "+X:NAME", "+NAME; DROP TABLE T", "+LOWER(T:NAME)", "+UPPER(T:NAME",
                             "+T:NAME,,+T:ID", "+(SELECT 1)"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(b.ReplaceSort(text));
        EXPECT_FALSE(b.sortReplaced());
        EXPECT_EQ(b.currentOrderText(), "+T:GRP,+T:NAME");
    }
    // Blanks, lower case, a dot in place of the colon, a missing prefix and a missing sign are
    // accepted; without a sign the column ascends. The text read back is in the normal form.
    EXPECT_TRUE(b.ReplaceSort(" - t.amount , NAME "));
    EXPECT_EQ(b.currentOrderText(), "-T:AMOUNT,+T:NAME");
}

TEST_P(BrowsePagingTest, rowFilterSkipsRowsAndPagesStillFill)
{
    addSample();
    ui::Browse b(db(), rec, nullptr);
    b.addSortOrder(*rec.def().key("TLLAVE0"));
    b.setPageSize(4);
    int validated = 0;
    b.validateRecord = [&] {
        ++validated;
        // Ten of the 95 ids end in 0, from I000 to I090, so about nine rows in ten are skipped.
        return rec.ID.str().back() == '0' ? ui::RecordAction::Ok : ui::RecordAction::Filtered;
    };
    std::vector<std::string> seenInBuffer;
    b.setQueueRecord = [&] { seenInBuffer.push_back(rec.ID.str()); };
    b.open();
    EXPECT_EQ(column(b, "T:ID"), (std::vector<std::string>{"I000", "I010", "I020", "I030"}));
    // The fourth accepted row, I030, is the 31st in id order. The bound allows a little reading
    // ahead but not a pass over the whole table.
    EXPECT_LT(validated, 40);
    readAll(b);
    EXPECT_EQ(b.rowCount(), 10);
    // The queue hook runs for accepted rows, so it sees 10 of the 95 rows that were checked.
    EXPECT_EQ(seenInBuffer.size(), 10u);
    EXPECT_EQ(validated, 95);
    // After reading, the buffer holds the selected row again, not the last row read.
    EXPECT_EQ(rec.ID, "I000");
}

// The rest of a list read at once is one statement, with the paging's
// order, filter and row hook; inside a read transaction it is the database
// as it stood when the transaction began, whatever commits meanwhile.
TEST_P(BrowsePagingTest, theRestReadAtOnceIsOneStatementOverOneSnapshot)
{
    addSample();
    std::vector<Row> expected;
    // The same two conditions as the SQL filter and the row hook below, applied to the copy in
    // memory.
    for (const Row &r : rows)
        if (r.amount >= 2 && r.id.back() != '5')
            expected.push_back(r);
    std::sort(expected.begin(), expected.end(),
              [](const Row &a, const Row &b) { return std::tie(a.grp, a.name, a.id) < std::tie(b.grp, b.name, b.id); });

    std::string error;
    // The changes must be committed through a second connection, because the first one is inside
    // the read transaction.
    std::unique_ptr<db::Connection> other = db::Connection::open(freshUrl(), &error);
    ASSERT_TRUE(other) << error;
    // Begun before the first page is read, so that the pages and the later statement see one state
    // of the database.
    db::ReadTransaction snapshot(db());
    ASSERT_TRUE(snapshot.active()) << db().error().message;
    ui::Browse b(db(), rec, nullptr);
    b.addSortOrder(*rec.def().key("TLLAVE1"));
    b.setFilterSql("AMOUNT >= ?", {2.0});
    b.validateRecord = [&] { return rec.ID.str().back() == '5' ? ui::RecordAction::Filtered : ui::RecordAction::Ok; };
    b.setPageSize(10);
    b.open();
    ASSERT_TRUE(b.fetchForward());
    // G0 has 24 rows that pass both conditions, so the 20 listed here are all from G0. The changes
    // below touch G1 and G2, which are still unread.
    EXPECT_EQ(b.rowCount(), 20);

    // Another user commits while the list is read: rows go, come and change.
    ASSERT_TRUE(other->exec("DELETE FROM T WHERE GRP = 'G2'")) << other->error().message;
    // The name A sorts before any N name, so reading the changed rows would alter the order inside
    // G1.
    ASSERT_TRUE(other->exec("UPDATE T SET NAME = 'A' WHERE GRP = 'G1'")) << other->error().message;
    // J001 passes the filter and the row check and would sort last, so it would show up at the end
    // if the commit were visible.
    ASSERT_TRUE(other->exec("INSERT INTO T (ID, GRP, NAME, AMOUNT) VALUES ('J001', 'G2', 'N99', 9)"))
        << other->error().message;

    EXPECT_TRUE(b.fetchAll());
    EXPECT_TRUE(b.atEnd());
    // With the end reached there is nothing more to read, and the call reports that by returning
    // false without setting an error.
    EXPECT_FALSE(b.fetchAll());
    EXPECT_FALSE(b.error()) << b.error().message;
    EXPECT_EQ(column(b, "T:ID"), ids(expected));
    EXPECT_EQ(b.lastSql().find("LIMIT"), std::string::npos) << b.lastSql();
    // The single statement still continues after the key of the 20th row, so the rows already
    // listed are not read again.
    EXPECT_NE(b.lastSql().find("(GRP, NAME, ID) > (?, ?, ?)"), std::string::npos) << b.lastSql();
}

// Printing the rest hands each row's cells over as the list would show
// them, in list order past the rows listed, and lists none of them.
TEST_P(BrowsePagingTest, theRestPrintedIsEveryFurtherRowsCellsAndNotListed)
{
    addSample();
    std::vector<Row> expected;
    for (const Row &r : rows)
        if (r.grp != "G1")
            expected.push_back(r);
    std::sort(expected.begin(), expected.end(), [](const Row &a, const Row &b) { return a.id < b.id; });
    ui::Browse all(db(), rec, nullptr);
    all.addSortOrder(*rec.def().key("TLLAVE0"));
    all.setFilterSql("GRP <> ?", {std::string("G1")});
    all.addColumn({"Id", "", 10, "@s10", "T:ID"});
    all.addColumn({"Importe", "", 10, "@n6.1", "T:AMOUNT"});
    // 63 rows pass the filter: seven are listed and the other 56 must come from printRest.
    all.setPageSize(7);
    all.open();
    ASSERT_EQ(all.rowCount(), 7);
    std::vector<std::string> printed;
    // The listed rows are collected first, so together with the printed ones they must give the
    // complete list, without a gap or a repeat at the seam.
    for (int r = 0; r < all.rowCount(); ++r)
        printed.push_back(all.cellText(r, 0).trimmed().toStdString() + "|" + all.cellText(r, 1).trimmed().toStdString());
    ASSERT_TRUE(all.printRest([&](const std::vector<QString> &cells) {
        // A failed assertion leaves just this callback, which keeps the cell accesses below it
        // from running; the size comparison after printing then fails too.
        ASSERT_EQ(cells.size(), 2u);
        printed.push_back(cells[0].trimmed().toStdString() + "|" + cells[1].trimmed().toStdString());
    }));
    EXPECT_EQ(all.rowCount(), 7) << "nothing more listed";
    EXPECT_TRUE(all.atEnd());
    ASSERT_EQ(printed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        char amount[16];
        // One decimal, as in the column's picture @n6.1; the amounts stay at 10 or below, so no
        // thousands separator comes into it.
        std::snprintf(amount, sizeof amount, "%.1f", expected[i].amount);
        EXPECT_EQ(printed[i], expected[i].id + "|" + amount) << i;
    }
    EXPECT_EQ(all.lastSql().find("LIMIT"), std::string::npos) << all.lastSql();
}

TEST_P(BrowsePagingTest, outOfRangeStopsReading)
{
    addSample();
    ui::Browse b(db(), rec, nullptr);
    b.addSortOrder(*rec.def().key("TLLAVE0"));
    b.setPageSize(50);
    // I005 is the first row out of range. In id order nothing after it can qualify, so reading
    // ends there with five rows, although the page has room for 50.
    b.validateRecord = [&] { return rec.ID.str() < std::string("I005") ? ui::RecordAction::Ok : ui::RecordAction::OutOfRange; };
    b.open();
    EXPECT_EQ(b.rowCount(), 5);
    EXPECT_TRUE(b.atEnd());
}

TEST_P(BrowsePagingTest, rangesAndComputedFieldsAndTheSelectedRowInTheBuffer)
{
    addSample();
    ui::Browse b(db(), rec, nullptr);
    b.addSortOrder(*rec.def().key("TLLAVE1"));
    b.addRange("T:GRP", [] { return db::Value(std::string("G1")); });
    std::string label;
    // The first function computes the value from the row in the buffer while rows are read; the
    // second receives the stored value when a row is selected. A value that is not a string
    // empties the label.
    b.addField("LOC:LABEL", [&] { return db::Value(rec.NAME.str() + "/" + rec.ID.str()); },
               [&](const db::Value &v) { label = std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : ""; });
    b.addColumn({"Nombre", "", 40, "@s10", "T:NAME"});
    b.addColumn({"Etiqueta", "", 40, "@s20", "LOC:LABEL"});
    b.open();
    readAll(b);
    EXPECT_EQ(b.rowCount(), 32);
    for (int r = 0; r < b.rowCount(); ++r)
        ASSERT_EQ(std::get<std::string>(b.value(r, "T:GRP")), "G1");
    b.select(5);
    // Column names are matched without regard to case.
    EXPECT_EQ(rec.ID.str(), std::get<std::string>(b.value(5, "t:id")));
    EXPECT_EQ(label, rec.NAME.str() + "/" + rec.ID.str());
    EXPECT_EQ(b.cellText(5, 1).toStdString(), label);
    // The range column is fixed, so it is left out of the order.
    EXPECT_NE(b.lastSql().find("WHERE GRP = ?"), std::string::npos) << b.lastSql();
    EXPECT_NE(b.lastSql().find("ORDER BY NAME ASC, ID ASC"), std::string::npos) << b.lastSql();
}

TEST_P(BrowsePagingTest, reloadKeepsTheSelectedRowAndAChildFollowsItsParent)
{
    addSample();
    TRecord childRec;
    ui::Browse parent(db(), rec, nullptr);
    parent.addSortOrder(*rec.def().key("TLLAVE0"));
    parent.setPageSize(10);
    ui::Browse child(db(), childRec, nullptr);
    child.addSortOrder(*childRec.def().key("TLLAVE0"));
    child.followParent(parent, {{"T:GRP", "T:GRP"}});
    // The child is opened first on purpose: with no row selected in the parent it must stay empty
    // rather than list the whole table.
    child.open();
    EXPECT_EQ(child.rowCount(), 0);   // no parent selection yet
    parent.open();
    EXPECT_EQ(child.rowCount(), 32);  // I000's group G0
    EXPECT_EQ(childRec.GRP, "G0");
    parent.select(4);                 // I004, group G1
    EXPECT_EQ(std::get<std::string>(child.value(0, "T:GRP")), "G1");
    EXPECT_EQ(child.rowCount(), 32);

    parent.select(7);
    ASSERT_TRUE(parent.ReplaceSort("-T:ID"));
    // Without a selection this compares an empty text, so stale contents of the buffer cannot pass
    // for the selected row.
    EXPECT_EQ(parent.selectedRow() >= 0 ? rec.ID.str() : "", "I007");
    // In descending id order the row above I007 is I008, which shows that rows before the selected
    // one were loaded too.
    EXPECT_EQ(std::get<std::string>(parent.value(parent.selectedRow() - 1, "T:ID")), "I008");

    ASSERT_TRUE(db().exec("DELETE FROM T WHERE ID = 'I007'"));
    parent.reload();
    // The order is still descending, so the row after the deleted I007 is I006.
    EXPECT_EQ(rec.ID, "I006");         // the next row takes the selection
}

TEST_P(BrowsePagingTest, locatorsFindTheFirstRowAtOrAfterAndFollowAHeaderOrder)
{
    addSample();
    ui::Browse b(db(), rec, nullptr);
    b.addSortOrder(*rec.def().key("TLLAVE1"), std::make_unique<ui::EntryLocator>("T:NAME", nullptr));
    b.addRange("T:GRP", [] { return db::Value(std::string("G2")); });
    b.setPageSize(6);
    b.open();
    // As text, N055 lies after N05 and before N06.
    ASSERT_TRUE(b.locate("N055"));
    EXPECT_EQ(rec.NAME, "N06");        // the next name at or after the text
    EXPECT_EQ(rec.GRP, "G2");
    ASSERT_TRUE(b.locate("N99"));      // beyond the end: the last row
    EXPECT_TRUE(b.atEnd());
    EXPECT_EQ(b.selectedRow(), b.rowCount() - 1);

    // The locator is handed on to the header order but keeps its column until SetLocatorFromSort
    // moves it to the first column of that order.
    ASSERT_TRUE(b.ReplaceSort("-T:AMOUNT,+T:ID", b.currentLocator()));
    b.SetLocatorFromSort();
    EXPECT_EQ(b.currentLocator()->column(), rec.def().column("AMOUNT"));
    ASSERT_TRUE(b.locate("4.5"));
    EXPECT_EQ(rec.AMOUNT, 4.0);        // descending: first amount at or below 4.5
    EXPECT_FALSE(b.locate("abc"));     // not a number for a number column

    b.RestoreSort();
    // Restoring the order also gives the locator its former column back.
    EXPECT_EQ(b.currentLocator()->column(), rec.def().column("NAME"));
}

TEST_P(BrowsePagingTest, aTabChangeDropsTheHeaderOrder)
{
    addSample();
    ui::Browse b(db(), rec, nullptr);
    b.addSortOrder(*rec.def().key("TLLAVE0"));
    b.addSortOrder(*rec.def().key("TLLAVE2"));
    std::vector<std::pair<int, int>> changes;
    QObject::connect(&b, &ui::Browse::sortChanged, [&](int n, int old) { changes.emplace_back(n, old); });
    b.open();
    ASSERT_TRUE(b.ReplaceSort("+T:NAME"));
    b.setSort(2);
    EXPECT_FALSE(b.sortReplaced());
    EXPECT_EQ(b.currentOrderText(), "-T:AMOUNT");
    // Choosing the order already in force emits no signal, so one change is recorded for the two
    // calls. Replacing the order by header text emitted none either.
    b.setSort(2);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(2, 1));
}

TEST_P(BrowsePagingTest, aHundredThousandRowsOpenScrollJumpAndLocateReadingPagesOnly)
{
    addMany(100000);
    ui::Browse b(db(), rec, nullptr);
    b.addSortOrder(*rec.def().key("TLLAVE1"), std::make_unique<ui::EntryLocator>("T:NAME", nullptr));
    b.addRange("T:GRP", [] { return db::Value(std::string("G3")); });
    b.setPageSize(40);
    int read = 0;
    b.validateRecord = [&] {
        // Counts the rows that are read and checked, which is the cost this test limits.
        ++read;
        return ui::RecordAction::Ok;
    };
    b.open();
    EXPECT_EQ(b.rowCount(), 40);
    EXPECT_EQ(rec.NAME, "N0900007");   // n = 99993 has the lowest name in G3
    b.fetchForward();
    b.last();
    EXPECT_EQ(rec.NAME, "N0999997");
    ASSERT_TRUE(b.locate("N0950000"));
    EXPECT_EQ(rec.NAME, "N0950007");
    // Opening, one page forward, the jump to the end and the locate may read six pages of 40
    // together, 240 rows at most.
    EXPECT_LE(read, 40 * 6);
}

TRAVO_INSTANTIATE_DB_TESTS(BrowsePagingTest);

} // namespace
