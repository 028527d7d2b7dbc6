// Records kept on disk by the spool come back whole, by id and in order,
// whether they already went to the file or still wait in its buffer.

#include "platform/report/Spool.h"

#include <gtest/gtest.h>

namespace {

std::string record(int i)
{
    // Sizes from empty to past the write buffer, bytes of every value.
    std::string r(std::size_t(i % 7 == 0 ? 0 : (i * 37) % 3000), '\0');
    for (std::size_t k = 0; k < r.size(); ++k)
        r[k] = char((i + int(k)) % 256);
    if (i == 5)
        r.assign(300 * 1024, 'x');
    return r;
}

TEST(SpoolTest, recordsComeBackByIdAndInOrder)
{
    report::Spool spool;
    std::vector<report::Spool::Id> ids;
    const int n = 600;
    for (int i = 0; i < n; ++i)
        ids.push_back(spool.append(record(i)));
    EXPECT_TRUE(spool.ok()) << spool.error();
    EXPECT_EQ(spool.size(), n);
    for (int i : {0, 1, 5, 6, 7, 299, 598, 599})
        EXPECT_EQ(spool.read(ids[std::size_t(i)]), record(i)) << i;
    int seen = 0;
    spool.forEach([&](std::string_view r) {
        EXPECT_EQ(r, record(seen)) << seen;
        ++seen;
        return true;
    });
    EXPECT_EQ(seen, n);

    // A later append still reads back after an iteration, and the
    // iteration stops when asked.
    const report::Spool::Id last = spool.append("final");
    EXPECT_EQ(spool.read(last), "final");
    EXPECT_EQ(spool.read(ids[3]), record(3));
    int stopped = 0;
    spool.forEach([&](std::string_view) { return ++stopped < 10; });
    EXPECT_EQ(stopped, 10);

    spool.clear();
    EXPECT_TRUE(spool.empty());
    spool.forEach([](std::string_view) {
        ADD_FAILURE() << "a cleared spool has no records";
        return true;
    });
}

TEST(SpoolTest, fieldsPackAndUnpack)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {""},
        {"P1", "", "Ferretería El Tornillo Ltda.", "    1,500.00"},
        {std::string("a\0b", 3), std::string(70000, 'z')},
    };
    for (const auto &fields : cases)
        EXPECT_EQ(report::Spool::unpack(report::Spool::pack(fields)), fields);
    // A cut record gives the fields it holds whole.
    std::string cut = report::Spool::pack({"uno", "dos"});
    cut.resize(cut.size() - 1);
    EXPECT_EQ(report::Spool::unpack(cut), std::vector<std::string>{"uno"});
}

} // namespace
