/*
 * Checks how numbers, texts, dates and times are shown through picture strings and read back.
 * format() turns a value into text by its picture; deformat() goes the other way and gives 0 for
 * what it cannot read, while parseNumber() answers nullopt. The number cases form a table that
 * NumberPicture runs as one test per entry, and the other tests call the functions directly. The
 * last test repeats reading and writing under a locale with a decimal comma.
 */
#include "platform/text/Picture.h"

#include "platform/date/Date.h"
#include "support/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

struct NumberCase {
    double value;
    const char *picture;
    const char *shown;
};

class NumberPicture : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberPicture, formats)
{
    const NumberCase &c = GetParam();
    EXPECT_EQ(text::format(c.value, c.picture), c.shown) << c.picture << " of " << c.value;
}

// The width counts all that is shown: in @n6.2~%~ the percent sign takes one of the 6 places, so
// 7.25 becomes " 7.25%", and -45 in @n05 becomes -0045. A leading 0 in the width fills with zeros
// and leaves out the separators. A final b blanks a value that rounds to zero, as 0.004 does with
// two decimals.
INSTANTIATE_TEST_SUITE_P(Pictures, NumberPicture, testing::Values(
    NumberCase{1234567.891, "@n12.2", "1,234,567.89"},
    NumberCase{1234.5, "@n12.2", "    1,234.50"},
    NumberCase{0, "@n12.2", "        0.00"},
    NumberCase{2.675, "@n12.2", "        2.68"},      // rounds as it reads, half away from zero
    NumberCase{-2.675, "@n-12.2", "       -2.68"},
    NumberCase{-1234.5, "@n-12.2", "   -1,234.50"},
    NumberCase{-1234.5, "@n12.2", "   -1,234.50"},    // a negative never loses its minus
    NumberCase{-0.004, "@n-12.2", "        0.00"},    // no minus on a rounded zero
    NumberCase{0, "@n12.2b", "            "},
    NumberCase{0.004, "@n-12.2b", "            "},
    NumberCase{3, "@n12.2b", "        3.00"},
    NumberCase{12.5, "@n6.2~%~b", "12.50%"},
    NumberCase{0, "@n6.2~%~b", "      "},
    NumberCase{7.25, "@n6.2~%~", " 7.25%"},
    NumberCase{123, "@n08", "00000123"},
    NumberCase{45, "@N04", "0045"},
    NumberCase{12345, "@N04", "12345"},              // too wide: shown in full
    NumberCase{-45, "@n05", "-0045"},
    NumberCase{1234.5, "@N12.2", "    1,234.50"},
    NumberCase{12.5, "@N6.2", " 12.50"},
    NumberCase{7, "@n3", "  7"},
    NumberCase{1, "@n1", "1"},
    NumberCase{0, "@n4b", "    "},
    NumberCase{15, "@n4b", "  15"},
    NumberCase{12.34, "@n5.1", " 12.3"},
    NumberCase{9.96, "@n5.1", " 10.0"},
    NumberCase{1500, "@n6.0", " 1,500"},
    NumberCase{1234567, "@n8.0", "1,234,567"},       // separators make it wider than 8
    NumberCase{999.995, "@n13.2", "     1,000.00"},
    NumberCase{12345678901.25, "@n15.2", "12,345,678,901.25"}),
    [](const testing::TestParamInfo<NumberCase> &i) {
        // gtest needs unique names made of letters, digits and underscores. Pictures repeat, so
        // the index keeps the names apart, and the loop drops the other characters: the fifth
        // case, @n-12.2, becomes case4_n122.
        std::string name = "case" + std::to_string(i.index) + "_";
        for (char c : std::string(i.param.picture))
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        return name;
    });

TEST(Picture, textPictureCutsAndPads)
{
    EXPECT_EQ(text::format("ABC", "@s5"), "ABC  ");
    // The cut counts characters and not bytes: camión is six characters but seven bytes in UTF-8.
    EXPECT_EQ(text::format("camión grande", "@s6"), "camión");
    EXPECT_EQ(text::format("UND", "@s3b"), "UND");
    EXPECT_EQ(text::format(45, "@s4"), "45  ");
    // A text that reads as a number can take a number picture. An unknown picture, as in the next
    // line, leaves the text as it is.
    EXPECT_EQ(text::format("1234.5", "@n10.2"), "  1,234.50");
    EXPECT_EQ(text::format("x", "no picture"), "x");
}

TEST(Picture, datePictures)
{
    int32_t d = date::fromYmd(2026, 12, 18);
    EXPECT_EQ(text::format(d, "@d6."), "18.12.2026");
    EXPECT_EQ(text::format(d, "@d5."), "18.12.26");
    EXPECT_EQ(text::format(d, "@d6"), "18/12/2026");
    EXPECT_EQ(text::format(date::fromYmd(2024, 3, 5), "@d2"), "03/05/2024");
    // Zero and negative day numbers give an empty text, not blanks up to the width of a date.
    EXPECT_EQ(text::format(0, "@d6."), "");
    EXPECT_EQ(text::format(-5, "@d6."), "");
}

TEST(Picture, timeAndPatternPictures)
{
    int32_t t = date::timeFromHms(14, 5, 9, 37);
    // The dot after the picture's number replaces the usual colon. The 37 passed above does not
    // show in these pictures.
    EXPECT_EQ(text::format(t, "@t4."), "14.05.09");
    EXPECT_EQ(text::format(t, "@t4"), "14:05:09");
    EXPECT_EQ(text::format(t, "@t1"), "14:05");
    EXPECT_EQ(text::format(0, "@t4."), "");
    // Each < and # is a place for a digit, and unused < places become blanks. Zero still shows its
    // 0, and 123456 is shown whole although <<# has three places.
    EXPECT_EQ(text::format(5, "@pPagina <<<#p"), "Pagina    5");
    EXPECT_EQ(text::format(1234, "@pPagina : <<<#p"), "Pagina : 1234");
    EXPECT_EQ(text::format(0, "@p<<<#p"), "   0");
    EXPECT_EQ(text::format(123456, "@p<<#p"), "123456");
}

TEST(Picture, deformatReadsBackWhatFormatShows)
{
    EXPECT_DOUBLE_EQ(text::deformat("   -1,234.50", "@n-12.2"), -1234.5);
    EXPECT_DOUBLE_EQ(text::deformat("12.50%", "@n6.2~%~"), 12.5);
    EXPECT_DOUBLE_EQ(text::deformat("45", "@n08"), 45);
    EXPECT_DOUBLE_EQ(text::deformat("", "@n08"), 0);
    EXPECT_DOUBLE_EQ(text::deformat("abc", "@n08"), 0);
    EXPECT_EQ(text::format(text::deformat("45", "@n08"), "@n08"), "00000045");
    EXPECT_DOUBLE_EQ(text::deformat("18.12.2026", "@d6."), date::fromYmd(2026, 12, 18));
    // The two-digit year 26 is read as 2026, so this gives the same day as the line above.
    EXPECT_DOUBLE_EQ(text::deformat("18.12.26", "@d5."), date::fromYmd(2026, 12, 18));
    // There is no 31 February, so the entry reads as 0, like an empty one.
    EXPECT_DOUBLE_EQ(text::deformat("31.02.2026", "@d6."), 0);
    EXPECT_DOUBLE_EQ(text::deformat("", "@d6."), 0);
    EXPECT_DOUBLE_EQ(text::deformat("14.05.09", "@t4."), date::timeFromHms(14, 5, 9));
    EXPECT_DOUBLE_EQ(text::deformat("Pagina   12", "@pPagina <<<#p"), 12);
}

TEST(Picture, strictNumberReading)
{
    EXPECT_EQ(text::parseNumber(" 1,234.5 "), 1234.5);
    EXPECT_EQ(text::parseNumber("-00000045"), -45);
    EXPECT_EQ(text::parseNumber(".5"), 0.5);
    EXPECT_EQ(text::parseNumber("12%"), 12);
    EXPECT_EQ(text::parseNumber(""), std::nullopt);
    EXPECT_EQ(text::parseNumber("A12"), std::nullopt);
    // A separator needs three digits after it, so this is refused and not read as 1234.
    EXPECT_EQ(text::parseNumber("12,34"), std::nullopt);
    EXPECT_EQ(text::parseNumber("1.2.3"), std::nullopt);
    EXPECT_EQ(text::parseNumber("18.12.2026"), std::nullopt);
    EXPECT_EQ(text::numberText(45), "45");
    EXPECT_EQ(text::numberText(-2.5), "-2.5");
    // As a double the sum is slightly more than 0.3; the text leaves that rounding error out.
    EXPECT_EQ(text::numberText(0.1 + 0.2), "0.3");
}

// Entries and column texts read the same under a locale with a decimal
// comma (es_CO), which QApplication takes from the environment.
TEST(Picture, numbersIgnoreTheUsersLocale)
{
    testsupport::DecimalCommaLocale comma;
    // Without the locale in force the checks below would pass and prove nothing, so the test is
    // skipped.
    if (!comma.active())
        GTEST_SKIP() << comma.why();
    EXPECT_DOUBLE_EQ(text::deformat("814.46", "@n10.2"), 814.46);
    EXPECT_DOUBLE_EQ(text::deformat("  1,250.50", "@n12.2"), 1250.5);
    EXPECT_DOUBLE_EQ(text::deformat("1.8", "@s10"), 1.8);
    EXPECT_EQ(text::format(814.46, "@n10.2"), "    814.46");
    EXPECT_EQ(text::numberText(1.8), "1.8");
    EXPECT_EQ(text::parseNumber("1,250.50"), 1250.5);
    struct Case {
        const char *text;
        double value;
    } cases[] = {{"814.46", 814.46}, {" 1.8", 1.8}, {"-2.5e2", -250}, {"+7", 7}, {"12abc", 12},
                 {"abc", 0},         {"", 0},        {"nan", 0}};
    // Reads the number at the start and ignores what follows, so 12abc gives 12, and gives 0 where
    // no number starts the text. An exponent counts as part of it: -2.5e2 is -250.
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(text::leadingNumber(c.text), c.value) << c.text;
}

} // namespace
