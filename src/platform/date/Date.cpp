/*
 * Converts calendar dates and clock times to integers and back, and reads and writes both as text.
 * Date conversion rests on two inverse functions, daysFromCivil and civilFromDays, which count
 * from 1970; kEpoch shifts that count to the day numbers callers see. fromYmd is the checked way
 * in, shared by the date parsers and today, and toYmd the checked way out for the formatters.
 * timeFromHms plays the same part for times. Input that fails a check comes back as 0, an empty
 * text or nullopt.
 */
#include "platform/date/Date.h"

#include <chrono>
#include <ctime>

namespace date {

namespace {

// Days since 1 January 1970 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so the leap day falls at the end: 1 January 1970 belongs to
    // year 1969, month 10 (March is 0).
    y -= m <= 2;
    // An era is 400 years, always 146097 days. Division truncates toward zero, so negative years
    // are shifted first to round down.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * month + 2) / 5 is the number of days before a month counted from March: 0, 31, 61, 92
    // and so on.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1 January 1970: era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

Ymd civilFromDays(int64_t z)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing by 365. Day 1460 is the 29 February that ends year
    // 3: 1459 / 365 gives 3, where 1460 / 365 would give 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// This is -61730, so 1 January 1970 has day number 61730.
const int64_t kEpoch = daysFromCivil(1800, 12, 28);

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads minDigits..maxDigits digits at s[pos]; -1 when there are none or too many.
int readNumber(std::string_view s, std::size_t &pos, int minDigits, int maxDigits)
{
    // On success pos is left just past the digits, where callers look for the separator. Fewer
    // than minDigits also gives -1.
    int value = 0, n = 0;
    while (pos < s.size() && isDigit(s[pos])) {
        if (++n > maxDigits)
            return -1;
        value = value * 10 + (s[pos++] - '0');
    }
    return n < minDigits ? -1 : value;
}

void append2(std::string &out, int v)
{
    out += char('0' + v / 10 % 10);
    out += char('0' + v % 10);
}

std::tm localNow()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // Fills the caller's own tm, where localtime would use a buffer shared between threads.
    localtime_r(&t, &tm);
    return tm;
}

} // namespace

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An impossible month has 0 days, which makes fromYmd refuse any day in it.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

int32_t fromYmd(int year, int month, int day)
{
    // Years start at 1801, so day numbers 1 to 3, the last days of 1800, are never given out.
    if (year < 1801 || year > 9999 || day < 1 || day > daysInMonth(year, month))
        return kNoDate;
    return static_cast<int32_t>(daysFromCivil(year, unsigned(month), unsigned(day)) - kEpoch);
}

bool isValid(int32_t day) { return day >= kFirstDay && day <= kLastDay; }

std::optional<Ymd> toYmd(int32_t day)
{
    if (!isValid(day))
        return std::nullopt;
    return civilFromDays(kEpoch + day);
}

// Day 0 was a Sunday, so the remainder is the weekday: day 4, 1 January 1801, gives 4, Thursday.
// Adding 7 keeps negative numbers within 0 to 6.
int weekday(int32_t day) { return ((day % 7) + 7) % 7; }

int32_t today()
{
    std::tm tm = localNow();
    return fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::optional<int32_t> parseDmy(std::string_view text)
{
    std::string_view s = trim(text);
    std::size_t pos = 0;
    int d = readNumber(s, pos, 1, 2);
    if (d < 0 || pos >= s.size())
        return std::nullopt;
    char sep = s[pos];
    if (sep != '.' && sep != '/' && sep != '-')
        return std::nullopt;
    ++pos;
    int m = readNumber(s, pos, 1, 2);
    if (m < 0 || pos >= s.size() || s[pos] != sep)
        return std::nullopt;
    ++pos;
    int y = readNumber(s, pos, 4, 4);
    if (y < 0 || pos != s.size())
        return std::nullopt;
    // Only the shape has been checked so far; 31.02.2020 gets this far and is refused here.
    int32_t day = fromYmd(y, m, d);
    if (day == kNoDate)
        return std::nullopt;
    return day;
}

std::string formatDmy(int32_t day, char separator)
{
    auto ymd = toYmd(day);
    if (!ymd)
        return {};
    std::string out;
    append2(out, ymd->day);
    out += separator;
    append2(out, ymd->month);
    out += separator;
    out += std::to_string(ymd->year);
    return out;
}

// Valid years have four digits, so these texts sort in date order.
std::string toIso(int32_t day)
{
    auto ymd = toYmd(day);
    if (!ymd)
        return {};
    std::string out = std::to_string(ymd->year);
    out += '-';
    append2(out, ymd->month);
    out += '-';
    append2(out, ymd->day);
    return out;
}

std::optional<int32_t> fromIso(std::string_view text)
{
    std::string_view s = trim(text);
    // Cut before parsing, because the check at the end accepts nothing after the day.
    if (s.size() > 10 && (s[10] == ' ' || s[10] == 'T'))
        s = s.substr(0, 10);
    std::size_t pos = 0;
    int y = readNumber(s, pos, 4, 4);
    if (y < 0 || pos >= s.size() || s[pos++] != '-')
        return std::nullopt;
    int m = readNumber(s, pos, 2, 2);
    if (m < 0 || pos >= s.size() || s[pos++] != '-')
        return std::nullopt;
    int d = readNumber(s, pos, 2, 2);
    if (d < 0 || pos != s.size())
        return std::nullopt;
    int32_t day = fromYmd(y, m, d);
    if (day == kNoDate)
        return std::nullopt;
    return day;
}

int32_t timeFromHms(int hours, int minutes, int seconds, int hundredths)
{
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59
        || hundredths < 0 || hundredths > 99)
        return kNoTime;
    // 12:30 gives 45000 * 100 + 1 = 4500001. The added one keeps midnight, 1, apart from no time,
    // 0.
    return ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths + 1;
}

int32_t clockNow()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    auto cs = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
    // A leap second can show as 60, which timeFromHms would refuse.
    return timeFromHms(tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec, int(cs));
}

std::string formatTime(int32_t time, char separator, bool seconds)
{
    if (time <= 0 || time > kDayHundredths)
        return {};
    // Takes the added one off again: 4500001 becomes 4500000, which is 12 hours and 750 % 60 = 30
    // minutes. Hundredths are not shown.
    int32_t cs = time - 1;
    int s = cs / 100 % 60, m = cs / 6000 % 60, h = cs / 360000;
    std::string out;
    append2(out, h);
    out += separator;
    append2(out, m);
    if (seconds) {
        out += separator;
        append2(out, s);
    }
    return out;
}

std::optional<int32_t> parseTime(std::string_view text)
{
    std::string_view s = trim(text);
    std::size_t pos = 0;
    int h = readNumber(s, pos, 1, 2);
    if (h < 0 || pos >= s.size() || (s[pos] != ':' && s[pos] != '.'))
        return std::nullopt;
    char sep = s[pos++];
    int m = readNumber(s, pos, 2, 2);
    if (m < 0)
        return std::nullopt;
    int sec = 0, cs = 0;
    if (pos < s.size()) {
        // Seconds need the separator used before the minutes, while hundredths follow a point:
        // 12:30:15.25.
        if (s[pos++] != sep)
            return std::nullopt;
        sec = readNumber(s, pos, 2, 2);
        if (sec < 0)
            return std::nullopt;
        if (pos < s.size()) {
            if (s[pos++] != '.')
                return std::nullopt;
            cs = readNumber(s, pos, 1, 2);
            if (cs < 0 || pos != s.size())
                return std::nullopt;
        }
    }
    int32_t t = timeFromHms(h, m, sec, cs);
    if (t == kNoTime)
        return std::nullopt;
    return t;
}

} // namespace date
