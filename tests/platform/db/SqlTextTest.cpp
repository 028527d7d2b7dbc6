/*
 * Checks the text helpers that need no database: numbering ? placeholders as $1, $2 and so on,
 * writing reals, and folding five-character SQLSTATE codes into ints. Each is called directly and
 * compared with fixed results.
 */
#include "platform/db/SqlText.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(DbSqlText, placeholdersAreNumberedOutsideQuotesAndComments)
{
    struct Case {
        const char *name;
        const char *sql;
        const char *numbered;
        int count;
    };
    // Quoted text and comments must come through unchanged and use up no number: in 'it''s ?', ?
    // the doubled quote doesn't end the literal, so only the last ? becomes $1. An unclosed
    // literal runs to the end of the text.
    const Case cases[] = {
        {"plain", "SELECT * FROM t WHERE a = ? AND b = ?", "SELECT * FROM t WHERE a = $1 AND b = $2", 2},
        {"literal", "UPDATE t SET s = '¿?' WHERE id = ?", "UPDATE t SET s = '¿?' WHERE id = $1", 1},
        {"doubledQuote", "SELECT 'it''s ?', ?", "SELECT 'it''s ?', $1", 1},
        {"identifier", "SELECT \"a?b\" FROM t WHERE c = ?", "SELECT \"a?b\" FROM t WHERE c = $1", 1},
        {"lineComment", "SELECT ? -- why?\n, ?", "SELECT $1 -- why?\n, $2", 2},
        {"blockComment", "SELECT /* ? */ ?", "SELECT /* ? */ $1", 1},
        {"unclosedLiteral", "SELECT 'abc ?", "SELECT 'abc ?", 0},
        {"none", "SELECT 1", "SELECT 1", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at -1 so that the cases expecting 0 show the count was really written.
        int count = -1;
        EXPECT_EQ(db::numberPlaceholders(c.sql, &count), c.numbered);
        EXPECT_EQ(count, c.count);
    }
}

TEST(DbSqlText, realsHaveTheirShortestText)
{
    EXPECT_EQ(db::formatReal(5.0), "5");
    EXPECT_EQ(db::formatReal(-0.125), "-0.125");
    EXPECT_EQ(db::formatReal(0.1), "0.1");
    EXPECT_EQ(db::formatReal(1234567.89), "1234567.89");
}

TEST(DbSqlText, sqlStatesFoldToDistinctNonZeroCodes)
{
    std::set<int> codes;
    for (const char *state : {"23505", "42601", "55P03", "25P02", "42P01", "08006", "XX000"}) {
        const int code = db::foldSqlState(state);
        EXPECT_NE(code, 0) << state;
        codes.insert(code);
    }
    // The set drops duplicates, so seven entries mean no two states share a code.
    EXPECT_EQ(codes.size(), 7u);
    EXPECT_EQ(db::foldSqlState("00000"), 0);
    // The state read as a base 36 number: 2*36^4 + 3*36^3 + 5*36^2 + 0*36 + 5 = 3505685.
    EXPECT_EQ(db::foldSqlState("23505"), 3505685);
}

} // namespace
