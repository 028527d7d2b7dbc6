#pragma once
// The statement buffer, CSTRING(10040): at most 10,039 characters; text
// appended beyond that is cut, so an over-long statement is sent cut.

#include "platform/text/CString.h"

#include <string>
#include <string_view>

namespace travo {

class SqlStatement {
public:
    static constexpr std::size_t capacity = 10039;   // characters

    SqlStatement() = default;
    SqlStatement(std::string_view s) { assign(s); }
    SqlStatement(const char *s) { assign(s); }

    SqlStatement(const std::string &s) { assign(s); }

    SqlStatement &operator=(std::string_view s) { assign(s); return *this; }
    SqlStatement &operator=(const char *s) { assign(s); return *this; }
    SqlStatement &operator=(const std::string &s) { assign(s); return *this; }
    SqlStatement &operator+=(std::string_view s) { append(s); return *this; }
    SqlStatement &operator<<(std::string_view s) { append(s); return *this; }

    void assign(std::string_view s);
    void append(std::string_view s);
    void clear() { text_.clear(); chars_ = 0; cut_ = false; }

    const std::string &str() const { return text_; }
    operator std::string_view() const { return text_; }
    // Without trailing blanks: the form in which it is sent and reported.
    std::string clipped() const { return std::string(text::clipView(text_)); }
    bool empty() const { return text::clipView(text_).empty(); }
    std::size_t length() const { return chars_; }   // characters, not bytes
    bool cut() const { return cut_; }                // something did not fit

private:
    std::string text_;
    std::size_t chars_ = 0;
    bool cut_ = false;
};

} // namespace travo
