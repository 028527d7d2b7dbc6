// answer NRO_CTZ ...: a supplier's answer to the quotation of the signed-on
// company and warehouse with that number, stored as the response forms
// store it and followed by the same award-flag and status rules as the
// responses browse:
//   answer NRO_CTZ --response-date DD.MM.YYYY               (the header)
//   answer NRO_CTZ --item ITEM_CTZ --qty Q --price P [--unit U] [--currency M] [--days D]
//   answer NRO_CTZ --cost IMPUTACION --amount A [--dbcr DB|CR]   (a new cost line)
//   answer NRO_CTZ --from-sheet FILE.xlsx [--dry-run]   (the supplier's filled response sheet)
// Only a quotation the responses browse lists is answered, under the rights
// of that window and of its form. Anything refused is told and nothing is
// stored: exit 1.

#include "travo/batch/Command.h"
#include "travo/batch/QuotationNumber.h"

#include "host/security/Security.h"
#include "host/session/Session.h"
#include "platform/date/Date.h"
#include "platform/text/Picture.h"
#include "platform/text/Text.h"
#include "platform/ui/FormBinding.h"
#include "travo/data/StateCodes.h"
#include "travo/responses/FieldSecurity.h"
#include "travo/responses/ResponseAnswer.h"
#include "travo/responses/ResponseEntry.h"
#include "travo/responses/ResponseRules.h"
#include "travo/responses/ResponseTransaction.h"
#include "travo/responses/RowSave.h"
#include "travo/sheet/ResponseSheetImport.h"

#include <map>

namespace travo::batch {
namespace {

const char *const kCaption = "Respuestas a Cotizaciones";
// These two captions go before messages about numbers that could not be read; the other refusals
// use kCaption, or "Revise" while the response date is missing.
const char *const kItemCaption = "Respuesta de Items de Cotizacion";
const char *const kCostCaption = "Respuesta a Costos de Cotizacion";

// A typed value read as the forms read it (their binding's pictures);
// false with the forms' message otherwise.
bool readNumber(const std::string &typed, file::Type type, const char *picture, double &value, std::string &message)
{
    ui::Reading r = ui::FormBinding::read(typed, type, picture);
    if (!r.ok()) {
        message = r.error;
        return false;
    }
    if (const double *d = std::get_if<double>(&*r.value))
        value = *d;
    else if (const int64_t *i = std::get_if<int64_t>(&*r.value))
        value = double(*i);
    else
        value = 0;
    return true;
}

// The quotes keep a blank code visible in the messages, as in "" -> "X".
std::string shownCode(const std::string &c)
{
    return "\"" + c + "\"";
}

// "; estado "1" -> "2"" when the code changed; nothing when it stayed.
std::string codeChange(const std::string &name, const std::string &before, const std::string &after)
{
    return before == after ? std::string() : "; " + name + " " + shownCode(before) + " -> " + shownCode(after);
}

int refuse(CommandContext &ctx, const std::string &text, const std::string &caption = kCaption)
{
    ctx.say(caption, HeadlessSeams::oneLine(text));
    return kFailed;
}

// The quotation into CTZ; false (told) when there is not exactly one.
bool findQuotation(CommandContext &ctx, const std::string &number)
{
    host::Session &s = ctx.session;
    const std::string company = s.GLO.CIAUSR.clipped(), warehouse = s.GLO.BODEGA.clipped();
    std::vector<std::string> keys;
    auto c = s.db().query("SELECT CNSCTZ FROM CTZ WHERE COMPANIA = ? AND BODEGA = ? AND NRO_CTZ = ?",
                          {company, warehouse, number});
    if (!c) {
        refuse(ctx, "No se pudo leer la Cotización " + number + ": " + text::clip(s.db().error().message));
        return false;
    }
    while (c->next())
        keys.push_back(c->text(0));
    if (c->error()) {
        refuse(ctx, "No se pudo leer la Cotización " + number + ": " + text::clip(c->error().message));
        return false;
    }
    c.reset();
    if (keys.size() != 1) {
        refuse(ctx, keys.empty() ? "No existe la Cotización " + number + " en la compañía " + company + " bodega " +
                                       warehouse
                                 : "Hay " + std::to_string(keys.size()) + " Cotizaciones con el número " + number +
                                       ": no se cambia nada");
        return false;
    }
    s.rec.CTZ.clear();
    s.rec.CTZ.CNSCTZ = keys[0];
    if (s.Access.CTZ.tryFetch(*s.rec.CTZ.def().primaryKey()))
        return true;
    refuse(ctx, "No se pudo leer la Cotización " + number +
                    (s.Access.CTZ.error() ? ": " + text::clip(s.Access.CTZ.error().message) : ": ya no existe"));
    return false;
}

// Whether the responses browse lists the quotation in CTZ; a read the
// database refused is told and counts as not listed.
bool quotationListed(CommandContext &ctx)
{
    host::Session &s = ctx.session;
    if (!codeAbove(s.rec.CTZ.STATUS.str(), status::Generada))
        return false;
    auto c = s.db().query(std::string("SELECT 1 FROM CTZ WHERE CTZ.CNSCTZ = ? AND ") +
                              ResponseRules::quotationFilterSql(),
                          {s.rec.CTZ.CNSCTZ.clipped()});
    const bool listed = c && c->next();
    const db::Error e = !c ? s.db().error() : c->error();
    if (e)
        ctx.say(kCaption, "No se pudo leer si la Cotización " + s.rec.CTZ.NRO_CTZ.clipped() + " está para responder: " +
                              text::clip(e.message));
    return listed;
}

int answerHeader(CommandContext &ctx, const std::string &typed)
{
    host::Session &s = ctx.session;
    int32_t day = 0;
    ui::Reading r = ui::FormBinding::read(typed, file::Type::Date, "@d6.");
    if (!r.ok())
        return refuse(ctx, r.error);
    if (const db::DayNumber *d = std::get_if<db::DayNumber>(&*r.value))
        day = d->days;
    if (day == 0)
        return refuse(ctx, std::string(ResponseRules::kResponseDateNeeded) + " (--response-date DD.MM.AAAA)");
    const host::CTZRecord before = s.rec.CTZ;
    RowSnapshot asRead(s.rec.CTZ);
    // The header and the status rule it triggers are stored together.
    ResponseTransaction tx(s);
    if (!tx.active() || !tx.lockQuotation(before.CNSCTZ.str()))
        return refuse(ctx, ResponseTransaction::refusal("la respuesta", tx.error()));
    ui::FormRequest request(s.Access.CTZ, ui::Request::Change);
    request.open();
    host::CTZRecord &q = s.rec.CTZ;
    q.F_RESPUESTA = day;
    ResponseAnswer answer(s, ctx.seams);
    if (!answer.fieldRightsAllow(kCaption, headerSecuredFields(), ui::Request::Change,
                          {{"?CTZ:F_RESPUESTA", "--response-date"}},
                          {{"?CTZ:F_RESPUESTA", ui::fieldOf(q.F_RESPUESTA)},
                           {"?CTZ:F_VALIDEZ", ui::fieldOf(q.F_VALIDEZ)},
                           {"?CTZ:F_CIERRE", ui::fieldOf(q.F_CIERRE)},
                           {"?CTZ:VIA", ui::fieldOf(q.VIA)},
                           {"?CTZ:COMPRADOR", ui::fieldOf(q.COMPRADOR)},
                           {"?CTZ:FORMAPAGO", ui::fieldOf(q.FORMAPAGO)},
                           {"?CTZ:DIAS_DSCTO", ui::fieldOf(q.DIAS_DSCTO)},
                           {"?CTZ:PORC_DSCTO", ui::fieldOf(q.PORC_DSCTO)},
                           {"?CTZ:TASA_MORA", ui::fieldOf(q.TASA_MORA)}}))
        return kFailed;
    if (!answer.save(request, s.Access.CTZ, asRead))
        return kFailed;
    ResponseRules rules(s, ctx.seams);
    if (!rules.afterHeader(before.CNSCTZ.str()))
        return kFailed;
    if (!tx.commit())
        return refuse(ctx, ResponseTransaction::refusal("la respuesta", tx.error()));
    ctx.out << "Cotización " << before.NRO_CTZ.clipped() << ": respuesta " << date::formatDmy(day)
            << codeChange("estado", before.STATUS.clipped(), s.rec.CTZ.STATUS.clipped()) << "\n";
    return kOk;
}

// The answer as typed, not yet read through the pictures. An option that was not given leaves its
// stored field alone. A unit or currency given as blanks skips the table lookup and empties the
// field.
struct ItemAnswer {
    std::string item, qty, price;
    std::optional<std::string> unit, currency, days;
};

int answerItem(CommandContext &ctx, const ItemAnswer &a)
{
    host::Session &s = ctx.session;
    const host::CTZRecord quote = s.rec.CTZ;
    if (quote.F_RESPUESTA == 0)
        return refuse(ctx, "Debe Responder la Cotizacion", "Revise");

    ResponseAnswer answer(s, ctx.seams);
    if (!answer.readItem(quote, a.item))
        return kFailed;
    const host::CTZIRecord before = s.rec.CTZI;

    // An empty entry reads as 0, which withdraws the offer: a quantity left
    // out is not taken for one.
    if (text::clip(a.qty).find_first_not_of(' ') == std::string::npos)
        return refuse(ctx, "Falta la cantidad ofrecida (--qty); una cantidad de 0 retira la oferta", kItemCaption);
    std::string message;
    double qty = 0, price = 0, days = 0;
    if (!readNumber(a.qty, file::Type::Real, "@n12.2", qty, message) ||
        !readNumber(a.price, file::Type::Real, "@n13.2", price, message) ||
        (a.days && !readNumber(*a.days, file::Type::Long, "@n4", days, message)))
        return refuse(ctx, message, kItemCaption);
    ResponseEntry entry(s);
    if (a.unit && !text::clip(*a.unit).empty() && !entry.findUnit(text::upper(*a.unit)))
        return refuse(ctx, "La unidad " + text::clip(*a.unit) + " no existe en la tabla de Unidades");
    if (a.currency && !text::clip(*a.currency).empty() && !entry.findCurrency(text::upper(*a.currency)))
        return refuse(ctx, "La moneda " + text::clip(*a.currency) + " no existe en la tabla de Monedas");

    ItemOffer offer;
    offer.item = a.item;
    offer.qty = qty;
    offer.price = price;
    offer.unit = a.unit;
    offer.currency = a.currency;
    if (a.days)
        offer.days = int32_t(days);
    offer.sources = {{"?CTZI:Q_OFRECIDA", "--qty"}, {"?CTZI:PCIO_UNT_OFR", "--price"}, {"?CTZI:UND_OFR", "--unit"},
                     {"?CTZI:MONEDA_OFR", "--currency"}, {"?CTZI:DIAS_ENTR", "--days"}};
    // The offer and the award-flag and status rules it triggers are stored
    // together.
    const std::string what = "la respuesta del item " + before.ITEM_CTZ.clipped();
    ResponseTransaction tx(s);
    if (!tx.active() || !tx.lockQuotation(quote.CNSCTZ.str()))
        return refuse(ctx, ResponseTransaction::refusal(what, tx.error()));
    if (!answer.storeItem(quote, offer))
        return kFailed;
    if (!tx.commit())
        return refuse(ctx, ResponseTransaction::refusal(what, tx.error()));
    s.rec.CTZ.clear();
    s.rec.CTZ.CNSCTZ = quote.CNSCTZ.str();
    s.Access.CTZ.tryFetch(*s.rec.CTZ.def().primaryKey());
    ctx.out << "Cotización " << quote.NRO_CTZ.clipped() << ", item " << before.ITEM_CTZ.clipped()
            << ": ofrecida " << text::numberText(qty) << " a " << text::numberText(price)
            << codeChange("adjudicado", before.ADJUDICADO.clipped(), s.rec.CTZI.ADJUDICADO.clipped())
            << codeChange("estado", quote.STATUS.clipped(), s.rec.CTZ.STATUS.clipped()) << "\n";
    return kOk;
}

int answerCost(CommandContext &ctx, const std::string &imputation, const std::string &amount,
               const std::optional<std::string> &dbcr)
{
    host::Session &s = ctx.session;
    const host::CTZRecord quote = s.rec.CTZ;
    if (quote.F_RESPUESTA == 0)
        return refuse(ctx, "Debe Responder la Cotizacion", "Revise");
    std::string message;
    double cost = 0;
    if (!readNumber(amount, file::Type::Real, "@n-12.2", cost, message))
        return refuse(ctx, message, kCostCaption);
    const std::string kind = dbcr ? text::upper(text::clip(*dbcr)) : std::string();
    if (dbcr && kind != "DB" && kind != "CR")
        return refuse(ctx, "--dbcr es DB o CR, no " + *dbcr);
    ResponseEntry entry(s);
    if (text::clip(imputation).empty() && cost == 0)
        return refuse(ctx, ResponseRules::kCostLineEmpty, kCostCaption);
    if (text::clip(imputation).empty() || !entry.findImputation(text::upper(imputation)))
        return refuse(ctx, "La imputación " + text::clip(imputation) +
                               " no existe en la tabla de Imputaciones de la compañía " + s.GLO.CIAUSR.clipped());

    // The line is numbered and added under the lock of the quotation's row.
    ResponseTransaction tx(s);
    if (!tx.active() || !tx.lockQuotation(quote.CNSCTZ.str()))
        return refuse(ctx, ResponseTransaction::refusal("la línea de costo", tx.error()));
    ResponseAnswer answer(s, ctx.seams);
    std::string number;
    if (!answer.storeCost(quote, {s.rec.IPF.IMPUTACION.str(), cost, kind, {{"?CTZC:IMPUTACION", "--cost"}, {"?CTZC:COSTO", "--amount"}}},
                          &number))
        return kFailed;
    if (!tx.commit())
        return refuse(ctx, ResponseTransaction::refusal("la línea de costo " + number, tx.error()));
    ctx.out << "Cotización " << quote.NRO_CTZ.clipped() << ": costo " << number << " " << s.rec.CTZC.IMPUTACION.clipped()
            << " " << text::numberText(cost) << (kind.empty() ? "" : " " + kind) << "\n";
    return kOk;
}

// The filled response sheet: what it will change first, item by item, then
// (without --dry-run) the whole answer stored in one transaction.
int answerFromSheet(CommandContext &ctx, const std::string &file, bool dryRun)
{
    ResponseSheetImport sheet(ctx.session, ctx.seams);
    if (!sheet.read(QString::fromStdString(file)))
        return refuse(ctx, sheet.refusal().text, sheet.refusal().caption);
    for (const std::string &line : sheet.changes())
        ctx.out << line << "\n";
    if (dryRun) {
        ctx.out << "--dry-run: no se guardó nada\n";
        return kOk;
    }
    std::vector<std::string> done;
    if (!sheet.store(&done))
        return kFailed;
    for (const std::string &line : done)
        ctx.out << line << "\n";
    return kOk;
}

int run(CommandContext &ctx)
{
    Args &args = ctx.args;
    std::optional<std::string> responseDate = args.value("--response-date");
    ItemAnswer item;
    std::optional<std::string> itemNo = args.value("--item");
    std::optional<std::string> qty = args.value("--qty"), price = args.value("--price");
    item.unit = args.value("--unit");
    item.currency = args.value("--currency");
    item.days = args.value("--days");
    std::optional<std::string> cost = args.value("--cost"), amount = args.value("--amount");
    std::optional<std::string> dbcr = args.value("--dbcr");
    std::optional<std::string> fromSheet = args.value("--from-sheet");
    const bool dryRun = args.flag("--dry-run");
    std::vector<std::string> numbers = args.positionals();
    std::string error;
    if (!args.finish(&error))
        return ctx.usage(error);
    if (numbers.size() != 1 || text::clip(numbers[0]).empty())
        return ctx.usage("answer lleva un número de Cotización");
    const int paths = int(responseDate.has_value()) + int(itemNo.has_value()) + int(cost.has_value()) +
                      int(fromSheet.has_value());
    if (paths != 1)
        return ctx.usage("answer lleva una de --response-date, --item, --cost o --from-sheet");
    if (dryRun && !fromSheet)
        return ctx.usage("--dry-run va con --from-sheet");
    if (fromSheet && text::clip(*fromSheet).empty())
        return ctx.usage("--from-sheet lleva el archivo .xlsx de la respuesta");
    if (itemNo && (!qty || !price))
        return ctx.usage("--item lleva --qty y --price");
    if (!itemNo && (qty || price || item.unit || item.currency || item.days))
        return ctx.usage("--qty, --price, --unit, --currency y --days van con --item");
    if (cost && !amount)
        return ctx.usage("--cost lleva --amount");
    if (!cost && (amount || dbcr))
        return ctx.usage("--amount y --dbcr van con --cost");

    // The rights of the browse and of the form (procedure, add or change,
    // control security) were checked before this ran (ctx.road, whose last
    // window is the form); ZUL holds the form's. The form's field-level
    // security of the entries given goes here, before anything is read.
    host::Session &s = ctx.session;
    const std::string number = quotationNumberArg(numbers[0]);
    if (!findQuotation(ctx, number))
        return kFailed;
    if (!quotationListed(ctx))
        return refuse(ctx, "La Cotización " + number + " no está para responder (estado " +
                               shownCode(s.rec.CTZ.STATUS.clipped()) + ", sin items por adjudicar)");
    if (responseDate)
        return answerHeader(ctx, *responseDate);
    if (fromSheet)
        return answerFromSheet(ctx, *fromSheet, dryRun);
    if (itemNo) {
        item.item = *itemNo;
        item.qty = *qty;
        item.price = *price;
        return answerItem(ctx, item);
    }
    return answerCost(ctx, *cost, *amount, dbcr);
}

RegisterCommand reg({"answer",
                     "answer NRO_CTZ (--response-date DD.MM.AAAA | --item ITEM_CTZ --qty Q --price P [--unit U] "
                     "[--currency M] [--days D] | --cost IMPUTACION --amount A [--dbcr DB|CR] | --from-sheet HOJA.xlsx "
                     "[--dry-run])",
                     "Registra la respuesta de un proveedor: la fecha de respuesta, la oferta de un item, una "
                     "línea de costo o la hoja de respuesta llena",
                     run});

} // namespace
} // namespace travo::batch
