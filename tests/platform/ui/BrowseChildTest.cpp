// A child list reread when its parent reloads onto the same row, on both
// engines: fresh rows, and its selected row kept.

#include "BrowseFixture.h"

using namespace browsetest;

namespace {

class BrowseChildTest : public BrowseDbTest {};

TEST_P(BrowseChildTest, aParentReloadRereadsTheChildAndKeepsItsRow)
{
    for (const char *id : {"I000", "I001", "I002", "I003", "I004"})
        add(id, id[3] % 2 ? "G1" : "G0", "N");
    TRecord childRec;
    ui::Browse parent(db(), rec, nullptr);
    parent.addSortOrder(*rec.def().key("TLLAVE0"));
    ui::Browse child(db(), childRec, nullptr);
    child.addSortOrder(*childRec.def().key("TLLAVE0"));
    child.followParent(parent, {{"T:GRP", "T:GRP"}});
    child.open();
    parent.open();
    ASSERT_EQ(column(child, "T:ID"), (std::vector<std::string>{"I000", "I002", "I004"}));

    // Changed rows show after the reload.
    ASSERT_TRUE(db().exec("UPDATE T SET NAME = 'Z' WHERE ID = 'I002'"));
    parent.reload();
    EXPECT_EQ(column(child, "T:NAME"), (std::vector<std::string>{"N", "Z", "N"}));
    EXPECT_EQ(child.selectedRow(), 0);
    EXPECT_TRUE(child.atStart());
    EXPECT_TRUE(child.atEnd());

    // A row now before the selected one: it shows above, the selection stays.
    add("H999", "G0", "N");
    parent.reload();
    ASSERT_EQ(rec.ID, "I000");
    EXPECT_EQ(column(child, "T:ID"), (std::vector<std::string>{"H999", "I000", "I002", "I004"}));
    EXPECT_EQ(child.selectedRow(), 1);
    EXPECT_EQ(childRec.ID, "I000");

    // The selected first row gone: the next one takes its place.
    child.select(0);
    ASSERT_TRUE(db().exec("UPDATE T SET GRP = 'G9' WHERE ID = 'H999'"));
    parent.reload();
    EXPECT_EQ(column(child, "T:ID"), (std::vector<std::string>{"I000", "I002", "I004"}));
    EXPECT_EQ(childRec.ID, "I000");

    // Paging on from the reread page.
    child.setPageSize(2);
    parent.reload();
    EXPECT_EQ(column(child, "T:ID"), (std::vector<std::string>{"I000", "I002"}));
    EXPECT_FALSE(child.atEnd());
    EXPECT_TRUE(child.fetchForward());
    EXPECT_EQ(column(child, "T:ID"), (std::vector<std::string>{"I000", "I002", "I004"}));
}

TEST_P(BrowseChildTest, browsesLeaveEachOtherWhenDestroyed)
{
    for (const char *id : {"I000", "I001", "I002"})
        add(id, "G0", "N");
    TRecord childRec, grandRec;
    auto parent = std::make_unique<ui::Browse>(db(), rec, nullptr);
    parent->addSortOrder(*rec.def().key("TLLAVE0"));
    {
        ui::Browse gone(db(), grandRec, nullptr);
        gone.addSortOrder(*grandRec.def().key("TLLAVE0"));
        gone.followParent(*parent, {{"T:GRP", "T:GRP"}});
        gone.open();
    }
    ui::Browse child(db(), childRec, nullptr);
    child.addSortOrder(*childRec.def().key("TLLAVE0"));
    child.followParent(*parent, {{"T:GRP", "T:GRP"}});
    child.open();
    parent->open();                 // reaches only the child still there
    EXPECT_EQ(column(child, "T:ID").size(), 3u);

    parent.reset();
    child.reload();                 // no parent selection any more
    EXPECT_EQ(child.rowCount(), 0);
}

TRAVO_INSTANTIATE_DB_TESTS(BrowseChildTest);

} // namespace
