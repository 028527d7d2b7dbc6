#include "platform/date/Date.h"

#include <gtest/gtest.h>

namespace {

TEST(Date, dayNumbersCountFrom28December1800)
{
    EXPECT_EQ(date::fromYmd(1801, 1, 1), 4);
    EXPECT_EQ(date::fromYmd(1970, 1, 1), 61730);
    EXPECT_EQ(date::fromYmd(2000, 2, 29), 72746);
    EXPECT_EQ(date::fromYmd(2026, 12, 18), 82535);
    EXPECT_EQ(date::fromYmd(9999, 12, 31), date::kLastDay);
    EXPECT_EQ(date::toYmd(82535), (date::Ymd{2026, 12, 18}));
    EXPECT_EQ(date::toYmd(0), std::nullopt);
    EXPECT_EQ(date::toYmd(date::kLastDay + 1), std::nullopt);
    EXPECT_EQ(date::weekday(date::fromYmd(2026, 12, 18)), 5);   // a Friday
}

TEST(Date, roundTripsEveryDayOfSomeYears)
{
    for (int32_t d = date::fromYmd(1899, 12, 1); d < date::fromYmd(1901, 3, 1); ++d) {
        auto ymd = date::toYmd(d);
        ASSERT_TRUE(ymd);
        ASSERT_EQ(date::fromYmd(ymd->year, ymd->month, ymd->day), d);
    }
    EXPECT_EQ(date::fromYmd(2000, 3, 1) - date::fromYmd(2000, 2, 28), 2);
    EXPECT_EQ(date::fromYmd(1900, 3, 1) - date::fromYmd(1900, 2, 28), 1);
}

TEST(Date, impossibleDatesGiveNoDate)
{
    EXPECT_EQ(date::fromYmd(2026, 2, 29), 0);
    EXPECT_EQ(date::fromYmd(2026, 13, 1), 0);
    EXPECT_EQ(date::fromYmd(2026, 4, 31), 0);
    EXPECT_EQ(date::fromYmd(2026, 1, 0), 0);
    EXPECT_EQ(date::fromYmd(1800, 12, 31), 0);
}

TEST(Date, dmyTextIsStrict)
{
    int32_t d = date::fromYmd(2026, 12, 18);
    EXPECT_EQ(date::parseDmy("18.12.2026"), d);
    EXPECT_EQ(date::parseDmy(" 18.12.2026 "), d);
    EXPECT_EQ(date::parseDmy("5.1.2026"), date::fromYmd(2026, 1, 5));
    EXPECT_EQ(date::parseDmy("18/12/2026"), d);
    for (const char *bad : {"", "18.12.26", "18.12-2026", "32.01.2026", "29.02.2025", "18.12.2026x",
                            "2026-12-18", "a.b.c", "18..2026", "018.12.2026"})
        EXPECT_EQ(date::parseDmy(bad), std::nullopt) << bad;
    EXPECT_EQ(date::formatDmy(d), "18.12.2026");
    EXPECT_EQ(date::formatDmy(date::fromYmd(1801, 1, 4)), "04.01.1801");
    EXPECT_EQ(date::formatDmy(0), "");
}

TEST(Date, isoText)
{
    int32_t d = date::fromYmd(2026, 3, 7);
    EXPECT_EQ(date::toIso(d), "2026-03-07");
    EXPECT_EQ(date::toIso(0), "");
    EXPECT_EQ(date::fromIso("2026-03-07"), d);
    EXPECT_EQ(date::fromIso("2026-03-07 00:00:00"), d);
    EXPECT_EQ(date::fromIso("2026-3-7"), std::nullopt);
    EXPECT_EQ(date::fromIso("2026-02-30"), std::nullopt);
    EXPECT_EQ(date::fromIso(""), std::nullopt);
}

TEST(Date, timeValuesAreHundredthsPlusOne)
{
    EXPECT_EQ(date::timeFromHms(0, 0, 0), 1);
    EXPECT_EQ(date::timeFromHms(23, 59, 59, 99), date::kDayHundredths);
    EXPECT_EQ(date::timeFromHms(24, 0, 0), 0);
    int32_t t = date::timeFromHms(9, 5, 7, 50);
    EXPECT_EQ(date::formatTime(t), "09:05:07");
    EXPECT_EQ(date::formatTime(t, '.', false), "09.05");
    EXPECT_EQ(date::formatTime(0), "");
    EXPECT_EQ(date::parseTime("09:05:07.50"), t);
    EXPECT_EQ(date::parseTime("9.05"), date::timeFromHms(9, 5, 0));
    EXPECT_EQ(date::parseTime("25:00"), std::nullopt);
    EXPECT_EQ(date::parseTime("09:05.07"), std::nullopt);
    int32_t now = date::clockNow();
    EXPECT_GE(now, 1);
    EXPECT_LE(now, date::kDayHundredths);
    EXPECT_TRUE(date::isValid(date::today()));
}

} // namespace
