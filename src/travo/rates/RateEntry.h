#pragma once
// What the rates window and travo-batch rates check and say of one rate of
// TRAVO_TASA: the currency an MND code other than the company's, the
// from-date a date, the rate above zero; one rate per currency and date.
// Messages are the ones both doors show; the lines say what was stored.

#include "host/session/Session.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace travo {

class RateEntry {
public:
    static constexpr const char *kRatePicture = "@n14.6";
    static constexpr const char *kDatePicture = "@d6.";

    explicit RateEntry(host::Session &session) : s_(session) {}

    // The company's currency (TRAVO:MONEDA), upper-cased.
    std::string companyCurrency();
    // Empty when `code` may take a rate: not blank, in MND (read into
    // rec.MND), not the company's; else why not.
    std::string currencyRefusal(std::string_view code);
    static std::string dateRefusal(int32_t day);
    static std::string rateRefusal(double rate);

    // The stored rate of the currency from that date; nullopt when there is
    // none, or (*failed set, *why told) when it could not be read. Reads
    // into a copy: the window's buffer is left alone.
    std::optional<double> stored(std::string_view currency, int32_t from, bool *failed = nullptr,
                                 std::string *why = nullptr);
    // "Ya hay una tasa de USD desde 01.01.2027 (4,000.000000)"; empty when
    // there is none.
    std::string duplicateRefusal(std::string_view currency, int32_t from);

    // Adds the rate, or changes the one stored for that currency and date,
    // through the form request in one transaction; *before is the rate it
    // replaced (nullopt for a new one). The rate it holds already is not
    // written again. The values are taken as checked. False with *why
    // when nothing was stored.
    bool set(std::string_view currency, int32_t from, double rate, std::optional<double> *before, std::string *why);
    // Deletes the rate of that currency and date; *was is the rate it held.
    // False with *why (none there, or the database refused).
    bool remove(std::string_view currency, int32_t from, double *was, std::string *why);

    // "4,100.000000"
    static std::string rateText(double rate);
    // The same rate as the field shows it (to its 6 decimals).
    static bool sameRate(double a, double b);
    // "Tasa USD desde 01.01.2027: 4,100.000000 (antes 4,000.000000)", "(nueva)" without a rate before,
    // "(sin cambios: ya era esa)" when it held that rate already.
    static std::string storedLine(std::string_view currency, int32_t from, double rate, std::optional<double> before);
    // "Tasa USD desde 01.01.2027 borrada (era 4,000.000000)"
    static std::string deletedLine(std::string_view currency, int32_t from, double was);

private:
    host::Session &s_;
};

} // namespace travo
