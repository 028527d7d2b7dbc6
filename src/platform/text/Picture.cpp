/*
 * Turns numbers into text and text into numbers under the control of picture strings such as
 * @n10.2 or @d6. Picture::parse() reads the string into a Picture, and format() and deformat()
 * choose a helper by its kind. Number output goes through roundDecimal(), which works on decimal
 * digits instead of binary fractions, so rounding, grouping and the zero test all see the same
 * digits. Reading comes in three degrees of strictness: lenientNumber() skips what it doesn't
 * know, leadingNumber() stops there, and parseNumber() refuses the whole text.
 */
#include "platform/text/Picture.h"

#include "platform/date/Date.h"
#include "platform/text/Text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace text {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Leaves pos on the first character that is not a digit. With no digit at pos it returns 0 and pos
// stays, so an omitted number in a picture counts as 0.
int readInt(std::string_view s, std::size_t &pos)
{
    int v = 0;
    while (pos < s.size() && isDigit(s[pos]))
        v = v * 10 + (s[pos++] - '0');
    return v;
}

// The decimal digits of |value| rounded half away from zero to `decimals`
// places, worked on the shortest text that reads back as the value, so that
// 2.675 rounds to 2.68 as it reads.
struct Decimal {
    bool negative = false;
    std::string integer;    // at least one digit
    std::string fraction;   // exactly `decimals` digits
};

Decimal roundDecimal(double value, int decimals)
{
    Decimal d;
    // Infinity and NaN have no digits to work on, so they print as zero.
    if (!std::isfinite(value))
        value = 0;
    // Fixed notation writes every place out: the largest double has 309 integer digits and the
    // smallest ones need over 320 decimals, all within 400 characters.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string_view s(buf, res.ec == std::errc() ? std::size_t(res.ptr - buf) : 0);
    if (!s.empty() && s.front() == '-') {
        d.negative = true;
        s.remove_prefix(1);
    }
    std::size_t dot = s.find('.');
    std::string intPart(s.substr(0, dot));
    std::string frac(dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1));
    if (intPart.empty())
        intPart = "0";
    // The first dropped digit alone decides, because anything from 5 up is at least half. The test
    // must come before the resize, which cuts that digit off.
    bool roundUp = int(frac.size()) > decimals && frac[decimals] >= '5';
    frac.resize(decimals, '0');
    if (roundUp) {
        // Joining both parts lets a carry cross the point. For 9.996 to 2 places, "999" turns into
        // "000", gets a leading 1 and becomes "1000", which splits into "10" and "00". The split
        // counts from the right, so the extra digit lands in the integer part.
        std::string all = intPart + frac;
        int i = int(all.size()) - 1;
        while (i >= 0 && all[i] == '9')
            all[i--] = '0';
        if (i < 0)
            all.insert(all.begin(), '1');
        else
            ++all[i];
        intPart = all.substr(0, all.size() - decimals);
        frac = all.substr(all.size() - decimals);
    }
    std::size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
    // A value such as -0.004 to 2 places has become 0.00 and must not show a minus.
    if (intPart == "0" && frac.find_first_not_of('0') == std::string::npos)
        d.negative = false;
    d.integer = intPart;
    d.fraction = frac;
    return d;
}

bool isZero(const Decimal &d)
{
    return d.integer == "0" && d.fraction.find_first_not_of('0') == std::string::npos;
}

// Expects digits only, since a sign would be counted as one. A comma goes in wherever the digits
// left are a multiple of 3, so "1234567" gives "1,234,567".
std::string group(const std::string &digits)
{
    std::string out;
    int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// The width covers everything: sign, commas, point, decimals and suffix. With @n10.2, -1234.5 has
// the body "1,234.50", which with its sign takes 9 places and gets one blank in front.
std::string formatNumber(double value, const Picture &p)
{
    Decimal d = roundDecimal(value, p.decimals);
    // Tested after rounding, so 0.004 with 2 decimals is blank too. The blanks keep the full width
    // so that columns stay aligned.
    if (p.blankWhenZero && isZero(d))
        return std::string(std::size_t(p.width), ' ');
    std::string body = p.zeroFill ? d.integer : group(d.integer);
    if (p.decimals > 0)
        body += '.' + d.fraction;
    std::string sign = d.negative ? "-" : "";
    int used = int(length(sign) + body.size() + length(p.suffix));
    int room = p.width - used;
    // A number too wide for its picture is shown whole, past the width, and loses no digits.
    if (room <= 0)
        return sign + body + p.suffix;
    // The zeros go between sign and digits: -42 with @n05 gives "-0042". Zero-filled numbers have
    // no commas.
    if (p.zeroFill)
        return sign + std::string(std::size_t(room), '0') + body + p.suffix;
    return std::string(std::size_t(room), ' ') + sign + body + p.suffix;
}

// The value is a day number, rounded to a whole day. A day that date::toYmd() cannot convert gives
// an empty text, not blanks.
std::string formatDate(double value, const Picture &p)
{
    int32_t day = static_cast<int32_t>(std::llround(value));
    auto ymd = date::toYmd(day);
    if (!ymd)
        return {};
    char sep = p.separator ? p.separator : '/';
    auto two = [](int v) {
        std::string s(2, '0');
        s[0] = char('0' + v / 10 % 10);
        s[1] = char('0' + v % 10);
        return s;
    };
    std::string dd = two(ymd->day), mm = two(ymd->month);
    std::string yy = two(ymd->year % 100), yyyy = std::to_string(ymd->year);
    // 5 March 2024 reads 03/05/24 in style 1, 03/05/2024 in style 2, 05/03/24 in style 5 and
    // 05/03/2024 in the others.
    switch (p.style) {
    case 1: return mm + sep + dd + sep + yy;
    case 2: return mm + sep + dd + sep + yyyy;
    case 5: return dd + sep + mm + sep + yy;
    default: return dd + sep + mm + sep + yyyy;
    }
}

// Fills the places of the pattern from the right, so 123 in "##-##" gives "01-23". Places left
// over become 0 for # and a blank for <, while other characters stay as they are.
std::string formatPattern(double value, const Picture &p)
{
    Decimal d = roundDecimal(value, 0);
    std::string digits = d.integer == "0" ? "" : d.integer;
    if (d.negative)
        digits.insert(digits.begin(), '-');
    std::string out = p.pattern;
    std::size_t first = std::string::npos;
    for (int i = int(out.size()) - 1; i >= 0; --i) {
        char c = out[i];
        if (c != '#' && c != '<')
            continue;
        first = std::size_t(i);
        if (!digits.empty()) {
            out[i] = digits.back();
            digits.pop_back();
        } else {
            out[i] = c == '#' ? '0' : ' ';
        }
    }
    // Digits that found no place go in front of the leftmost one: 12345 in "##-##" gives "123-45".
    // Inserting after the loop keeps its indexes valid. A pattern with no places comes out
    // unchanged.
    if (!digits.empty() && first != std::string::npos)
        out.insert(first, digits);
    return out;
}

// The number in a text, skipping everything but digits, one '.' and a '-'.
double lenientNumber(std::string_view s)
{
    // "$ -1,234.50" collects "1234.50" and a minus. A minus counts only before the first digit or
    // point, and a second point is dropped, so "1.2.3" reads as 1.23.
    std::string clean;
    bool negative = false, dot = false;
    for (char c : s) {
        if (isDigit(c))
            clean += c;
        else if (c == '.' && !dot) {
            dot = true;
            clean += c;
        } else if (c == '-' && clean.empty())
            negative = true;
    }
    // Covers an empty text and a lone point, which hold no number to convert.
    if (clean.find_first_of("0123456789") == std::string::npos)
        return 0;
    double v = 0;
    std::from_chars(clean.data(), clean.data() + clean.size(), v);
    return negative ? -v : v;
}

// Takes the first three runs of digits, whatever stands between them, so the separator need not
// match the picture's. Fewer than three runs give 0, as with "05032024", which is a single run.
double deformatDate(std::string_view s, const Picture &p)
{
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int n = 0;
    std::size_t pos = 0;
    while (pos < s.size() && n < 3) {
        if (!isDigit(s[pos])) {
            ++pos;
            continue;
        }
        std::size_t start = pos;
        parts[n] = readInt(s, pos);
        digits[n++] = int(pos - start);
    }
    if (n < 3)
        return 0;
    int day = parts[0], month = parts[1];
    if (p.style == 1 || p.style == 2)
        std::swap(day, month);
    int year = parts[2];
    // Goes by the digits typed, not the value: "49" means 2049 and "50" means 1950, but "0049"
    // stays year 49.
    if (digits[2] <= 2)
        year += year < 50 ? 2000 : 1900;
    return date::fromYmd(year, month, day);
}

} // namespace

Picture Picture::parse(std::string_view s)
{
    Picture p;
    // Without the @ and a kind letter the default Picture is returned.
    if (s.size() < 2 || s[0] != '@')
        return p;
    // Setting this bit turns an ASCII capital into its small letter, so @N and @n are the same.
    char kind = char(s[1] | 0x20);
    std::size_t pos = 2;
    switch (kind) {
    case 's':
        p.kind = Kind::String;
        p.width = readInt(s, pos);
        break;
    case 'n':
        p.kind = Kind::Number;
        if (pos < s.size() && s[pos] == '-') {
            p.leadingMinus = true;
            ++pos;
        }
        // A leading 0 asks for zero fill only when another digit follows: @n05 is width 5 with
        // zeros, while @n0 is plain width 0.
        if (pos + 1 < s.size() && s[pos] == '0' && isDigit(s[pos + 1])) {
            p.zeroFill = true;
            ++pos;
        }
        p.width = readInt(s, pos);
        if (pos < s.size() && s[pos] == '.') {
            ++pos;
            p.decimals = readInt(s, pos);
        }
        while (pos < s.size()) {
            char c = s[pos++];
            if (c == '~') {
                // The text between tildes is taken whole, so a b inside it is not read as the
                // blank-when-zero flag. Without a closing tilde the suffix runs to the end, and
                // pos then passes the end and stops the loop.
                std::size_t end = s.find('~', pos);
                if (end == std::string_view::npos)
                    end = s.size();
                p.suffix = std::string(s.substr(pos, end - pos));
                pos = end + 1;
            } else if (c == 'b' || c == 'B') {
                p.blankWhenZero = true;
            }
        }
        break;
    case 'd':
    case 't':
        p.kind = kind == 'd' ? Kind::Date : Kind::Time;
        p.style = readInt(s, pos);
        if (pos < s.size() && (s[pos] == '.' || s[pos] == '/' || s[pos] == '-' || s[pos] == ',' || s[pos] == ':'))
            p.separator = s[pos];
        break;
    case 'p': {
        p.kind = Kind::Pattern;
        std::string_view body = s.substr(2);
        // A closing p is a delimiter and not part of the pattern: @p##-##p leaves "##-##".
        if (!body.empty() && (body.back() == 'p' || body.back() == 'P'))
            body.remove_suffix(1);
        p.pattern = std::string(body);
        break;
    }
    default:
        break;
    }
    return p;
}

// Ten places hide binary noise: 0.1 + 0.2 is stored as 0.30000000000000004 and comes out as "0.3".
// Trailing zeros go, and a whole number shows no point.
std::string numberText(double value)
{
    Decimal d = roundDecimal(value, 10);
    std::string frac = d.fraction;
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    std::string out = d.negative ? "-" : "";
    out += d.integer;
    if (!frac.empty())
        out += '.' + frac;
    return out;
}

std::string format(double value, const Picture &p)
{
    switch (p.kind) {
    case Picture::Kind::Number: return formatNumber(value, p);
    case Picture::Kind::Date: return formatDate(value, p);
    case Picture::Kind::Time: {
        int32_t t = static_cast<int32_t>(std::llround(value));
        return date::formatTime(t, p.separator ? p.separator : ':', p.style != 1);
    }
    case Picture::Kind::Pattern: return formatPattern(value, p);
    case Picture::Kind::String: return fit(numberText(value), std::size_t(p.width));
    case Picture::Kind::None: break;
    }
    return numberText(value);
}

// Text under a string picture or none is never parsed. Under the other kinds it is first read as a
// number, so a date picture expects a day number in the text, not a written date.
std::string format(std::string_view value, const Picture &p)
{
    switch (p.kind) {
    case Picture::Kind::String: return fit(value, std::size_t(p.width));
    case Picture::Kind::None: return std::string(value);
    default: return format(lenientNumber(value), p);
    }
}

std::string format(double value, std::string_view picture) { return format(value, Picture::parse(picture)); }

std::string format(std::string_view value, std::string_view picture) { return format(value, Picture::parse(picture)); }

double deformat(std::string_view s, std::string_view picture)
{
    Picture p = Picture::parse(picture);
    switch (p.kind) {
    case Picture::Kind::Date: return deformatDate(s, p);
    case Picture::Kind::Time: {
        std::string t(s);
        // Brings the picture's separator to a colon before parsing; colons and points are passed
        // on as they are.
        if (p.separator && p.separator != ':' && p.separator != '.')
            for (char &c : t)
                if (c == p.separator)
                    c = ':';
        return date::parseTime(t).value_or(date::kNoTime);
    }
    case Picture::Kind::Number:
        // The suffix goes first because its digits would otherwise join the number: with the
        // suffix "m2", "12 m2" must read 12, not 122.
        if (!p.suffix.empty()) {
            std::string t(s);
            std::size_t at = t.rfind(p.suffix);
            if (at != std::string::npos)
                t.erase(at, p.suffix.size());
            return lenientNumber(t);
        }
        return lenientNumber(s);
    default: return lenientNumber(s);
    }
}

// Reads the number the text starts with and ignores the rest, so "12 kg" gives 12. Exponents count
// here: "1e3" is 1000.
double leadingNumber(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    bool negative = false;
    // from_chars does not accept a plus sign, so the sign is taken off by hand.
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    double v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // from_chars also reads words such as "inf" and "nan", which count as no number here.
    if (res.ec != std::errc() || !std::isfinite(v))
        return 0;
    return negative ? -v : v;
}

std::optional<double> parseNumber(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    // The percent sign is dropped without scaling, so "15%" gives 15.
    if (!s.empty() && s.back() == '%')
        s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::string clean;
    std::size_t pos = 0, groupLen = 0;
    bool grouped = false;
    while (pos < s.size() && (isDigit(s[pos]) || s[pos] == ',')) {
        if (s[pos] == ',') {
            // Thousands separators: the first group has 1-3 digits, the others 3.
            if (clean.empty() || (grouped && groupLen != 3) || (!grouped && groupLen > 3))
                return std::nullopt;
            grouped = true;
            groupLen = 0;
        } else {
            clean += s[pos];
            ++groupLen;
        }
        ++pos;
    }
    // The loop checks a group only when the next comma comes, so the last one is checked here:
    // "1,23" is refused.
    if (grouped && groupLen != 3)
        return std::nullopt;
    bool intDigits = !clean.empty();
    if (pos < s.size() && s[pos] == '.') {
        clean += '.';
        ++pos;
        std::size_t fracStart = pos;
        while (pos < s.size() && isDigit(s[pos]))
            clean += s[pos++];
        // Digits on one side of the point are enough: "5." and ".5" pass, a lone "." does not.
        if (!intDigits && pos == fracStart)
            return std::nullopt;
    } else if (!intDigits) {
        return std::nullopt;
    }
    // Anything left over, such as a unit or an exponent, refuses the whole text.
    if (pos != s.size())
        return std::nullopt;
    double v = 0;
    auto res = std::from_chars(clean.data(), clean.data() + clean.size(), v);
    if (res.ec != std::errc())
        return std::nullopt;
    return negative ? -v : v;
}

} // namespace text
