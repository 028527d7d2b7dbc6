#pragma once
// Dates as day numbers and times of day as time values.
//
// A day number counts days from 28 December 1800 (1 January 1801 is day 4);
// 0 means "no date". Valid dates run from 1 January 1801 to 31 December 9999.
// A time value is hundredths of a second since midnight plus one; 0 means
// "no time".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace date {

struct Ymd {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const Ymd &) const = default;
};

constexpr int32_t kNoDate = 0;
constexpr int32_t kFirstDay = 4;          // 1 January 1801
constexpr int32_t kLastDay = 2994626;     // 31 December 9999

bool isLeapYear(int year);
int daysInMonth(int year, int month);

// 0 for an impossible date or one outside the valid range.
int32_t fromYmd(int year, int month, int day);
// nullopt for 0 or a number outside the valid range.
std::optional<Ymd> toYmd(int32_t day);
bool isValid(int32_t day);

// 0 = Sunday ... 6 = Saturday.
int weekday(int32_t day);

// Local date of the machine.
int32_t today();

// "dd.mm.yyyy" (day and month of one or two digits; '/' or '-' also accepted
// as separator, the same one twice; blanks around are ignored). nullopt for
// an empty text, a malformed text or an impossible date.
std::optional<int32_t> parseDmy(std::string_view text);
// "dd.mm.yyyy"; empty for 0 or an invalid number.
std::string formatDmy(int32_t day, char separator = '.');

// "YYYY-MM-DD" as the databases keep dates; a time part after a blank or 'T'
// is ignored by fromIso. Empty text / nullopt for no date.
std::string toIso(int32_t day);
std::optional<int32_t> fromIso(std::string_view text);

// Time values.
constexpr int32_t kNoTime = 0;
constexpr int32_t kDayHundredths = 24 * 60 * 60 * 100;

// 0 for an impossible time.
int32_t timeFromHms(int hours, int minutes, int seconds, int hundredths = 0);
// Local time of the machine.
int32_t clockNow();
// "hh:mm:ss" (or "hh:mm" without seconds); empty for 0 or an invalid value.
std::string formatTime(int32_t time, char separator = ':', bool seconds = true);
// "hh:mm", "hh:mm:ss" or "hh:mm:ss.cc" with ':' or '.' between the parts.
std::optional<int32_t> parseTime(std::string_view text);

} // namespace date
