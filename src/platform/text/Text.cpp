/*
 * Cuts, pads, compares and re-cases UTF-8 text, returning new strings and keeping no state between
 * calls. Positions given in characters go through utf8Prefix to become byte offsets before a view
 * is cut. sameCode compares through upper and clipView, while sameName goes byte by byte, so a
 * trailing blank makes two names differ.
 */
#include "platform/text/Text.h"

#include "platform/text/CString.h"

#include <cctype>

namespace text {

namespace {

// Latin-1 letters are the two-byte sequences C3 80..C3 BE; upper and lower
// case differ by 0x20 in the second byte (C3 97 and C3 B7 are the signs × ÷,
// C3 9F is ß which has no single upper-case letter).
template <bool Upper>
std::string changeCase(std::string_view s)
{
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c < 0x80) {
            if (Upper && c >= 'a' && c <= 'z')
                out[i] = char(c - 0x20);
            else if (!Upper && c >= 'A' && c <= 'Z')
                out[i] = char(c + 0x20);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            unsigned char d = static_cast<unsigned char>(out[i + 1]);
            if (Upper && d >= 0xA0 && d <= 0xBE && d != 0xB7)
                out[i + 1] = char(d - 0x20);
            else if (!Upper && d >= 0x80 && d <= 0x9E && d != 0x97)
                out[i + 1] = char(d + 0x20);
            // Steps over the second byte, which belongs to the letter just handled. The length
            // stays the same: ñ, C3 B1, becomes C3 91.
            ++i;
        }
    }
    return out;
}

} // namespace

std::string clip(std::string_view s) { return std::string(clipView(s)); }

std::string upper(std::string_view s) { return changeCase<true>(s); }

std::string lower(std::string_view s) { return changeCase<false>(s); }

bool sameCode(std::string_view a, std::string_view b) { return upper(clipView(a)) == upper(clipView(b)); }

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::size_t length(std::string_view s)
{
    std::size_t n = 0;
    // Bytes of the form 10xxxxxx continue a character, so counting the others counts characters:
    // "año" has 4 bytes and length 3.
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string left(std::string_view s, std::size_t n) { return std::string(s.substr(0, utf8Prefix(s, n))); }

std::string right(std::string_view s, std::size_t n)
{
    std::size_t len = length(s);
    if (n >= len)
        return std::string(s);
    // For 5 characters and n = 2 the first 3 are skipped.
    return std::string(s.substr(utf8Prefix(s, len - n)));
}

std::string sub(std::string_view s, std::size_t start, std::size_t n)
{
    // Without this, start 0 would make the unsigned start - 1 wrap to a huge number.
    if (start < 1)
        start = 1;
    std::size_t from = utf8Prefix(s, start - 1);
    std::string_view rest = s.substr(from);
    return std::string(rest.substr(0, utf8Prefix(rest, n)));
}

std::string fit(std::string_view s, std::size_t n)
{
    std::string out = left(s, n);
    std::size_t len = length(out);
    if (len < n)
        out.append(n - len, ' ');
    return out;
}

} // namespace text
