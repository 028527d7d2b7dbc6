#include "platform/db/Dates.h"

#include <gtest/gtest.h>

namespace {

struct DateCase {
    const char *name;
    const char *iso;
    int32_t day;
};

TEST(DbDates, knownDaysMatchTheirIsoText)
{
    const DateCase cases[] = {
        {"firstDay", "1801-01-01", 4},
        {"leapDay2000", "2000-02-29", 72746},
        {"dayAfterLeapDay", "2000-03-01", 72747},
        {"unixEpoch", "1970-01-01", 61730},
        {"lastDay", "9999-12-31", 2994626},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db::dayFromIso(c.iso), c.day);
        EXPECT_EQ(db::isoFromDay(c.day), c.iso);
    }
}

TEST(DbDates, badOrMissingDatesAreZero)
{
    for (const char *iso : {"", "2023-02-29", "2023-13-01", "2023-00-10", "2023-04-31", "1800-12-31", "20230101",
                            "2023/01/01", "abcd-ef-gh"}) {
        SCOPED_TRACE(iso);
        EXPECT_EQ(db::dayFromIso(iso), 0);
    }
    for (int32_t day : {0, 3, -5, 2994627}) {
        SCOPED_TRACE(day);
        EXPECT_EQ(db::isoFromDay(day), "");
    }
}

TEST(DbDates, timePartIsIgnored)
{
    EXPECT_EQ(db::dayFromIso("2000-02-29 13:45:00"), 72746);
    EXPECT_EQ(db::dayFromIso("2000-02-29T13:45:00"), 72746);
}

TEST(DbDates, everyDayRoundTrips)
{
    for (int32_t day = 4; day <= 2994626; day += 97) {
        const std::string iso = db::isoFromDay(day);
        ASSERT_EQ(db::dayFromIso(iso), day) << iso;
    }
}

} // namespace
