/*
 * Measures text for the fixed-width fields, answering with byte counts and views so that nothing
 * is copied.
 */
#include "platform/text/CString.h"

namespace text {

std::size_t utf8Prefix(std::string_view s, std::size_t chars)
{
    std::size_t i = 0;
    while (i < s.size() && chars > 0) {
        ++i;
        // Bytes of the form 10xxxxxx continue a character, so 2 characters of "ñandú" are 3 bytes.
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
        --chars;
    }
    return i;
}

std::string_view clipView(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return s.substr(0, n);
}

} // namespace text
