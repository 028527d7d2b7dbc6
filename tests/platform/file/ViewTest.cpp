// View: keyset pages over a table with duplicate key values and NULL dates
// list every row once, in one order, walking either way, on both engines.

#include "ItemTableTest.h"

#include "platform/file/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

using filetest::ItemRecord;

// The test's own copy of an inserted row, from which the expected orders are sorted without the
// database.
struct Item {
    std::string doc, linea, nombre;
    double precio;
    int32_t fecha;   // 0: no date (NULL)
};

class ViewTest : public filetest::ItemTableTest {
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so fm may not exist yet at
        // this point.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Three names, each repeated over several prices, some prices
        // repeated; a third of the rows without a date, dates repeated.
        for (int i = 0; i < 23; ++i) {
            // LINEA is different for each row, which makes DOC and LINEA together a unique
            // tie-breaker. The rows without a date are exactly those named CAMI.
            Item it{"D" + std::to_string(i % 4), "L" + std::to_string(100 + i), i % 3 == 0 ? "ANA" : i % 3 == 1 ? "BETO" : "CAMI",
                    double(i % 4), i % 3 == 2 ? 0 : 80000 + i % 5};
            // A failed ASSERT inside add() returns only from add(); this stops the set-up as well.
            ASSERT_NO_FATAL_FAILURE(add(it.doc, it.linea, it.nombre, it.precio, it.fecha));
            items.push_back(it);
        }
    }

    // Relies on DOC and LINEA being the first two columns of the table.
    static std::string id(const file::ValueRow &r)
    {
        return std::get<std::string>(r[0]) + "/" + std::get<std::string>(r[1]);
    }
    static std::string id(const Item &i) { return i.doc + "/" + i.linea; }

    // Every row, walking forward from first() and backward from last() in pages of `n`.
    std::pair<std::vector<std::string>, std::vector<std::string>> walk(file::View &v, int n)
    {
        std::vector<std::string> fwd, back;
        file::View::Page p;
        EXPECT_TRUE(v.first(n, p)) << v.error().message;
        // Pages of one row need a little over 23 rounds. The limit ends the loop if paging keeps
        // returning the same rows.
        for (int guard = 0; guard < 100; ++guard) {
            for (const auto &r : p.rows)
                fwd.push_back(id(r));
            if (p.exhausted || p.rows.empty())
                break;
            // A copy, because next() refills p and a reference into p.rows would change under the
            // call.
            file::ValueRow after = p.rows.back();
            EXPECT_TRUE(v.next(after, n, p)) << v.error().message << "\n" << v.lastSql();
        }
        EXPECT_TRUE(v.last(n, p)) << v.error().message;
        for (int guard = 0; guard < 100; ++guard) {
            // Pages come in forward order even when walking backward, so each is read from its
            // end, and its first row is where the previous page joins on.
            for (auto it = p.rows.rbegin(); it != p.rows.rend(); ++it)
                back.push_back(id(*it));
            if (p.exhausted || p.rows.empty())
                break;
            file::ValueRow before = p.rows.front();
            EXPECT_TRUE(v.previous(before, n, p)) << v.error().message << "\n" << v.lastSql();
        }
        std::reverse(back.begin(), back.end());
        return {fwd, back};
    }

    std::vector<Item> items;
};

TEST_P(ViewTest, duplicateKeysAndNullDatesNeverSkipOrRepeatRowsAtPageBoundaries)
{
    const file::TableDef &t = ItemRecord::table();
    const int NOMBRE = t.column("NOMBRE"), PRECIO = t.column("PRECIO"), FECHA = t.column("FECHA");
    // Expected orders, NULL (no date) the lowest value.
    auto byKey = [](auto key) {
        return [key](const Item &a, const Item &b) { return key(a) < key(b); };
    };
    // Pairs sort by their first part, so (0, 0) for no date comes before (1, f) for any date.
    auto nullLow = [](int32_t f) { return f == 0 ? std::make_pair(0, 0) : std::make_pair(1, f); };
    struct Case {
        const char *name;
        file::ViewOrder order;
        std::function<bool(const Item &, const Item &)> less;
    };
    const std::vector<Case> cases = {
        {"name up, price down", {{NOMBRE, true}, {PRECIO, false}},
         byKey([](const Item &i) { return std::make_tuple(i.nombre, -i.precio, i.doc, i.linea); })},
        {"date up", {{FECHA, true}},
         byKey([&](const Item &i) { return std::make_tuple(nullLow(i.fecha), i.doc, i.linea); })},
        {"date down", {{FECHA, false}},
         [&](const Item &a, const Item &b) {
             // Comparing kb with ka turns the whole date order round, so rows without a date come
             // last. DOC and LINEA still run upward, which is why both sides cannot simply be
             // swapped.
             auto ka = nullLow(a.fecha), kb = nullLow(b.fecha);
             if (ka != kb)
                 return kb < ka;
             return std::tie(a.doc, a.linea) < std::tie(b.doc, b.linea);
         }},
        {"date up, name down", {{FECHA, true}, {NOMBRE, false}},
         [&](const Item &a, const Item &b) {
             auto ka = nullLow(a.fecha), kb = nullLow(b.fecha);
             if (ka != kb)
                 return ka < kb;
             if (a.nombre != b.nombre)
                 return a.nombre > b.nombre;
             return std::tie(a.doc, a.linea) < std::tie(b.doc, b.linea);
         }},
    };
    for (const Case &c : cases) {
        std::vector<Item> sorted = items;
        std::sort(sorted.begin(), sorted.end(), c.less);
        std::vector<std::string> expected;
        for (const Item &i : sorted)
            expected.push_back(id(i));
        // setLeadingBound may change the statement but not the rows, so both settings must give
        // the same lists.
        for (bool bound : {true, false}) {
            file::View v(db(), t);
            v.setOrder(c.order);
            v.setLeadingBound(bound);
            // Pages of 1 put a boundary after each row, including between equal keys. Pages of 50
            // hold all 23 rows at once.
            for (int n : {1, 3, 4, 50}) {
                auto [fwd, back] = walk(v, n);
                EXPECT_EQ(fwd, expected) << c.name << ", pages of " << n << ", leading bound " << bound;
                EXPECT_EQ(back, expected) << c.name << ", pages of " << n << " backward, leading bound " << bound;
            }
        }
    }
}

// walk: statements of a few rows, rows taken by moving them out, some
// skipped; going on from `last` lists every row not skipped once, in order.
TEST_P(ViewTest, walkGoesOnFromTheLastRowReadWhateverTheVisitTookOrSkipped)
{
    const file::TableDef &t = ItemRecord::table();
    const int NOMBRE = t.column("NOMBRE"), FECHA = t.column("FECHA");
    file::View v(db(), t);
    v.setOrder({{FECHA, true}, {NOMBRE, false}});
    std::vector<std::string> all, expected, got;
    file::View::Page p;
    // 100 is more than the 23 rows, so this single page is the full order to compare with.
    ASSERT_TRUE(v.first(100, p)) << v.error().message;
    for (const auto &r : p.rows)
        all.push_back(id(r));
    for (std::size_t i = 0; i < all.size(); ++i)
        if (i % 3 != 1)
            expected.push_back(all[i]);

    std::size_t seen = 0;
    // The counter runs on across calls, so it skips positions 1, 4, 7 and so on of the full list,
    // the same ones left out of expected: 15 rows are taken and 8 skipped.
    auto visit = [&](std::vector<file::ValueRow> &batch, std::size_t i) {
        if (seen++ % 3 == 1)
            return file::View::RowAction::Skip;
        // Moving the row out leaves the batch entry without its values, so walk() cannot rely on
        // that entry afterwards to fill last.
        file::ValueRow taken = std::move(batch[i]);
        got.push_back(id(taken));
        return file::View::RowAction::Take;
    };
    file::ValueRow last;
    bool exhausted = false;
    ASSERT_TRUE(v.walk(file::View::Direction::Forward, file::View::Anchor::None, nullptr, 5, 3, visit, last,
                       exhausted))
        << v.error().message;
    for (int guard = 0; !exhausted && guard < 50; ++guard) {
        ASSERT_FALSE(last.empty());
        // last is also written by the call, so the starting row is passed as a separate copy.
        const file::ValueRow from = last;
        ASSERT_TRUE(v.walk(file::View::Direction::Forward, file::View::Anchor::After, &from, 5, 3, visit, last,
                           exhausted))
            << v.error().message << "\n" << v.lastSql();
    }
    EXPECT_TRUE(exhausted);
    EXPECT_EQ(got, expected);
    // Equal counts mean no row was shown to the visitor a second time when a new call took over.
    EXPECT_EQ(seen, all.size());
}

TEST_P(ViewTest, locatesRangesHooksAndProjects)
{
    const file::TableDef &t = ItemRecord::table();
    const int NOMBRE = t.column("NOMBRE"), PRECIO = t.column("PRECIO"), FECHA = t.column("FECHA"),
              CODIGO = t.column("CODIGO");
    file::View v(db(), t);
    v.setOrder(file::orderOf(*t.key("ITMLLAVE1")));

    // A locator on the name: the first row at or after "B", whatever the price.
    file::ValueRow anchor = file::View::fromRecord(ItemRecord());
    anchor[NOMBRE] = std::string("B");
    file::View::Page p;
    ASSERT_TRUE(v.locate(NOMBRE, anchor, 2, p)) << v.error().message;
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(std::get<std::string>(p.rows[0][NOMBRE]), "BETO");
    // Among the BETO rows the highest price comes first, as the key runs down by price.
    EXPECT_EQ(std::get<double>(p.rows[0][PRECIO]), 3.0);
    EXPECT_FALSE(v.locate(CODIGO, anchor, 2, p));   // not in the order
    // A column outside the order is turned down without setting an error, so the return value is
    // the only sign.
    EXPECT_FALSE(v.error());

    // A range on a NULL date, and a hook that skips and stops.
    v.setRanges({{FECHA, db::Null{}}});
    int seen = 0;
    v.setRowHook([&](const file::ValueRow &r) {
        ++seen;
        EXPECT_TRUE(std::holds_alternative<db::Null>(r[FECHA]));
        if (std::get<double>(r[PRECIO]) == 2)
            return file::View::RowAction::Skip;
        return std::get<std::string>(r[1]) == "L117" ? file::View::RowAction::Stop : file::View::RowAction::Take;
    });
    ASSERT_TRUE(v.first(2, p)) << v.error().message;
    std::vector<std::string> got;
    while (true) {
        for (const auto &r : p.rows)
            got.push_back(id(r));
        if (p.exhausted)
            break;
        // Goes on from p.last instead of the last element of p.rows, because rows skipped by the
        // hook do not appear in p.rows and a page may even be empty.
        ASSERT_TRUE(v.next(p.last, 2, p)) << v.error().message;
    }
    // The rows without a date by price down: D3/L111 (3), D2/L102 and D2/L114 (2, skipped),
    // D1/L105 (1), D1/L117 stops.
    EXPECT_EQ(got, (std::vector<std::string>{"D3/L111", "D1/L105"}));
    // Three taken or skipped rows at prices 3 and 2, then L105 and L117, make five. A row passed
    // to the hook twice at a page boundary would raise the count.
    EXPECT_EQ(seen, 5);
    // Both settings stay on the view until replaced, so they are removed before the next part.
    v.setRowHook({});
    v.setRanges({});

    // Projection: only what is needed, the rest cleared; the row read whole by its key.
    v.setColumns({PRECIO}, file::View::Projection::Needed);
    EXPECT_TRUE(v.projecting());
    ASSERT_TRUE(v.first(1, p)) << v.error().message;
    ASSERT_EQ(p.rows.size(), 1u);
    // Null here means the column was not read: the same row has a date, as the full read below
    // shows.
    EXPECT_TRUE(std::holds_alternative<db::Null>(p.rows[0][FECHA]));
    file::ValueRow whole;
    // Works from the projected row, so the key columns must be filled even though only PRECIO was
    // asked for.
    ASSERT_TRUE(v.readByKey(p.rows[0], whole)) << v.error().message;
    // The first row is ANA at price 3, D3/L103, inserted with i = 3: 80000 + 3 % 5 is 80003.
    EXPECT_EQ(whole[FECHA], db::Value(db::DayNumber{80003}));
    v.setColumns({PRECIO});
    // Without an explicit choice the engine decides: columns are left out on SQLite only.
    EXPECT_EQ(v.projecting(), engine() == db::Engine::Sqlite);
    EXPECT_EQ(file::View::projectsByDefault(engine()), engine() == db::Engine::Sqlite);
}

TRAVO_INSTANTIATE_DB_TESTS(ViewTest);

} // namespace
