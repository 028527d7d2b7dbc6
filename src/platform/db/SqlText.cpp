/*
 * Rewrites '?' placeholders for PostgreSQL, prints doubles and packs an SQLSTATE into an int, with
 * no state kept between calls.
 */
#include "platform/db/SqlText.h"

#include <charconv>

namespace db {

std::string numberPlaceholders(std::string_view sql, int *count)
{
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // A doubled quote inside the literal closes and reopens it, which
            // comes to the same.
            const size_t end = sql.find(c, i + 1);
            const size_t stop = end == std::string_view::npos ? sql.size() : end + 1;
            out.append(sql.substr(i, stop - i));
            // The loop's own ++i then lands on the first character after the copied stretch. An
            // unclosed literal or comment has stop at the end of the text, which ends the loop.
            i = stop - 1;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const size_t end = sql.find('\n', i);
            const size_t stop = end == std::string_view::npos ? sql.size() : end;
            out.append(sql.substr(i, stop - i));
            i = stop - 1;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const size_t end = sql.find("*/", i + 2);
            const size_t stop = end == std::string_view::npos ? sql.size() : end + 2;
            out.append(sql.substr(i, stop - i));
            i = stop - 1;
        } else if (c == '?') {
            out += '$';
            out += std::to_string(++n);
        } else {
            out += c;
        }
    }
    if (count)
        *count = n;
    return out;
}

std::string formatReal(double v)
{
    char buf[64];
    // The shortest form of a double fits well within 64 characters, so the result's error code is
    // not looked at.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

int foldSqlState(std::string_view state)
{
    int code = 0;
    // Five digits at most keep the code within 36^5 - 1 = 60466175, which fits an int. Lower case
    // counts as upper case, and a character outside letters and digits counts as 35, like Z.
    for (char c : state.substr(0, 5)) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'Z')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'z')
            d = c - 'a' + 10;
        else
            d = 35;
        code = code * 36 + d;
    }
    return code;
}

} // namespace db
