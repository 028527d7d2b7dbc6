/*
 * Pins down how the text helpers treat blanks, letter case and accented characters. The literals
 * hold multi-byte characters, so a helper that worked byte by byte would miss on case or position.
 */
#include "platform/text/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, clipDropsOnlyTrailingBlanks)
{
    EXPECT_EQ(text::clip("  ab  "), "  ab");
    EXPECT_EQ(text::clip("   "), "");
    EXPECT_EQ(text::clip(""), "");
    // Only the space counts as a blank; a trailing tab stays.
    EXPECT_EQ(text::clip("a\t"), "a\t");
}

TEST(Text, upperAndLowerCoverSpanishLetters)
{
    EXPECT_EQ(text::upper("año único: camión, pingüino, ÁÉ"), "AÑO ÚNICO: CAMIÓN, PINGÜINO, ÁÉ");
    EXPECT_EQ(text::lower("AÑO ÚNICO Ü"), "año único ü");
    EXPECT_EQ(text::upper("straße ÷ ×"), "STRAßE ÷ ×");   // ß has no single upper letter; signs stay
    EXPECT_EQ(text::upper("€ 5"), "€ 5");
}

TEST(Text, sameCodeIgnoresCaseAndTrailingBlanks)
{
    EXPECT_TRUE(text::sameCode("All  ", "ALL"));
    EXPECT_TRUE(text::sameCode("fecha de emisión", "Fecha de Emisión  "));
    EXPECT_FALSE(text::sameCode(" ALL", "ALL"));
    EXPECT_FALSE(text::sameCode("", "1"));
}

TEST(Text, sameNameIgnoresOnlyLetterCase)
{
    EXPECT_TRUE(text::sameName("ctz", "CTZ"));
    EXPECT_TRUE(text::sameName("Nro_Ctz", "NRO_CTZ"));
    EXPECT_FALSE(text::sameName("CTZ ", "CTZ"));
    EXPECT_FALSE(text::sameName("CTZ", "CTZI"));
}

TEST(Text, positionsCountCharacters)
{
    // "año" is three characters but four bytes in UTF-8.
    EXPECT_EQ(text::length("año"), 3u);
    EXPECT_EQ(text::left("año", 2), "añ");
    EXPECT_EQ(text::right("camión", 3), "ión");
    // Positions start at 1: in "camión" the 4th character is i and the 5th ó.
    EXPECT_EQ(text::sub("camión", 4, 2), "ió");
    // A count past the end is cut to what remains.
    EXPECT_EQ(text::sub("abc", 3, 10), "c");
    EXPECT_EQ(text::sub("abc", 5, 1), "");
    EXPECT_EQ(text::fit("ñu", 4), "ñu  ");
    EXPECT_EQ(text::fit("ñandú", 4), "ñand");
}

} // namespace
