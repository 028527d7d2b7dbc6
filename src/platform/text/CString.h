#pragma once
// Fixed-width text fields of the record buffers.
//
// CString<N> holds at most N-1 characters (the last byte of the original
// field is its terminator); FString<N> is a blank-padded field of N
// characters. Both cut on assignment and compare without trailing blanks.
// Widths count characters (UTF-8 code points), so a cut never splits one.

#include <compare>
#include <string>
#include <string_view>

namespace text {

// Number of bytes of the first `chars` code points of s (all of s if shorter).
std::size_t utf8Prefix(std::string_view s, std::size_t chars);
// Text without its trailing blanks.
std::string_view clipView(std::string_view s);

// The width-free part of every text field; record metadata reaches fields
// through it.
class TextValue {
public:
    const std::string &str() const { return value_; }
    std::string clipped() const { return std::string(clipView(value_)); }
    const char *c_str() const { return value_.c_str(); }
    bool empty() const { return clipView(value_).empty(); }
    void clear() { value_.clear(); }
    // No more bytes than characters allowed: nothing to cut.
    void assignCut(std::string_view s, std::size_t width)
    {
        value_.assign(s.size() <= width ? s : s.substr(0, utf8Prefix(s, width)));
    }

protected:
    std::string value_;
};

template <std::size_t Width>
class BasicField : public TextValue {
public:
    static constexpr std::size_t width = Width;

    BasicField() = default;
    BasicField(std::string_view s) { assign(s); }
    BasicField(const char *s) { assign(s ? std::string_view(s) : std::string_view()); }
    BasicField(const std::string &s) { assign(s); }

    BasicField &operator=(std::string_view s) { assign(s); return *this; }
    BasicField &operator=(const char *s) { assign(s ? std::string_view(s) : std::string_view()); return *this; }
    BasicField &operator=(const std::string &s) { assign(s); return *this; }

    void assign(std::string_view s) { assignCut(s, Width); }
    operator std::string_view() const { return value_; }

    friend bool operator==(const BasicField &a, const BasicField &b) { return clipView(a.value_) == clipView(b.value_); }
    friend bool operator==(const BasicField &a, std::string_view b) { return clipView(a.value_) == clipView(b); }
    friend bool operator==(const BasicField &a, const char *b) { return a == std::string_view(b); }
    friend std::strong_ordering operator<=>(const BasicField &a, const BasicField &b) { return clipView(a.value_) <=> clipView(b.value_); }
    friend std::strong_ordering operator<=>(const BasicField &a, std::string_view b) { return clipView(a.value_) <=> clipView(b); }
};

// CSTRING(n): at most n-1 characters.
template <std::size_t N>
using CString = BasicField<N - 1>;
// STRING(n): at most n characters.
template <std::size_t N>
using FString = BasicField<N>;

} // namespace text
