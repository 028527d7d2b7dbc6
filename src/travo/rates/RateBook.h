#pragma once
// The exchange rates (TRAVO_TASA) as a comparison reads them: loaded once,
// then asked for the rate of a currency on a day, with no further
// statement.
//
// A rate holds from its date on, until the next date of the same
// currency. The company's currency (TRAVO:MONEDA) converts at 1 without a
// row, and a blank currency is the company's. A currency without a rate on
// that day has none: rateOn answers nullopt, never 1; so has one whose
// rate in force is 0 or less (never stored by the rates window; a column
// an upgrade added is 0). Currencies are compared upper-cased, without
// trailing blanks.

#include "platform/db/Connection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace travo {

class RateBook {
public:
    struct Rate {
        std::string currency;   // as compared: upper-cased, without trailing blanks
        int32_t from = 0;       // day number (platform/date)
        double rate = 0;        // units of the company's currency per unit
        bool operator==(const Rate &) const = default;
    };

    RateBook() = default;
    RateBook(std::string_view companyCurrency, std::vector<Rate> rates);

    // The company's currency and every rate, the rates in one statement.
    // False (with *error) when the rates could not be read; *book is then
    // left as it was.
    static bool load(db::Connection &db, RateBook *book, std::string *error = nullptr);

    // The rate whose from-date is the latest on or before `day`; 1 for the
    // company's currency (and a blank one), whatever the day; nullopt
    // before a currency's first rate, for a currency without rates and for
    // no date (0).
    std::optional<double> rateOn(std::string_view currency, int32_t day) const;
    // The row rateOn answers from; null where it answers nullopt or 1.
    const Rate *rateRowOn(std::string_view currency, int32_t day) const;

    const std::string &companyCurrency() const { return company_; }
    bool isCompanyCurrency(std::string_view currency) const;
    // By currency, then from-date.
    const std::vector<Rate> &rates() const { return rates_; }

private:
    std::string company_;
    std::vector<Rate> rates_;
};

} // namespace travo
