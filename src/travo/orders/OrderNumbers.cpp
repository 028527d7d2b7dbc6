#include "travo/orders/OrderNumbers.h"

#include "travo/orders/OrderGeneration.h"

#include "host/sql/ConsecutiveBlock.h"
#include "platform/date/Date.h"
#include "platform/text/Text.h"

#include <charconv>
#include <cstdio>

namespace travo {

namespace {

std::string digits(int64_t n) { return std::to_string(n); }

std::string twoDigits(int n)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

} // namespace

OrderNumbers::OrderNumbers(host::Session &session, ui::Seams &seams, const GenerationClock &clock)
    : s_(session), seams_(seams), clock_(clock), db_(session.db())
{
}

OrderNumbers::~OrderNumbers() = default;

bool OrderNumbers::needsDraw() const { return !block_ || block_->willDraw(); }

void OrderNumbers::settle()
{
    if (block_)
        block_->settle();
}

OrderNumbers::Drawn OrderNumbers::draw()
{
    Drawn d;
    ++counter_;
    s_.GLO.PREFIJOCNS = "OCP";
    if (!block_)
        block_ = std::make_unique<host::ConsecutiveBlock>(db_, s_.GLO.PREFIJOCNS.clipped(), "1");
    d.number = text::left(block_->next(), 16);
    if (text::clip(d.number).empty()) {
        seams_.message("Revise Consecutivos para Prefijo " + s_.GLO.PREFIJOCNS.clipped(), " Revise GCSP",
                       ui::Icon::Information);
        d.number = fallbackNumber();
    }
    numbersTaken_.insert(text::clip(d.number));
    const int32_t today = clock_.today();
    const date::Ymd ymd = date::toYmd(today).value_or(date::Ymd{});
    const std::string day = s_.GLO.CIAUSR.clipped() + s_.GLO.IDSEDE.clipped() + s_.GLO.BODEGA.clipped() +
                            digits(ymd.year) + twoDigits(ymd.month) + twoDigits(ymd.day);
    const std::string stem = day + digits(clock_.now());
    const std::string prefix = text::left(day, 40);
    d.key = text::left(stem + digits(counter_), 40);
    // A run in the same clock value as an earlier one would make the
    // same keys: the counter part moves on to a free one.
    // Codes that fill the 40 characters leave no counter part: the
    // same key stays, and its insert fails and rolls the run back.
    for (int64_t n = counter_; keysTaken_.count(d.key) || keyStored(prefix, d.key);) {
        std::string next = text::left(stem + digits(++n), 40);
        if (next == d.key)
            break;
        d.key = std::move(next);
    }
    keysTaken_.insert(d.key);
    return d;
}

// The number made from the date and time when the numbering gives none:
// the next value not given in this run nor stored in OCP, so that two
// orders of the same second never share a number.
std::string OrderNumbers::fallbackNumber()
{
    std::string number = text::left(digits(clock_.today()) + digits(clock_.now()), 16);
    int64_t n = 0;
    const bool numeric = std::from_chars(number.data(), number.data() + number.size(), n).ec == std::errc();
    for (int tries = 0; tries < 100000; ++tries) {
        if (!numbersTaken_.count(number) && !stored(numberLookup_, "NRO_OC", number))
            return number;
        if (!numeric)
            break;
        number = text::left(digits(++n), 16);
    }
    return number;   // the insert then fails and the run is rolled back
}

// Whether an order with that key is stored; the keys under the prefix are
// read in one statement the first time (when the prefix can bound a range:
// it ends in a plain character), else the key is looked up.
bool OrderNumbers::keyStored(const std::string &prefix, const std::string &key)
{
    auto it = storedKeys_.find(prefix);
    if (it == storedKeys_.end()) {
        std::optional<std::unordered_set<std::string>> keys;
        const unsigned char last = prefix.empty() ? 0 : static_cast<unsigned char>(prefix.back());
        if (last >= 0x20 && last < 0x7e) {
            std::string upper = prefix;
            upper.back() = char(last + 1);
            if (auto c = db_.query("SELECT CNSOCP FROM OCP WHERE CNSOCP >= ? AND CNSOCP < ?", {prefix, upper})) {
                keys.emplace();
                while (c->next())
                    keys->insert(c->text(0));
                if (c->error())
                    keys.reset();
            }
        }
        it = storedKeys_.emplace(prefix, std::move(keys)).first;
    }
    if (!it->second)
        return stored(keyLookup_, "CNSOCP", key);
    return it->second->count(key) > 0;
}

// Whether an order with that value of the column is stored.
bool OrderNumbers::stored(std::unique_ptr<db::Statement> &lookup, const char *column, const std::string &value)
{
    if (!lookup)
        lookup = db_.prepare(std::string("SELECT 1 FROM OCP WHERE ") + column + " = ?");
    if (!lookup)
        return false;
    auto c = lookup->query({value});
    return c && c->next();
}

} // namespace travo
