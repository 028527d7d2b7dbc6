/*
 * Compares typed text with codes and names after folding both sides to the same plain form. The
 * constructor folds the typed text once; codeMatches() and nameMatches() fold each candidate
 * against it. likePattern() gives a looser pattern, so those two tests still decide.
 */
#include "host/lookups/LookupMatcher.h"

#include <cctype>

namespace host {

namespace {

// The base letter of a Latin-1 letter with an accent (U+00C0..U+00FF), 0 when none.
char baseLetter(unsigned code)
{
    // Lower-case letters map to capitals too: ñ, U+00F1, is index 0x31 and gives N. A blank marks
    // a code without a base letter.
    static const char *const upper = "AAAAAAACEEEEIIII"   // C0-CF
                                     "DNOOOOO OUUUUY  "   // D0-DF
                                     "AAAAAAACEEEEIIII"   // E0-EF
                                     "DNOOOOO OUUUUY Y";  // F0-FF
    if (code < 0xC0 || code > 0xFF)
        return 0;
    char c = upper[code - 0xC0];
    return c == ' ' ? 0 : c;
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

} // namespace

std::string LookupMatcher::fold(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += char(std::toupper(c));
            continue;
        }
        // Two-byte UTF-8 sequences of U+0080..U+07FF.
        if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
            // á is C3 A1: (3 << 6) | 0x21 = 0xE1, which gives A. Sequences without a base letter
            // are copied byte by byte.
            unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            if (char b = baseLetter(code)) {
                out += b;
                ++i;
                continue;
            }
        }
        out += char(c);
    }
    std::size_t b = out.find_first_not_of(' ');
    std::size_t e = out.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : out.substr(b, e - b + 1);
}

std::string LookupMatcher::likePattern(std::string_view folded)
{
    std::string out;
    for (char c : folded) {
        switch (c) {
        case '%':
        case '_':
        case '\\':
            out += '\\';
            out += c;
            break;
        // PENA becomes P___, which admits PEÑA but also PISO.
        case 'A': case 'C': case 'E': case 'I': case 'N': case 'O': case 'U': case 'Y':
            out += '_';
            break;
        default:
            out += c;
        }
    }
    return out;
}

LookupMatcher::LookupMatcher(std::string_view typed) : folded_(fold(typed)) {}

bool LookupMatcher::codeMatches(std::string_view code) const
{
    // A code shorter than the typed text compares unequal, and empty text matches no code.
    return !folded_.empty() && fold(code).compare(0, folded_.size(), folded_) == 0;
}

bool LookupMatcher::nameMatches(std::string_view name) const
{
    if (folded_.empty())
        return false;
    const std::string f = fold(name);
    // Later occurrences are tried too: in MARIANA ANA, ANA fails at 4, after an I, and matches at
    // 8, after a blank.
    for (std::size_t at = f.find(folded_); at != std::string::npos; at = f.find(folded_, at + 1))
        if (at == 0 || !isWordChar(f[at - 1]))
            return true;
    return false;
}

} // namespace host
