// rates: the exchange rates to the company's currency, one a line:
// currency, from-date (DD.MM.AAAA) and rate, by currency and date.
//   rates set CUR RATE --from DD.MM.AAAA   adds the rate, or changes the one of that date
//   rates delete CUR --from DD.MM.AAAA     deletes it
// set and delete check and store as the rates form does, under the rights
// of the rates browse and of the form for what they do (add, change or
// delete), and say what they changed. A value refused is told and nothing
// is stored: exit 1.

#include "travo/batch/Command.h"

#include "host/security/Security.h"
#include "host/session/Session.h"
#include "platform/date/Date.h"
#include "platform/text/Text.h"
#include "platform/ui/FormBinding.h"
#include "travo/rates/RateBook.h"
#include "travo/rates/RateEntry.h"

namespace travo::batch {
namespace {

const char *const kCaption = "Tasas de Cambio";

// Tells the text on one line and hands back kFailed, so callers can return it directly; fromDate
// drops that code and returns 0 instead.
int refuse(CommandContext &ctx, const std::string &text)
{
    ctx.say(kCaption, HeadlessSeams::oneLine(text));
    return kFailed;
}

int list(CommandContext &ctx)
{
    RateBook book;
    std::string error;
    // The whole book is loaded before the first line goes out, so a failed load prints no rates.
    if (!RateBook::load(ctx.session.db(), &book, &error))
        return refuse(ctx, error);
    for (const RateBook::Rate &r : book.rates())
        ctx.out << r.currency << '\t' << date::formatDmy(r.from) << '\t' << RateEntry::rateText(r.rate) << '\n';
    // An empty book is still a success: the note goes through say, ctx.out stays empty and the
    // exit code is kOk.
    if (book.rates().empty())
        ctx.say(kCaption, "ninguna tasa; la moneda de la compañía, " + book.companyCurrency() + ", va a 1");
    return kOk;
}

// The from-date as the form reads it; 0 (told) when refused.
int32_t fromDate(CommandContext &ctx, const std::optional<std::string> &typed)
{
    // A missing --from and a blank one are refused alike, with the text for day 0.
    if (!typed || text::clip(*typed).empty()) {
        refuse(ctx, RateEntry::dateRefusal(0) + " (--from DD.MM.AAAA)");
        return 0;
    }
    const ui::Reading r = ui::FormBinding::read(*typed, file::Type::Date, RateEntry::kDatePicture);
    int32_t day = 0;
    // The value is looked at only after a good reading; day stays 0 unless it holds a DayNumber,
    // and 0 is refused just below.
    if (r.ok())
        if (const db::DayNumber *d = std::get_if<db::DayNumber>(&*r.value))
            day = d->days;
    if (!r.ok() || day == 0) {
        refuse(ctx, (r.ok() ? RateEntry::dateRefusal(0) : r.error) + " (--from " + *typed + ")");
        return 0;
    }
    // A date that reads well can still be refused by the rate entry's own rule for days.
    if (const std::string why = RateEntry::dateRefusal(day); !why.empty()) {
        refuse(ctx, why + " (--from " + *typed + ")");
        return 0;
    }
    return day;
}

// Asks for the form's rights: change is true when a rate of that date exists, false when one is
// added. On false, set stops before it stores.
bool enterForm(CommandContext &ctx, bool change)
{
    host::DbSecurity security(ctx.session, ctx.seams);
    return RoadCheck(ctx.session, security, ctx.seams).enter(ratesFormRoad(change));
}

// Currency, date and rate are checked in that order, and the first refusal ends the command. The
// rights come last because the stored rate decides which are needed; nothing is stored before
// entry.set.
int set(CommandContext &ctx, const std::vector<std::string> &words, const std::optional<std::string> &from)
{
    if (words.size() != 3)
        return ctx.usage("rates set lleva la moneda y la tasa: rates set MONEDA TASA --from DD.MM.AAAA");
    if (ctx.refuseReadOnly("rates set no se ejecuta: no se escribe ni se guarda nada"))
        return kFailed;
    RateEntry entry(ctx.session);
    // Clipped and uppercased before the check, so "usd" is looked up and stored as "USD".
    const std::string currency = text::upper(text::clip(words[1]));
    if (const std::string why = entry.currencyRefusal(currency); !why.empty())
        return refuse(ctx, why);
    const int32_t day = fromDate(ctx, from);
    if (day == 0)
        return kFailed;
    const ui::Reading typed = ui::FormBinding::read(words[2], file::Type::Real, RateEntry::kRatePicture);
    if (!typed.ok())
        return refuse(ctx, typed.error + " (tasa " + words[2] + ")");
    // A reading that holds no double goes to rateRefusal as 0.
    const double *rate = std::get_if<double>(&*typed.value);
    const double value = rate ? *rate : 0;
    if (const std::string why = RateEntry::rateRefusal(value); !why.empty())
        return refuse(ctx, why + " (tasa " + words[2] + ")");

    bool failed = false;
    std::string why;
    // An empty result alone means no rate of that date yet; failed sets a read error apart, which
    // would otherwise pass for an add.
    const std::optional<double> there = entry.stored(currency, day, &failed, &why);
    if (failed)
        return refuse(ctx, why);
    if (!enterForm(ctx, there.has_value()))
        return kFailed;
    std::optional<double> before;
    if (!entry.set(currency, day, value, &before, &why))
        return refuse(ctx, why);
    // The new rate is taken from the record buffer, not from the typed text; before supplies the
    // earlier rate, if there was one.
    ctx.out << RateEntry::storedLine(currency, day, ctx.session.rec.TRAVO_TASA.TASA, before) << '\n';
    return kOk;
}

// The verb counts as a word, so "rates delete USD" has two. Currency and date are normalized as in
// set, so both commands name a rate alike.
int remove(CommandContext &ctx, const std::vector<std::string> &words, const std::optional<std::string> &from)
{
    if (words.size() != 2)
        return ctx.usage("rates delete lleva la moneda: rates delete MONEDA --from DD.MM.AAAA");
    if (ctx.refuseReadOnly("rates delete no se ejecuta: no se borra nada"))
        return kFailed;
    const std::string currency = text::upper(text::clip(words[1]));
    const int32_t day = fromDate(ctx, from);
    if (day == 0)
        return kFailed;
    // Receives the deleted rate for the line printed below.
    double was = 0;
    std::string why;
    if (!RateEntry(ctx.session).remove(currency, day, &was, &why))
        return refuse(ctx, why);
    ctx.out << RateEntry::deletedLine(currency, day, was) << '\n';
    return kOk;
}

int run(CommandContext &ctx)
{
    const std::optional<std::string> from = ctx.args.value("--from");
    const std::vector<std::string> words = ctx.args.positionals();
    std::string error;
    // Comes before the dispatch, so a command line refused here neither reads nor writes rates.
    if (!ctx.args.finish(&error))
        return ctx.usage(error);
    if (words.empty()) {
        // The list takes no date, so --from without a verb is refused rather than ignored.
        if (from)
            return ctx.usage("--from va con rates set o rates delete");
        return list(ctx);
    }
    // The verbs match exactly: "SET" falls through to the usage text.
    if (words[0] == "set")
        return set(ctx, words, from);
    if (words[0] == "delete")
        return remove(ctx, words, from);
    return ctx.usage("rates lleva set o delete, o nada para la lista: " + words[0] + " no es una de ellas");
}

RegisterCommand reg({"rates", "rates [set MONEDA TASA --from DD.MM.AAAA | delete MONEDA --from DD.MM.AAAA]",
                     "Lista las tasas de cambio a la moneda de la compañía (moneda, desde, tasa); con set agrega "
                     "o cambia la de una fecha, con delete la borra",
                     run});

} // namespace
} // namespace travo::batch
