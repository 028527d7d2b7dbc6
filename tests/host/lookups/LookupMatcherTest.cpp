// The lookups' "Buscar" rule: codes by prefix, names by a word's start,
// without regard to case or accents.

#include "host/lookups/LookupMatcher.h"

#include <gtest/gtest.h>

namespace {

using host::LookupMatcher;

TEST(LookupMatcher, foldsCaseAndAccents)
{
    // Folding also trims the ends, as with José, but leaves digits, hyphens and the euro sign
    // alone.
    const struct { const char *in, *out; } cases[] = {
        {"ortiz", "ORTIZ"},        {"Gómez", "GOMEZ"},   {"ÑANDÚ", "NANDU"},
        {"  José  ", "JOSE"},      {"Françoise", "FRANCOISE"}, {"Müller-Ávila", "MULLER-AVILA"},
        {"", ""},                  {"80-1", "80-1"},     {"€ 5", "€ 5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LookupMatcher::fold(c.in), c.out) << c.in;
}

TEST(LookupMatcher, codesByPrefixNamesByTheStartOfAWord)
{
    // Each typed text is tried both as a code and as a name against the same value. A code must
    // begin with it, whereas in a name any word may, so ortiz finds Ana María ORTIZ only as a
    // name. Typing nothing matches nothing.
    const struct {
        const char *typed, *text;
        bool code, name;
    } cases[] = {
        {"ga", "GASTOS", true, true},
        {"GAS", "gastos de importación", true, true},
        {"tos", "GASTOS", false, false},              // inside a word: no
        {"ana", "Ana María Ortiz", true, true},
        {"ana", "Mariana López", false, false},
        {"ortiz", "Ana María ORTIZ", false, true},
        {"maria", "Ana María Ortiz", false, true},
        {"gomez", "Constructora Gómez S.A.", false, true},
        {"GÓMEZ", "Constructora Gomez", false, true},
        {"s.a", "Constructora Gómez S.A.", false, true},
        {"8002", "800200", true, true},
        {"", "cualquiera", false, false},
    };
    for (const auto &c : cases) {
        LookupMatcher m(c.typed);
        EXPECT_EQ(m.codeMatches(c.text), c.code) << c.typed << " / " << c.text;
        EXPECT_EQ(m.nameMatches(c.text), c.name) << c.typed << " / " << c.text;
    }
}

TEST(LookupMatcher, likePatternsEscapeWildcardsAndLeaveAccentedLettersOpen)
{
    // The vowels become single-character wildcards, so the pattern admits GÓMEZ and GOMEZ alike.
    // It also admits other letters in those places and is therefore looser than nameMatches.
    EXPECT_EQ(LookupMatcher("gómez").namePattern(), "%G_M_Z%");
    // A typed %, _ or backslash gets a backslash in front and so stands for itself. Codes have no
    // leading %, which keeps the match to a prefix.
    EXPECT_EQ(LookupMatcher("50%_x\\").codePattern(), "50\\%\\_X\\\\%");
    EXPECT_EQ(LookupMatcher("bravo").codePattern(), "BR_V_%");
}

} // namespace
