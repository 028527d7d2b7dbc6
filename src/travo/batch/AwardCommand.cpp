// award NRO_CTZ [--item ITEM_CTZ] [--withdraw]: the award confirmation's
// change on the quotation of the signed-on company and warehouse with that
// number: all its items (global) or the one item, awarded or, with
// --withdraw, withdrawn. Only what the award browse lists is taken, and a
// withdrawal only where the confirmation offers it. Exit 0 when the change
// ran, 1 otherwise.

#include "travo/batch/Command.h"
#include "travo/batch/QuotationKeys.h"
#include "travo/batch/QuotationNumber.h"

#include "host/session/Session.h"
#include "platform/text/Text.h"
#include "travo/award/AwardChange.h"

namespace travo::batch {
namespace {

const char *const kCaption = "Adjudicar Cotización";

int run(CommandContext &ctx)
{
    // The options come out first, so that the value of --item is gone before positionals() takes
    // what is left. With "15 --item 2", numbers holds just "15".
    const bool withdraw = ctx.args.flag("--withdraw");
    std::optional<std::string> item = ctx.args.value("--item");
    std::vector<std::string> numbers = ctx.args.positionals();
    std::string error;
    if (!ctx.args.finish(&error))
        return ctx.usage(error);
    if (numbers.size() != 1 || text::clip(numbers[0]).empty())
        return ctx.usage("award lleva un número de Cotización");
    // An absent --item means the whole quotation, so a blank value is refused here and can't turn
    // into a global award.
    if (item && text::clip(*item).empty())
        return ctx.usage("--item lleva un número de item");

    const std::string number = quotationNumberArg(numbers[0]);
    host::Session &s = ctx.session;
    const std::string company = s.GLO.CIAUSR.clipped(), warehouse = s.GLO.BODEGA.clipped();
    // No result means the lookup itself failed and error has the text; an empty list means the
    // lookup worked but no quotation has the number.
    const std::optional<std::vector<std::string>> found = quotationKeys(s, number, &error);
    if (!found) {
        ctx.say(kCaption, error);
        return kFailed;
    }
    const std::vector<std::string> &keys = *found;
    if (keys.empty()) {
        ctx.say(kCaption, "No existe la Cotización " + number + " en la compañía " + company + " bodega " +
                              warehouse);
        return kFailed;
    }
    // The number alone need not be unique. With two matches the command stops before any change,
    // since it can't tell which quotation was meant.
    if (keys.size() > 1) {
        ctx.say(kCaption, "Hay " + std::to_string(keys.size()) + " Cotizaciones con el número " + number +
                              ": no se cambia nada");
        return kFailed;
    }

    // The record buffer is shared by the session, so it is cleared before the key is set and the
    // row read through CTZLLAVE0.
    s.rec.CTZ.clear();
    s.rec.CTZ.CNSCTZ = keys[0];
    if (!s.Access.CTZ.fetch("CTZLLAVE0"))
        return kFailed;
    // A copy, not a reference: it keeps the row as it was before the change, for restoring the
    // buffer and for the old status in the messages.
    const host::CTZRecord quote = s.rec.CTZ;
    const AwardMode mode = item ? AwardMode::Item : AwardMode::Global;
    AwardChange change(s, ctx.seams);

    if (!change.quotationListed()) {
        ctx.say(kCaption, "La Cotización " + number + " no está para adjudicar (estado \"" +
                              quote.STATUS.clipped() + "\", sin items evaluados ni adjudicados)");
        return kFailed;
    }
    // Puts the chosen quotation back in the shared buffer, whatever the listing check left there,
    // before the item lookup and the change.
    s.rec.CTZ = quote;
    if (item) {
        s.rec.CTZI.clear();
        // An item is found by its quotation's internal key plus its own number, so an item of
        // another quotation can't match.
        s.rec.CTZI.CNSCTZ = quote.CNSCTZ;
        s.rec.CTZI.ITEM_CTZ = text::clip(*item);
        if (!s.Access.CTZI.fetch("CTZILLAVE")) {
            ctx.say(kCaption, "No existe el item " + *item + " en la Cotización " + number);
            return kFailed;
        }
        if (!AwardChange::itemListed(s.rec.CTZI)) {
            ctx.say(kCaption, "El item " + *item + " de la Cotización " + number +
                                  " no está para adjudicar (adjudicado \"" + s.rec.CTZI.ADJUDICADO.clipped() + "\")");
            return kFailed;
        }
    }
    // Asked only once the quotation, and the item if given, are in the session's records. An award
    // skips this test.
    if (withdraw && !change.withdrawOffered(mode)) {
        ctx.say(kCaption, std::string(mode == AwardMode::Global ? "La Cotización está evaluada"
                                                                : "El item está evaluado") +
                              ": solo se puede Adjudicar");
        return kFailed;
    }

    // The second argument is true to award and false to withdraw.
    change.run(mode, !withdraw);
    if (change.ended())
        return kFailed;
    // The change is one transaction: refused, nothing of it was stored.
    if (change.failed()) {
        ctx.say(kCaption, "Cotización " + quote.NRO_CTZ.clipped() +
                              (item ? ", item " + text::clip(*item) : std::string()) +
                              ": no se guardó nada; el estado sigue \"" + quote.STATUS.clipped() + "\"");
        return kFailed;
    }
    // Reads the quotation again by its key, so that the summary sets the status now stored beside
    // the old one in quote. One item awarded and none on order gives "1 items adjudicados, 0 en
    // orden de compra".
    s.rec.CTZ.clear();
    s.rec.CTZ.CNSCTZ = quote.CNSCTZ;
    s.Access.CTZ.fetch("CTZLLAVE0");
    // Only what was stored is counted.
    const std::string summary =
        "Cotización " + quote.NRO_CTZ.clipped() + (item ? ", item " + text::clip(*item) : std::string()) + ": " +
        std::to_string(change.itemsChanged()) + (withdraw ? " items desadjudicados" : " items adjudicados") + ", " +
        std::to_string(change.itemsOnOrder()) + " en orden de compra; estado \"" + quote.STATUS.clipped() +
        "\" -> \"" + s.rec.CTZ.STATUS.clipped() + "\"";
    ctx.out << summary << "\n";
    return kOk;
}

// Constructing this object at static initialization registers the command; nothing else here
// refers to run.
RegisterCommand reg({"award", "award NRO_CTZ [--item ITEM_CTZ] [--withdraw]",
                     "Adjudica (o con --withdraw desadjudica) una cotización entera o uno de sus items", run});

} // namespace
} // namespace travo::batch
