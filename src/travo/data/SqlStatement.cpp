/*
 * Appends text to the statement up to a limit counted in characters, not bytes.
 */
#include "travo/data/SqlStatement.h"

namespace travo {

namespace {
std::size_t countChars(std::string_view s)
{
    std::size_t n = 0;
    // UTF-8 continuation bytes are skipped: "ñ" has two bytes but counts once.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}
} // namespace

void SqlStatement::assign(std::string_view s)
{
    clear();
    append(s);
}

void SqlStatement::append(std::string_view s)
{
    // Cannot wrap, as chars_ never exceeds capacity.
    const std::size_t room = capacity - chars_;
    const std::size_t bytes = text::utf8Prefix(s, room);
    if (bytes < s.size())
        cut_ = true;
    const std::string_view kept = s.substr(0, bytes);
    text_.append(kept);
    chars_ += countChars(kept);
}

} // namespace travo
