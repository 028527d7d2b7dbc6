/*
 * Checks the statement buffer that holds SQL text: appends fill it up to 10039 characters,
 * whatever lies beyond is dropped, and cut() tells that this happened.
 */
#include "travo/data/SqlStatement.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlStatement, longTextIsCutAt10039Characters)
{
    travo::SqlStatement s(" SELECT * FROM CTZ WHERE ");
    // The prefix takes 25 characters, so 10014 of the 20000 x's fit.
    std::string tail(20000, 'x');
    s += tail;
    EXPECT_EQ(s.length(), 10039u);
    EXPECT_EQ(s.str().size(), 10039u);
    EXPECT_TRUE(s.cut());
    EXPECT_EQ(s.str().substr(0, 25), " SELECT * FROM CTZ WHERE ");
    s += "more";
    EXPECT_EQ(s.length(), 10039u);
}

TEST(SqlStatement, exactlyFullIsNotCut)
{
    travo::SqlStatement s(std::string(10038, 'a'));
    s << "b";
    EXPECT_EQ(s.length(), 10039u);
    EXPECT_FALSE(s.cut());
    EXPECT_EQ(s.str().back(), 'b');
}

TEST(SqlStatement, cutNeverSplitsACharacter)
{
    travo::SqlStatement s(std::string(10038, 'a'));
    // In UTF-8 ñ takes two bytes, so length() counts characters: 10039 of them, in 10040 bytes.
    s += "ñé";
    EXPECT_EQ(s.length(), 10039u);
    EXPECT_EQ(s.str().substr(10038), "ñ");
}

TEST(SqlStatement, blanksAreKeptInsideAndClippedAtTheEnd)
{
    travo::SqlStatement s;
    s << " SELECT * FROM CTZC  WHERE  CTZC.CNSCTZ =  " << "'A'" << "   ";
    EXPECT_EQ(s.clipped(), " SELECT * FROM CTZC  WHERE  CTZC.CNSCTZ =  'A'");
    s = "x";
    EXPECT_EQ(s.str(), "x");
    EXPECT_FALSE(s.cut());
}

} // namespace
