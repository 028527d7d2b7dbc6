/*
 * Exercises the text form of a criteria queue and its keeping in a settings file. The tests fill
 * standard rows, encode them, decode the text onto a second fresh queue and compare, so nothing
 * left in the first queue can hide a loss. The store tests share one settings object on a
 * temporary file, and some open a second store or settings object on it, to show that the criteria
 * outlive the object that wrote them.
 */
#include "travo/criteria/CriteriaStore.h"
#include "CriteriaRows.h"

#include "platform/ui/Ini.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace travo;
using criteriatest::row;
using criteriatest::standard;

namespace {

// Sets one row as an edit would: the priority and bounds first, then the sort key taken from them,
// then the sort. With the key step left out, the sort would still see the old priority. The sort
// moves rows, so a reference to a row taken before this call may name another row afterwards.
void give(CriteriaQueue &q, std::string_view name, int32_t priority, const std::string &from, const std::string &to)
{
    host::QCLRow &r = row(q, name);
    r.CNS = priority;
    r.DESDE = from;
    r.HASTA = to;
    takeSortKey(r);
    // Must stay last, since r may no longer refer to the named row once the queue is sorted.
    sortByKey(q);
}

struct Bounds {
    const char *what;
    const char *from;
    const char *to;
};

class CriteriaStoreTest : public ::testing::Test {
protected:
    // Each test gets its own folder, so what one test keeps is not found by the next.
    void SetUp() override { ini.init(dir.filePath("ADMIN.ini").toStdString()); }
    QTemporaryDir dir;
    ui::Ini ini;
};

// Whatever a bound holds comes back as it was: the separators of the
// stored text inside a bound, dots that could be read as "..", quotes.
TEST_F(CriteriaStoreTest, boundsComeBackAsTheyWere)
{
    // The texts that end or begin with a dot are the hard ones: "A." and ".B" joined plainly give
    // "A....B", which splits at its first ".." into "A" and "..B". Likewise "%41" must come back
    // as those three characters and not as "A".
    const Bounds cases[] = {
        {"quotation numbers", "00000003", "00000006"},
        {"dates", "01.11.2025", "30.11.2025"},
        {"a quote", "O'Brien", "O'Brien"},
        {"separators", "A;B=C:D", "50%"},
        {"two dots", "A..B", "C"},
        {"a dot at the end", "A.", ".B"},
        {"empty", "", ""},
        {"an escape look-alike", "%41", "%2E"},
    };
    for (const Bounds &c : cases) {
        SCOPED_TRACE(c.what);
        CriteriaQueue q = standard();
        give(q, "Via", 1, c.from, c.to);
        const std::string stored = CriteriaStore::encode(q);
        CriteriaQueue back = standard();
        EXPECT_EQ(CriteriaStore::decode(stored, back), 1) << stored;
        EXPECT_EQ(row(back, "Via").DESDE.str(), c.from) << stored;
        EXPECT_EQ(row(back, "Via").HASTA.str(), c.to) << stored;
        EXPECT_EQ(row(back, "Via").CNS, 1);
    }
}

// Only rows that take part are kept, with their priorities; back on the
// queue they stand in priority order. Pieces that name no row of the queue,
// or are not pieces at all, are passed over.
TEST_F(CriteriaStoreTest, keepsTheRowsTakingPartWithTheirPriorities)
{
    CriteriaQueue q = standard();
    give(q, "Proveedor", 2, "860001234", "860001234");
    give(q, "NroCotizacion", 1, "00000003", "00000006");
    row(q, "Comprador").DESDE = "JC";   // bounds without a priority
    EXPECT_EQ(CriteriaStore::encode(q), "1:NroCotizacion=00000003..00000006;2:Proveedor=860001234..860001234");

    CriteriaQueue back = standard();
    // Five pieces go in and two are taken. "junk" has no shape, priority 0 means not used, and no
    // row is called Otra. The pieces stand in the order 2, 1, so the positions checked next come
    // from sorting and not from the text.
    EXPECT_EQ(CriteriaStore::decode("2:Proveedor=860001234..860001234;junk;0:Via=A..B;7:Otra=1..2;"
                                    "1:NroCotizacion=00000003..00000006",
                                    back),
              2);
    // Rows with priority 0 sort first, so the two used rows fill the last places, 4 and 5, of the
    // six.
    EXPECT_EQ(back[4].CLASIFICA, "NroCotizacion");
    EXPECT_EQ(back[5].CLASIFICA, "Proveedor");
    EXPECT_EQ(back[5].CNSORDEN, 2);
    EXPECT_EQ(row(back, "Via").CNS, 0);
    EXPECT_TRUE(row(back, "Comprador").DESDE.empty());
}

// The last criteria are kept per window and offered on fresh rows; a
// window whose criteria were accepted without any forgets its last ones.
TEST_F(CriteriaStoreTest, lastCriteriaArePerWindow)
{
    CriteriaStore store(&ini);
    CriteriaQueue q = standard();
    give(q, "NroCotizacion", 1, "00000003", "00000006");
    ASSERT_TRUE(store.keepLast("WinRptCTZfmto", q));

    CriteriaQueue offered = standard();
    EXPECT_TRUE(CriteriaStore(&ini).offerLast("WinRptCTZfmto", offered));
    EXPECT_EQ(row(offered, "NroCotizacion").HASTA, "00000006");
    CriteriaQueue other = standard();
    EXPECT_FALSE(store.offerLast("WinGenOCP", other));
    EXPECT_EQ(CriteriaStore::encode(other), "");

    // Accepting without criteria still counts as kept: the call succeeds, and the text read back
    // from the file through a new settings object is empty.
    ASSERT_TRUE(store.keepLast("WinRptCTZfmto", standard()));
    CriteriaQueue none = standard();
    EXPECT_EQ(ui::Ini(ini.path()).fetch("Criterios", "WinRptCTZfmto"), "");
    EXPECT_FALSE(store.offerLast("WinRptCTZfmto", none));
}

TEST_F(CriteriaStoreTest, savedSetsByName)
{
    CriteriaStore store(&ini);
    CriteriaQueue q = standard();
    give(q, "Via", 1, "TER", "TER");
    ASSERT_TRUE(store.save("Terrestres", q));
    // The first set was saved before Comprador was given, so it holds Via alone; the load further
    // down depends on that.
    give(q, "Comprador", 2, "JC", "JC");
    // The blanks around the name are dropped before it is stored, as the list of names shows.
    ASSERT_TRUE(store.save("  Terrestres de JC ", q));
    EXPECT_EQ(store.names(), (std::vector<std::string>{"Terrestres", "Terrestres de JC"}));
    EXPECT_TRUE(store.has("TERRESTRES"));

    // Loading a set replaces what the rows held.
    CriteriaQueue loaded = standard();
    give(loaded, "Proveedor", 1, "900345672", "900345672");
    ASSERT_TRUE(CriteriaStore(&ini).load("terrestres", loaded));
    EXPECT_EQ(CriteriaStore::encode(loaded), "1:Via=TER..TER");
    // A load that finds no set leaves the rows as they were, so the encoded text is the same
    // before and after it.
    EXPECT_FALSE(store.load("Aereos", loaded));
    EXPECT_EQ(CriteriaStore::encode(loaded), "1:Via=TER..TER");

    EXPECT_TRUE(store.remove("Terrestres"));
    EXPECT_FALSE(store.has("Terrestres"));
    EXPECT_TRUE(store.has("Terrestres de JC"));
    EXPECT_FALSE(store.remove("Terrestres"));
}

TEST_F(CriteriaStoreTest, namesTheSettingsFileCannotHoldAreRefused)
{
    // The longest name taken has 40 characters and the one with 41 is refused. A name of blanks
    // counts as empty.
    struct Case {
        const char *name;
        bool refused;
    } cases[] = {{"Terrestres", false}, {"Cotizaciones 3 a 6", false}, {"", true}, {"   ", true},
                 {"a=b", true},         {"[x]", true},                  {"a;b", true}, {"#1", true},
                 {"1234567890123456789012345678901234567890", false},
                 {"12345678901234567890123456789012345678901", true}};
    CriteriaStore store(&ini);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty answer means the name is accepted; otherwise it holds the refusal. Saving has
        // to agree with it for each name.
        EXPECT_EQ(!CriteriaStore::refusedName(c.name).empty(), c.refused);
        CriteriaQueue q = standard();
        give(q, "Via", 1, "TER", "TER");
        EXPECT_EQ(store.save(c.name, q), !c.refused);
    }
}

// Without the user's settings nothing is kept and nothing found.
TEST_F(CriteriaStoreTest, withoutSettingsNothingIsKept)
{
    CriteriaStore store(nullptr);
    CriteriaQueue q = standard();
    give(q, "Via", 1, "TER", "TER");
    EXPECT_FALSE(store.active());
    EXPECT_FALSE(store.keepLast("WinGenOCP", q));
    EXPECT_FALSE(store.save("Terrestres", q));
    EXPECT_TRUE(store.names().empty());
    CriteriaQueue fresh = standard();
    EXPECT_FALSE(store.offerLast("WinGenOCP", fresh));
    EXPECT_FALSE(store.load("Terrestres", fresh));
}

} // namespace
