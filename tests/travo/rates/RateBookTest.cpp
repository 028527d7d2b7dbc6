// The rate of a currency on a day, from rows given and from the table.

#include "travo/rates/RateBook.h"

#include "host/dictionary/Records.h"
#include "platform/date/Date.h"
#include "support/SchemaTest.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using travo::RateBook;

// Checks how RateBook answers the rate of a currency on a day, first on rows given in code and
// then on rows read from the database. The plain tests build a book from the company's currency
// and a list of rows, and ask for days around the dates where a rate begins. The load tests fill
// TRAVO_TASA, read it with RateBook::load and also check that a failed load leaves the book as it
// was. day takes day, month and year in the written order and turns them round for date::fromYmd.
int32_t day(int d, int m, int y) { return date::fromYmd(y, m, d); }

TEST(RateBook, answersTheRateOfTheLatestDateOnOrBeforeTheDay)
{
    // Given out of order, with another currency in between: the book sorts them.
    const RateBook book("COP", {{"USD", day(1, 7, 2026), 4100}, {"EUR", day(1, 1, 2026), 4500},
                                {"USD", day(1, 1, 2026), 4000}, {"usd ", day(1, 10, 2026), 3900}});
    // A rate holds from its date until the next date of the same currency: 30.06.2026 still gets
    // January's 4000, and 01.07.2026 gets 4100. The company's currency is 1 on any day, even day
    // 0, where other currencies have no rate. ZZZ sorts behind the last row, so a search for it
    // runs to the end of the book.
    const struct {
        const char *name;
        const char *currency;
        int32_t day;
        std::optional<double> rate;
    } cases[] = {
        {"before the first rate", "USD", day(31, 12, 2025), std::nullopt},
        {"on the first day", "USD", day(1, 1, 2026), 4000},
        {"between two", "USD", day(30, 6, 2026), 4000},
        {"on the second day", "USD", day(1, 7, 2026), 4100},
        {"after the last", "USD", day(1, 1, 2030), 3900},
        {"a lowercase code with trailing blanks", "usd  ", day(2, 7, 2026), 4100},
        {"another currency's dates are not its own", "EUR", day(1, 10, 2026), 4500},
        {"before another currency's first rate", "EUR", day(31, 12, 2025), std::nullopt},
        {"a currency without rates", "GBP", day(1, 7, 2026), std::nullopt},
        {"a currency sorting after every other", "ZZZ", day(1, 7, 2026), std::nullopt},
        {"no date", "USD", 0, std::nullopt},
        {"the company's currency, without a row", "COP", day(1, 1, 1990), 1.0},
        {"the company's, lowercase", "cop ", day(1, 7, 2026), 1.0},
        {"blank is the company's", "  ", day(1, 7, 2026), 1.0},
        {"the company's on no date", "COP", 0, 1.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(book.rateOn(c.currency, c.day), c.rate);
    }
    EXPECT_EQ(book.companyCurrency(), "COP");
    ASSERT_EQ(book.rates().size(), 4u);
    // Rows are ordered by currency and then date, EUR before the three of USD. The row given as
    // "usd " is kept under "USD", and its October date puts it last.
    EXPECT_EQ(book.rates()[3], (RateBook::Rate{"USD", day(1, 10, 2026), 3900}));
}

// A rate of 0 or less (a column added by an upgrade is 0) converts nothing:
// there is no rate in force while it stands.
TEST(RateBook, aRateOfZeroOrLessIsNoRate)
{
    const RateBook book("COP", {{"USD", day(1, 1, 2026), 4000}, {"USD", day(1, 7, 2026), 0},
                                {"USD", day(1, 10, 2026), 3900}, {"EUR", day(1, 1, 2026), -1}});
    EXPECT_EQ(book.rateOn("USD", day(30, 6, 2026)), 4000.0);
    // July's 0 is the latest row on this day and there is no falling back to January's 4000. The
    // gap ends with October's row.
    EXPECT_EQ(book.rateOn("USD", day(2, 7, 2026)), std::nullopt);
    EXPECT_EQ(book.rateRowOn("USD", day(2, 7, 2026)), nullptr);
    EXPECT_EQ(book.rateOn("USD", day(1, 10, 2026)), 3900.0);
    EXPECT_EQ(book.rateOn("EUR", day(1, 7, 2026)), std::nullopt);
}

TEST(RateBook, aRowOfTheCompanysCurrencyDoesNotChangeItsRate)
{
    // The stored 2 is passed over: the company's currency is 1 without a row, so rateRowOn has
    // none to point to. The code given as "cop" is kept in capitals.
    const RateBook book("cop", {{"COP", day(1, 1, 2026), 2}});
    EXPECT_EQ(book.companyCurrency(), "COP");
    EXPECT_EQ(book.rateOn("COP", day(1, 7, 2026)), 1.0);
    EXPECT_EQ(book.rateRowOn("COP", day(1, 7, 2026)), nullptr);
}

class RateBookLoadTest : public testsupport::SchemaTest {
protected:
    // A failed assertion returns from this helper alone; the calling test goes on with the failure
    // recorded.
    void run(const std::string &sql) { ASSERT_TRUE(db().exec(sql)) << sql << ": " << db().error().message; }
};

TEST_P(RateBookLoadTest, readsTheTableAndTheCompanysCurrency)
{
    host::Records rec;
    host::FileManagers files(rec, db());
    for (auto [currency, from, rate] : {std::tuple{"USD", day(1, 1, 2026), 4000.5}, std::tuple{"USD", day(1, 7, 2026), 4100.0},
                                        std::tuple{"EUR", day(15, 3, 2026), 4500.25}}) {
        // The same buffer serves each row, so it is emptied before the next one is filled in.
        rec.TRAVO_TASA.clear();
        rec.TRAVO_TASA.MONEDA = currency;
        rec.TRAVO_TASA.DESDE = from;
        rec.TRAVO_TASA.TASA = rate;
        ASSERT_TRUE(files.TRAVO_TASA.insert()) << files.TRAVO_TASA.error().message;
    }

    RateBook book;
    std::string error;
    ASSERT_TRUE(RateBook::load(db(), &book, &error)) << error;
    EXPECT_EQ(book.companyCurrency(), "COP") << "the variable's default, made on its first read";
    // EUR was inserted last and comes first: the order is the book's own, not that of the inserts.
    EXPECT_EQ(book.rates(), (std::vector<RateBook::Rate>{{"EUR", day(15, 3, 2026), 4500.25},
                                                         {"USD", day(1, 1, 2026), 4000.5},
                                                         {"USD", day(1, 7, 2026), 4100}}));
    EXPECT_EQ(book.rateOn("USD", day(30, 6, 2026)), 4000.5);

    // Works only after the first load, which made the variable's row. Before that the UPDATE would
    // match nothing and still succeed.
    run("UPDATE VSV SET DATO = 'USD' WHERE IDVARIABLE = 'TRAVO:MONEDA'");
    ASSERT_TRUE(RateBook::load(db(), &book, &error)) << error;
    EXPECT_EQ(book.companyCurrency(), "USD");
    // USD now counts as 1 even long before its first stored row, while COP has become a currency
    // like the others and has no rows.
    EXPECT_EQ(book.rateOn("USD", day(1, 1, 2000)), 1.0);
    EXPECT_EQ(book.rateOn("COP", day(1, 7, 2026)), std::nullopt);
}

TEST_P(RateBookLoadTest, aTableThatCannotBeReadIsToldAndLeavesTheBook)
{
    const RateBook before("COP", {{"USD", day(1, 1, 2026), 4000}});
    // Starts as a filled copy, so the comparison at the end would show a load that emptied or half
    // filled the book before failing.
    RateBook book = before;
    run("DROP TABLE TRAVO_TASA");
    std::string error;
    EXPECT_FALSE(RateBook::load(db(), &book, &error));
    EXPECT_NE(error.find("TRAVO_TASA"), std::string::npos) << error;
    EXPECT_EQ(book.rates(), before.rates());
}

TRAVO_INSTANTIATE_DB_TESTS(RateBookLoadTest);

} // namespace
