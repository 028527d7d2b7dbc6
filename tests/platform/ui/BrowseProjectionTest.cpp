// Browse::setReadColumns: pages read only the columns the list needs, yet
// list the same rows and cells as a list reading whole rows, and the
// selected row reaches the buffer whole; on both engines.

#include "BrowseFixture.h"

#include "platform/file/FileManager.h"

using namespace browsetest;

namespace {

class BrowseProjectionTest : public BrowseDbTest {
protected:
    void addRows()
    {
        for (int i = 0; i < 23; ++i)
            add("R" + std::to_string(100 + i), "G" + std::to_string(i % 3), "N" + std::to_string(50 - i),
                double(i % 5), i % 4 ? 80000 + i : 0);
    }
    std::vector<std::string> cells(const ui::Browse &b)
    {
        std::vector<std::string> out;
        for (int r = 0; r < b.rowCount(); ++r)
            for (int c = 0; c < int(b.columns().size()); ++c)
                out.push_back(b.cellText(r, c).toStdString());
        return out;
    }
    void setUp(ui::Browse &b, bool project)
    {
        b.addSortOrder(*rec.def().key("TLLAVE0"));
        b.addSortOrder(*rec.def().key("TLLAVE2"));
        b.addColumn({"Id", "", 20, "@s10", "T:ID"});
        b.addColumn({"Name", "", 20, "@s20", "T:NAME"});
        b.setPageSize(4);
        if (project)
            b.setReadColumns({"T:AMOUNT"});
    }
};

TEST_P(BrowseProjectionTest, listsTheSameRowsAndPutsTheWholeSelectedRowInTheBuffer)
{
    addRows();
    TRecord plainRec, fetched;
    file::FileManager file(db(), fetched);
    ui::Browse plain(db(), plainRec, nullptr), part(db(), rec, nullptr);
    setUp(plain, false);
    setUp(part, true);
    // The row check uses a declared column; the hooks see the others cleared.
    plain.validateRecord = [&] { return plainRec.AMOUNT == 2 ? ui::RecordAction::Filtered : ui::RecordAction::Ok; };
    bool dayRead = false;
    part.validateRecord = [&] {
        if (!dayRead) {
            EXPECT_EQ(rec.DAY, 0) << rec.ID.str();
        }
        return rec.AMOUNT == 2 ? ui::RecordAction::Filtered : ui::RecordAction::Ok;
    };
    // A child over the same table, linked by a column the parent does not show.
    TRecord childRec;
    ui::Browse child(db(), childRec, nullptr);
    child.addSortOrder(*childRec.def().key("TLLAVE0"));
    child.followParent(part, {{"T:GRP", "T:GRP"}});
    child.open();

    auto expectWhole = [&](const char *where) {
        ASSERT_TRUE(part.hasSelection()) << where;
        fetched.clear();
        fetched.ID = rec.ID;
        ASSERT_TRUE(file.tryFetch(*fetched.def().key("TLLAVE0"))) << where;
        for (int c = 0; c < int(rec.def().columns.size()); ++c) {
            EXPECT_EQ(rec.text(c), fetched.text(c)) << where << " " << rec.ID.str() << " column " << c;
            EXPECT_EQ(part.selectedValue(rec.def().columns[c].name), fetched.get(c)) << where << " column " << c;
        }
        EXPECT_EQ(column(child, "T:GRP"), std::vector<std::string>(child.rowCount(), rec.GRP.str())) << where;
        EXPECT_GT(child.rowCount(), 0) << where;
    };

    for (int order : {1, 2}) {
        plain.setSort(order);
        part.setSort(order);
        plain.open();
        part.open();
        expectWhole("open");
        while (plain.fetchForward()) {
        }
        while (part.fetchForward()) {
        }
        EXPECT_EQ(column(part, "T:ID"), column(plain, "T:ID")) << order;
        EXPECT_EQ(cells(part), cells(plain)) << order;
        for (int r : {3, 7, part.rowCount() - 1}) {
            part.select(r);
            expectWhole("select");
        }
        plain.last();
        part.last();
        expectWhole("last");
        EXPECT_EQ(cells(part), cells(plain)) << order;
        // Paging backwards and a reload keep the place and the whole row.
        while (part.fetchBackward()) {
        }
        while (plain.fetchBackward()) {
        }
        EXPECT_EQ(cells(part), cells(plain)) << order;
        part.select(5);
        part.reload();
        expectWhole("reload");
    }
    // A header order on a column nobody declared: read while it orders.
    dayRead = true;
    ASSERT_TRUE(part.ReplaceSort("-T:DAY"));
    ASSERT_TRUE(plain.ReplaceSort("-T:DAY"));
    part.first();
    plain.first();
    while (part.fetchForward()) {
    }
    while (plain.fetchForward()) {
    }
    EXPECT_EQ(cells(part), cells(plain));
    EXPECT_FALSE(part.error());
}

// A child list under the engine's rule: its pages read the columns needed
// and its selected row is read whole only when asked for.
TEST_P(BrowseProjectionTest, aChildReadsItsSelectedRowWholeWhenAsked)
{
    addRows();
    TRecord parentRec, fetched;
    file::FileManager file(db(), fetched);
    ui::Browse parent(db(), parentRec, nullptr);
    parent.addSortOrder(*parentRec.def().key("TLLAVE1"));
    parent.addColumn({"Grp", "", 20, "@s10", "T:GRP"});
    ui::Browse child(db(), rec, nullptr);
    setUp(child, false);
    child.followParent(parent, {{"T:GRP", "T:GRP"}});
    child.setNeededColumns({"T:AMOUNT"});
    child.open();
    parent.open();
    const bool projects = file::View::projectsByDefault(db().engine());
    auto whole = [&](int row) {
        fetched.clear();
        fetched.ID = std::get<std::string>(child.value(row, "T:ID"));
        EXPECT_TRUE(file.tryFetch(*fetched.def().key("TLLAVE0")));
        return fetched.DAY;
    };
    for (int move = 0; move < 3; ++move) {
        parent.select(move * 8);
        ASSERT_GE(child.rowCount(), 2) << move;
        // Moving: the columns read, the others cleared where pages read part.
        EXPECT_EQ(rec.GRP.str(), parentRec.GRP.str()) << move;
        EXPECT_EQ(rec.AMOUNT, std::get<double>(child.value(0, "T:AMOUNT"))) << move;
        const int32_t day = whole(0);
        EXPECT_EQ(rec.DAY, projects ? 0 : day) << move;
        // A value not read, asked for: the row's own.
        const int32_t secondDay = whole(1);
        const db::Value v = child.value(1, "T:DAY");
        EXPECT_EQ(v, secondDay ? db::Value(db::DayNumber{secondDay}) : db::Value(db::Null{})) << move;
        // The buffer asked for: the whole row.
        parent.updateBuffer();
        EXPECT_EQ(rec.DAY, day) << move << " " << rec.ID.str();
    }
    EXPECT_FALSE(child.error());
}

TEST_P(BrowseProjectionTest, aRowChangedOrGoneSinceItsPageWasRead)
{
    addRows();
    ui::Browse b(db(), rec, nullptr);
    setUp(b, true);
    b.open();
    ASSERT_GE(b.rowCount(), 3);
    const std::string changed = std::get<std::string>(b.value(1, "T:ID"));
    const std::string gone = std::get<std::string>(b.value(2, "T:ID"));
    ASSERT_TRUE(db().exec("UPDATE T SET NAME = 'Nuevo', DAY = NULL WHERE ID = ?", {changed}));
    ASSERT_TRUE(db().exec("DELETE FROM T WHERE ID = ?", {gone}));
    // Changed: the row as it is now, in the buffer and in the list.
    b.select(1);
    EXPECT_EQ(rec.NAME.str(), "Nuevo");
    EXPECT_EQ(rec.DAY, 0);
    EXPECT_EQ(b.cellText(1, 1).toStdString(), "Nuevo");
    // Gone: the columns read stay, as the list shows them.
    b.select(2);
    EXPECT_EQ(rec.ID.str(), gone);
    EXPECT_EQ(std::get<std::string>(b.selectedValue("T:ID")), gone);
    EXPECT_FALSE(b.error());
}

TEST_P(BrowseProjectionTest, aLookupOfSomeColumnsLeavesTheOthersCleared)
{
    add("S1", "X", "Primero", 5, 80001);
    add("A1", "S1", "N", 1);
    add("A2", "S9", "N", 2);
    TRecord sup;
    ui::Browse b(db(), rec, nullptr);
    b.addSortOrder(*rec.def().key("TLLAVE0"));
    b.addRange("T:NAME", [] { return db::Value(std::string("N")); });
    b.addLookup(sup, *sup.def().key("TLLAVE0"), "T:GRP", {"T:NAME"});
    std::vector<std::string> seen;
    b.setQueueRecord = [&] {
        seen.push_back(sup.ID.str() + "|" + sup.GRP.str() + "|" + sup.NAME.str() + "|" +
                       std::to_string(int(sup.AMOUNT)) + "|" + std::to_string(sup.DAY));
    };
    b.open();
    EXPECT_EQ(seen, (std::vector<std::string>{"S1||Primero|0|0", "|||0|0"}));
    EXPECT_THROW(b.addLookup(sup, *sup.def().key("TLLAVE0"), "T:GRP", {"T:NOPE"}), std::logic_error);
}

} // namespace

TRAVO_INSTANTIATE_DB_TESTS(BrowseProjectionTest);
