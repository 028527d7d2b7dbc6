/*
 * Finds the rate in force for a currency on a day by binary search in a sorted vector. The
 * constructor normalizes the codes and sorts by currency and from-date, and rateRowOn depends on
 * that order. load gathers the rows and replaces the book only once the whole read has succeeded.
 * rateOn settles the company's currency itself and leaves the others to rateRowOn.
 */
#include "travo/rates/RateBook.h"

#include "host/dictionary/Records.h"
#include "host/sql/SqlLibrary.h"
#include "platform/file/View.h"
#include "travo/data/StateCodes.h"
#include "travo/data/SystemVariables.h"

#include <algorithm>
#include <tuple>

namespace travo {

namespace {

// The rate is no part of the order, so a probe can be searched for with any rate.
bool before(const RateBook::Rate &a, const RateBook::Rate &b)
{
    return std::tie(a.currency, a.from) < std::tie(b.currency, b.from);
}

} // namespace

RateBook::RateBook(std::string_view companyCurrency, std::vector<Rate> rates)
    : company_(normalizeCode(companyCurrency)), rates_(std::move(rates))
{
    // Normalized before the sort: codes altered afterwards could break the order the search needs.
    for (Rate &r : rates_)
        r.currency = normalizeCode(r.currency);
    std::sort(rates_.begin(), rates_.end(), before);
}

bool RateBook::load(db::Connection &db, RateBook *book, std::string *error)
{
    const host::SystemVariable &v = kCompanyCurrencyVariable;
    const std::string company = host::LEERVSV(db, v.name, v.flag, v.description, v.type, v.defaultValue);

    const file::TableDef &t = host::TRAVO_TASARecord::table();
    const int currency = t.column("MONEDA"), from = t.column("DESDE"), rate = t.column("TASA");
    file::View view(db, t);
    std::vector<Rate> rates;
    file::ValueRow last;
    bool exhausted = false;
    const bool read = view.stream(file::View::Direction::Forward, file::View::Anchor::None, nullptr, 500,
                                  [&](std::vector<file::ValueRow> &batch, std::size_t i) {
                                      const file::ValueRow &row = batch[i];
                                      Rate r;
                                      r.currency = std::get<std::string>(row[currency]);
                                      // A row without a day number in this column keeps from at 0.
                                      if (const auto *day = std::get_if<db::DayNumber>(&row[from]))
                                          r.from = day->days;
                                      r.rate = std::get<double>(row[rate]);
                                      rates.push_back(std::move(r));
                                      return file::View::RowAction::Take;
                                  },
                                  last, exhausted);
    if (!read) {
        if (error)
            *error = "no se pudieron leer las tasas de cambio (" + t.name + "): " + view.error().message;
        return false;
    }
    *book = RateBook(company, std::move(rates));
    return true;
}

bool RateBook::isCompanyCurrency(std::string_view currency) const
{
    const std::string code = normalizeCode(currency);
    return code.empty() || code == company_;
}

// With USD rows from day 100 and day 200, day 150 stops at the second row and answers the first;
// day 200 itself goes past the second and answers it. Day 50 stops at the first, and what precedes
// it is of another currency or nothing, so the answer is null.
const RateBook::Rate *RateBook::rateRowOn(std::string_view currency, int32_t day) const
{
    if (isCompanyCurrency(currency) || day == 0)
        return nullptr;
    const Rate probe{normalizeCode(currency), day, 0};
    // The first row past (currency, day); the one before it holds, if it is of that currency.
    auto it = std::upper_bound(rates_.begin(), rates_.end(), probe, before);
    if (it == rates_.begin() || std::prev(it)->currency != probe.currency || !(std::prev(it)->rate > 0))
        return nullptr;
    return &*std::prev(it);
}

std::optional<double> RateBook::rateOn(std::string_view currency, int32_t day) const
{
    // Tested here first, because rateRowOn answers null for the company's currency and that would
    // read as no rate.
    if (isCompanyCurrency(currency))
        return 1.0;
    if (const Rate *r = rateRowOn(currency, day))
        return r->rate;
    return std::nullopt;
}

} // namespace travo
