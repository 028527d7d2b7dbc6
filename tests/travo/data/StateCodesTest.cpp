/*
 * Checks how one-letter state codes are compared and turned into quotation status texts.
 * Comparison ignores trailing blanks and letter case, and a blank code sorts below "1".
 */
#include "travo/data/StateCodes.h"

#include <gtest/gtest.h>

namespace {

struct StatusCase {
    const char *name;
    const char *code;
    const char *text;
};

class QuotationStatusText : public testing::TestWithParam<StatusCase> {};

// Blank and "1" to "5" have their own text; the other codes tried here fall back to "Recibida". A
// trailing blank is ignored, so "5 " is still "Con Orden", but a leading one counts: " 1" does not
// match "1".
TEST_P(QuotationStatusText, showsTheTextOfItsCode)
{
    EXPECT_EQ(travo::quotationStatusText(GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Codes, QuotationStatusText,
    testing::Values(StatusCase{"blank", "", "Generada"},
                    StatusCase{"blanks", "  ", "Generada"},
                    StatusCase{"one", "1", "Impresa"},
                    StatusCase{"two", "2", "Respuesta"},
                    StatusCase{"three", "3", "Evaluada"},
                    StatusCase{"four", "4", "Adjudicada"},
                    StatusCase{"five", "5", "Con Orden"},
                    StatusCase{"fiveTrailingBlank", "5 ", "Con Orden"},
                    StatusCase{"six", "6", "Recibida"},
                    StatusCase{"zero", "0", "Recibida"},
                    StatusCase{"letter", "x", "Recibida"},
                    StatusCase{"leadingBlank", " 1", "Recibida"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StateCodes, lowerCaseLetterComparesAsItsUpperCase)
{
    EXPECT_TRUE(travo::codeEquals("a", "A "));
    EXPECT_EQ(travo::compareCodes("x", "X"), 0);
    EXPECT_EQ(travo::quotationStatusText("r"), travo::quotationStatusText("R"));
}

TEST(StateCodes, blankIsBelowOne)
{
    EXPECT_TRUE(travo::codeBelow("", "1"));
    EXPECT_TRUE(travo::codeBelow(" ", "2"));
    EXPECT_TRUE(travo::codeBelow("1", "2"));
    // "2" and "2 " are equal, so neither is below the other.
    EXPECT_FALSE(travo::codeBelow("2", "2 "));
    EXPECT_TRUE(travo::codeAbove("6", "5"));
}

} // namespace
