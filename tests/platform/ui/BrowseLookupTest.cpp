// Lookups of Browse: the rows of another table read for a whole page leave
// its buffer as a keyed read per row would, on both engines.

#include "BrowseFixture.h"

#include "platform/file/FileManager.h"
#include "platform/file/View.h"
#include "platform/text/Picture.h"

#include <algorithm>
#include <array>

using namespace browsetest;

namespace {

// A suite name of its own lets these cases be instantiated apart from other users of the fixture.
class BrowseLookupTest : public BrowseDbTest {};

TEST_P(BrowseLookupTest, aPageOfLookupsFillsTheBufferAsAKeyedReadPerRow)
{
    // Rows "S.." are looked up by the GRP of the rows "A..".
    add("S1", "X", "Primero", 5, 80001);
    // The blanks after the name must not show in the list, which expects "Segundo".
    add("S2", "X", "Segundo   ", 7.5, 0);
    add("S 3", "X", "Con blanco", 1, 80002);
    // Repeats, a missing id, a lower case id, an empty one and blanks before, inside and after.
    // Ids run from A10 to A21, two digits throughout, so key order is also the order of this list.
    const std::vector<std::string> refs = {"S1", "S2", "s1", "S9", "S1  ", "", "S 3", "S2", "S1", " S1", "S2", "S1"};
    for (std::size_t i = 0; i < refs.size(); ++i)
        add("A" + std::to_string(10 + i), refs[i], "N", double(i));

    // Three buffers of the same table: rec holds the listed row, sup is filled by the lookup, and
    // fetched by a separate keyed read that serves as the expected result.
    TRecord sup, fetched;
    file::FileManager supplierFile(db(), fetched);
    ui::Browse b(db(), rec, nullptr);
    b.addSortOrder(*rec.def().key("TLLAVE0"));
    // Only the "A.." rows are named "N", so this range keeps the looked up "S.." rows out of the
    // list although they share the table.
    b.addRange("T:NAME", [] { return db::Value(std::string("N")); });
    b.setPageSize(4);
    b.addLookup(sup, *sup.def().key("TLLAVE0"), "T:GRP");
    b.addField("SUP:NAME", [&] { return db::Value(sup.NAME.str()); });
    // Every fourth row is left out, so lookups start mid-batch as well.
    int seen = 0;
    // Of the twelve rows the 4th, 8th and 12th are dropped, those referring to S9, S2 and S1,
    // which leaves nine.
    b.validateRecord = [&] { return ++seen % 4 == 0 ? ui::RecordAction::Filtered : ui::RecordAction::Ok; };
    int compared = 0;
    // Runs for each accepted row, when sup must already hold that row's lookup. After a miss
    // fetched still carries the key assigned to it, so it is cleared to match the blank buffer a
    // failed lookup leaves.
    b.setQueueRecord = [&] {
        fetched.clear();
        fetched.ID = rec.GRP;
        if (!supplierFile.tryFetch(*fetched.def().key("TLLAVE0")))
            fetched.clear();
        for (int c = 0; c < int(sup.def().columns.size()); ++c)
            EXPECT_EQ(sup.text(c), fetched.text(c)) << rec.ID.str() << " column " << c;
        ++compared;
    };
    b.open();
    // Reads page after page until nothing more comes, so the lookups of later pages are compared
    // too.
    while (b.fetchForward()) {
    }
    EXPECT_EQ(compared, 9);
    EXPECT_FALSE(b.error());
    std::vector<std::string> names;
    for (int r = 0; r < b.rowCount(); ++r)
        names.push_back(std::get<std::string>(b.value(r, "T:GRP")) + "=" + std::get<std::string>(b.value(r, "SUP:NAME")));
    // Exact keys only: no case folding; trailing blanks of the reference
    // are dropped as in the buffer, leading ones kept.
    EXPECT_EQ(names, (std::vector<std::string>{"S1=Primero", "S2=Segundo", "s1=", "S1=Primero", "=", "S 3=Con blanco",
                                               "S1=Primero", " S1=", "S2=Segundo"}));
}

TEST_P(BrowseLookupTest, aKeyedReadOfTheViewTakesTheKeysInOneStatementAsTheRowReaderReadsThem)
{
    add("S1", "X", "Primero", 5, 80001);
    add("S2", "X", "Segundo", 7.5, 0);
    add("S3", "Y", "Tercero", 1, 80002);
    const file::TableDef &t = rec.def();
    const int ID = t.column("ID"), GRP = t.column("GRP"), NAME = t.column("NAME"), AMOUNT = t.column("AMOUNT"),
              DAY = t.column("DAY");
    file::View v(db(), t);
    // Ranges, filter and order of the view do not apply to a keyed read.
    v.setRanges({{GRP, std::string("Y")}});
    // The amounts are 5, 7.5 and 1, so this filter would drop all three rows if it were applied,
    // and the range would drop S1 and S2.
    v.setFilter("AMOUNT > ?", {100.0});

    struct Case {
        std::vector<db::Value> keys;
        std::vector<int> columns;
        std::vector<std::string> found;   // ID|NAME|AMOUNT|DAY, sorted
    };
    // Found rows are fewer than the keys when a key has no match: S9 is absent, and "s1" and "S1 "
    // match nothing because keys given here are compared exactly, trailing blank included.
    const std::vector<Case> cases = {
        {{std::string("S1"), std::string("S9"), std::string("S3")}, {NAME, AMOUNT, DAY},
         {"S1|Primero|5|80001", "S3|Tercero|1|80002"}},
        // Only the key and the columns asked for; the others as a cleared buffer.
        {{std::string("S2"), std::string("S1")}, {DAY}, {"S1||0|80001", "S2||0|-"}},
        {{std::string("s1"), std::string("S1 ")}, {NAME}, {}},
        {{}, {NAME}, {}},
    };
    for (const Case &c : cases) {
        std::vector<file::ValueRow> rows;
        ASSERT_TRUE(v.readByKeys(*t.key("TLLAVE0"), c.keys, c.columns, rows)) << v.error().message;
        std::vector<std::string> got;
        for (const file::ValueRow &r : rows) {
            // A row has a place for every column of the table, read or not, so it can be indexed
            // by table column. GRP is never asked for and stays empty, though the stored rows hold
            // X or Y.
            ASSERT_EQ(r.size(), t.columns.size());
            EXPECT_EQ(r[GRP], db::Value(std::string()));
            const auto *day = std::get_if<db::DayNumber>(&r[DAY]);
            got.push_back(std::get<std::string>(r[ID]) + "|" + std::get<std::string>(r[NAME]) + "|" +
                          text::numberText(std::get<double>(r[AMOUNT])) + "|" +
                          (day ? std::to_string(day->days) : "-"));
        }
        // The statement has no ORDER BY, so the rows are sorted before comparing.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.found) << c.keys.size() << " keys";
    }
    // This is the statement of the third case, with two keys and NAME. The last case has no keys
    // and sent none, or the text would differ.
    EXPECT_EQ(v.lastSql(), "SELECT ID, NAME FROM T WHERE ID IN (?, ?)");
    // TLLAVE1 spans two columns and is not unique, while this form gives a single value per key.
    EXPECT_THROW(
        {
            std::vector<file::ValueRow> rows;
            v.readByKeys(*t.key("TLLAVE1"), {std::string("X")}, {}, rows);
        },
        std::logic_error);
}

// A table keyed by two columns, looked up by two columns of T.
struct PairRecord : file::RecordOf<PairRecord> {
    text::CString<11> K1;
    text::CString<5> K2;
    text::CString<21> LABEL;
    double QTY = 0;
    static const file::TableDef &table()
    {
        // PLLAVE1 covers K1 alone and is not unique: G1 has two rows. It is there for the refusal
        // tested below.
        static const file::TableDef def = file::TableBuilder<PairRecord>("P")
                                              .text("K1", &PairRecord::K1)
                                              .text("K2", &PairRecord::K2)
                                              .text("LABEL", &PairRecord::LABEL)
                                              .real("QTY", &PairRecord::QTY)
                                              .primary("PLLAVE", {"K1", "K2"})
                                              .key("PLLAVE1", {"K1"}, false);
        return def;
    }
};

TEST_P(BrowseLookupTest, aKeyOfTwoColumnsIsLookedUpForAPageAsAKeyedReadPerRowAndInOneStatement)
{
    // The fixture creates only T, so this test makes its own second table.
    ASSERT_TRUE(db().exec("CREATE TABLE P (K1 VARCHAR(10) NOT NULL, K2 VARCHAR(4) NOT NULL, LABEL VARCHAR(20) NOT "
                          "NULL, QTY DOUBLE PRECISION NOT NULL, PRIMARY KEY (K1, K2))"))
        << db().error().message;
    for (const auto &[k1, k2, label] : std::vector<std::array<std::string, 3>>{
             {"G1", "0001", "Uno"}, {"G1", "0002", "Dos"}, {"G2", "0001", "Otro"}, {"G3", "", "Sin item"}})
        ASSERT_TRUE(db().exec("INSERT INTO P (K1, K2, LABEL, QTY) VALUES (?, ?, ?, 4)", {k1, k2, label}));
    // Rows of T refer to P by (GRP, NAME): both parts must match, exactly.
    struct Ref {
        const char *grp, *name, *shown;
    };
    // G2 and 0002 both occur in P but never together, so matching the parts separately would
    // wrongly find a row. G3 with an empty second part is a real key, not a missing reference.
    const std::vector<Ref> refs = {{"G1", "0001", "Uno"},   {"G1", "0002", "Dos"},  {"G2", "0002", ""},
                                   {"G1", "0001", "Uno"},   {"G2", "0001", "Otro"}, {"G9", "0001", ""},
                                   {"G3", "", "Sin item"}, {"g1", "0001", ""},     {"G1", "0001  ", "Uno"}};
    for (std::size_t i = 0; i < refs.size(); ++i)
        add("A" + std::to_string(10 + i), refs[i].grp, refs[i].name);

    PairRecord pair, fetched;
    file::FileManager pairFile(db(), fetched);
    ui::Browse b(db(), rec, nullptr);
    b.addSortOrder(*rec.def().key("TLLAVE0"));
    b.setPageSize(4);
    // The fields of T are given in the order of the key's columns, GRP for K1 and NAME for K2. The
    // last list names the columns to read besides the key.
    b.addLookup(pair, *pair.def().key("PLLAVE"), std::vector<std::string>{"T:GRP", "T:NAME"}, {"P:LABEL"});
    b.addField("P:LABEL", [&] { return db::Value(pair.LABEL.str()); });
    int compared = 0;
    b.setQueueRecord = [&] {
        fetched.clear();
        fetched.K1 = rec.GRP;
        fetched.K2 = rec.NAME;
        if (!pairFile.tryFetch(*fetched.def().key("PLLAVE")))
            fetched.clear();
        // The key and the column asked for as the keyed read has them; QTY not read.
        EXPECT_EQ(pair.K1.str() + "|" + pair.K2.str() + "|" + pair.LABEL.str(),
                  fetched.K1.str() + "|" + fetched.K2.str() + "|" + fetched.LABEL.str())
            << rec.ID.str();
        // Every stored QTY is 4, so a zero shows that the column was left out of the read.
        EXPECT_EQ(pair.QTY, 0) << rec.ID.str();
        ++compared;
    };
    b.open();
    while (b.fetchForward()) {
    }
    EXPECT_FALSE(b.error()) << b.error().message;
    EXPECT_EQ(compared, int(refs.size()));
    std::vector<std::string> shown, expected;
    for (int r = 0; r < b.rowCount(); ++r)
        shown.push_back(std::get<std::string>(b.value(r, "P:LABEL")));
    for (const Ref &r : refs)
        expected.push_back(r.shown);
    EXPECT_EQ(shown, expected);

    // The view's statement: one term per key, the parts ANDed.
    file::View v(db(), pair.def());
    const file::TableDef &t = pair.def();
    std::vector<file::ValueRow> rows;
    // Three keys are asked for and two rows come back, as G2 with 0002 does not exist.
    ASSERT_TRUE(v.readByKeys(*t.key("PLLAVE"),
                             std::vector<std::vector<db::Value>>{{std::string("G1"), std::string("0002")},
                                                                 {std::string("G2"), std::string("0002")},
                                                                 {std::string("G3"), std::string("")}},
                             {t.column("LABEL")}, rows))
        << v.error().message;
    EXPECT_EQ(v.lastSql(), "SELECT K1, K2, LABEL FROM P WHERE (K1 = ? AND K2 = ?) OR (K1 = ? AND K2 = ?) OR (K1 = ? AND "
                           "K2 = ?)");
    std::vector<std::string> found;
    // Positions follow the table's columns, not the SELECT list: 0 is K1 and 2 is LABEL.
    for (const file::ValueRow &r : rows)
        found.push_back(std::get<std::string>(r[0]) + "|" + std::get<std::string>(r[2]));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"G1|Dos", "G3|Sin item"}));
    // A lookup names a field for every part of a unique key.
    EXPECT_THROW(b.addLookup(pair, *pair.def().key("PLLAVE"), "T:GRP"), std::logic_error);
    // The number of fields fits this key, so what gets it refused is that it is not unique.
    EXPECT_THROW(b.addLookup(pair, *pair.def().key("PLLAVE1"), std::vector<std::string>{"T:GRP"}, {}),
                 std::logic_error);
    // One value for a key of two columns is refused with an exception rather than matched on the
    // first part.
    EXPECT_THROW(v.readByKeys(*t.key("PLLAVE"), std::vector<std::vector<db::Value>>{{std::string("G1")}}, {}, rows),
                 std::logic_error);
}

TEST_P(BrowseLookupTest, onlyOneUniqueColumnServesAsTheKey)
{
    TRecord sup;
    ui::Browse b(db(), rec, nullptr);
    // Both mistakes throw while the lookup is being set up, before the browse is opened: first a
    // key that is not unique, then a field T does not have.
    EXPECT_THROW(b.addLookup(sup, *sup.def().key("TLLAVE1"), "T:GRP"), std::logic_error);
    EXPECT_THROW(b.addLookup(sup, *sup.def().key("TLLAVE0"), "T:NOPE"), std::logic_error);
}

TEST_P(BrowseLookupTest, aRefusedLookupLeavesTheRowsListedWithBlankLookups)
{
    // Both rows are listed, since no range is set. A1 refers to an id that exists in T, so its
    // blank lookup comes from the failed read and not from a missing row.
    add("A1", "S1", "N");
    add("S1", "X", "Primero");
    // A target table that does not exist in the database.
    struct MissingRecord : file::RecordOf<MissingRecord> {
        text::CString<11> ID;
        text::CString<11> NAME;
        static const file::TableDef &table()
        {
            static const file::TableDef def = file::TableBuilder<MissingRecord>("NOSUCHTABLE")
                                                  .text("ID", &MissingRecord::ID)
                                                  .text("NAME", &MissingRecord::NAME)
                                                  .primary("K0", {"ID"});
            return def;
        }
    } missing;
    ui::Browse b(db(), rec, nullptr);
    b.addSortOrder(*rec.def().key("TLLAVE0"));
    b.addLookup(missing, *missing.def().key("K0"), "T:GRP");
    b.addField("M:NAME", [&] { return db::Value(missing.NAME.str()); });
    int failed = 0;
    // Counts the signal: two rows need the lookup but one failure is expected, because the page's
    // keys are read together.
    QObject::connect(&b, &ui::Browse::readFailed, [&] { ++failed; });
    b.open();
    EXPECT_EQ(b.rowCount(), 2);
    EXPECT_EQ(failed, 1);
    // The error remains readable after open, even though the rows were listed.
    EXPECT_TRUE(b.error());
    EXPECT_EQ(std::get<std::string>(b.value(0, "M:NAME")), "");
}

// TEST_P cases run only through an instantiation, which has to name this suite.
TRAVO_INSTANTIATE_DB_TESTS(BrowseLookupTest);

} // namespace
