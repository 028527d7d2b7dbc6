// answer NRO_CTZ ...: a supplier's answer to the quotation of the signed-on
// company and warehouse with that number, stored as the response forms
// store it and followed by the same award-flag and status rules as the
// responses browse:
//   answer NRO_CTZ --response-date DD.MM.YYYY               (the header)
//   answer NRO_CTZ --item ITEM_CTZ --qty Q --price P [--unit U] [--currency M] [--days D]
//   answer NRO_CTZ --cost IMPUTACION --amount A [--dbcr DB|CR]   (a new cost line)
// Only a quotation the responses browse lists is answered, under the rights
// of that window and of its form. Anything refused is told and nothing is
// stored: exit 1.

#include "travo/batch/Command.h"

#include "host/security/Security.h"
#include "host/session/Session.h"
#include "platform/date/Date.h"
#include "platform/text/Picture.h"
#include "platform/text/Text.h"
#include "platform/ui/FormBinding.h"
#include "travo/data/StateCodes.h"
#include "travo/responses/FieldSecurity.h"
#include "travo/responses/ResponseEntry.h"
#include "travo/responses/ResponseRules.h"
#include "travo/responses/ResponseTransaction.h"
#include "travo/responses/RowSave.h"

#include <map>

namespace travo::batch {
namespace {

const char *const kCaption = "Respuestas a Cotizaciones";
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

std::string shownCode(const std::string &c)
{
    return "\"" + c + "\"";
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

// Stores the change of the buffer's row as a form does, while the stored
// row is still the one read into `asRead`; false (told) on a refusal.
bool save(CommandContext &ctx, ui::FormRequest &request, file::FileManager &fm, const RowSnapshot &asRead)
{
    db::Error error;
    SaveResult r = completeUnchanged(request, fm, asRead, &error);
    if (r == SaveResult::Saved)
        return true;
    // A refused write has been told by the file manager's error sink.
    if (r != SaveResult::Failed || !fm.errorSink())
        ctx.say(kCaption, HeadlessSeams::oneLine(saveRefusal(r, error)));
    return false;
}

// The field-level security of the form the answer stands for, over the
// form's fields (`secured`), as the form applies it when it opens: rights
// that close the form store nothing; a field hidden, disabled or
// change-only (on a change) cannot be set; a required one must hold a
// value once the answer is in the buffer. `given` maps the fields the
// answer sets to their options, `values` gives each field's buffer value.
// False (told, the field named) on a refusal.
bool fieldRightsAllow(CommandContext &ctx, const std::string &caption, const SecuredFields &secured,
                      uint8_t request, const std::map<std::string, std::string> &given,
                      const std::map<std::string, ui::Field> &values)
{
    host::Session &s = ctx.session;
    host::DbSecurity security(s, ctx.seams);
    const FieldRights rights = readFieldRights(security, s.ZUL, secured.table, secured.controls(), request);
    const std::string user = s.ZUL.USUARIO.clipped();
    if (rights.closed) {
        refuse(ctx, std::string("La seguridad de campos de ") + secured.table + " cierra " + caption +
                        " para el usuario " + user + ": no se guarda nada",
               caption);
        return false;
    }
    for (std::size_t k = 0; k < secured.fields.size(); ++k) {
        const SecuredField &f = secured.fields[k];
        const FieldDecision &d = rights.decisions[k];
        const std::string name = (d.prompt.empty() ? std::string(f.label) : d.prompt) + " (" + f.control + ")";
        auto option = given.find(f.control);
        if (option != given.end() && !fieldSettable(d)) {
            const char *why = d.action == FieldDecision::Action::Hide      ? "está oculto"
                              : d.action == FieldDecision::Action::Disable ? "está deshabilitado"
                                                                           : "solo se puede dar al adicionar";
            refuse(ctx, "El campo " + name + " " + why + " para el usuario " + user + ": " + option->second +
                            " no se puede dar; no se guarda nada",
                   caption);
            return false;
        }
        auto value = values.find(f.control);
        if (d.action == FieldDecision::Action::Required && value != values.end() && value->second.empty()) {
            refuse(ctx, "El campo " + name + " es obligatorio y " +
                            (option != given.end() ? option->second + " no le da valor" : std::string("está vacío")) +
                            ": no se guarda nada",
                   caption);
            return false;
        }
    }
    return true;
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
    if (!fieldRightsAllow(ctx, kCaption, headerSecuredFields(), ui::Request::Change,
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
    if (!save(ctx, request, s.Access.CTZ, asRead))
        return kFailed;
    ResponseRules rules(s, ctx.seams);
    if (!rules.afterHeader(before.CNSCTZ.str()))
        return kFailed;
    if (!tx.commit())
        return refuse(ctx, ResponseTransaction::refusal("la respuesta", tx.error()));
    ctx.out << "Cotización " << before.NRO_CTZ.clipped() << ": respuesta " << date::formatDmy(day) << "; estado "
            << shownCode(before.STATUS.clipped()) << " -> " << shownCode(s.rec.CTZ.STATUS.clipped()) << "\n";
    return kOk;
}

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

    host::CTZIRecord &i = s.rec.CTZI;
    i.clear();
    i.CNSCTZ = quote.CNSCTZ.str();
    i.ITEM_CTZ = text::clip(a.item);
    if (!s.Access.CTZI.tryFetch(*i.def().primaryKey())) {
        if (s.Access.CTZI.error())
            return refuse(ctx, "No se pudo leer el item " + a.item + " de la Cotización " + quote.NRO_CTZ.clipped() +
                                   ": " + text::clip(s.Access.CTZI.error().message));
        return refuse(ctx, "No existe el item " + a.item + " en la Cotización " + quote.NRO_CTZ.clipped());
    }
    if (!ResponseRules::itemListed(i))
        return refuse(ctx, "El item " + a.item + " de la Cotización " + quote.NRO_CTZ.clipped() +
                               " ya no se responde (adjudicado " + shownCode(i.ADJUDICADO.clipped()) + ")");
    const host::CTZIRecord before = i;
    RowSnapshot asRead(i);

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

    i = before;
    // The offer and the award-flag and status rules it triggers are stored
    // together.
    const std::string what = "la respuesta del item " + before.ITEM_CTZ.clipped();
    ResponseTransaction tx(s);
    if (!tx.active() || !tx.lockQuotation(quote.CNSCTZ.str()))
        return refuse(ctx, ResponseTransaction::refusal(what, tx.error()));
    ui::FormRequest request(s.Access.CTZI, ui::Request::Change);
    request.open();
    i.Q_OFRECIDA = qty;
    i.PCIO_UNT_OFR = price;
    if (a.unit)
        i.UND_OFR = text::upper(text::clip(*a.unit));
    if (a.currency)
        i.MONEDA_OFR = text::upper(text::clip(*a.currency));
    if (a.days)
        i.DIAS_ENTR = int32_t(days);
    std::map<std::string, std::string> given = {{"?CTZI:Q_OFRECIDA", "--qty"}, {"?CTZI:PCIO_UNT_OFR", "--price"}};
    if (a.unit)
        given["?CTZI:UND_OFR"] = "--unit";
    if (a.currency)
        given["?CTZI:MONEDA_OFR"] = "--currency";
    if (a.days)
        given["?CTZI:DIAS_ENTR"] = "--days";
    if (!fieldRightsAllow(ctx, kItemCaption, itemSecuredFields(), ui::Request::Change, given,
                          {{"?CTZI:Q_OFRECIDA", ui::fieldOf(i.Q_OFRECIDA)},
                           {"?CTZI:UND_OFR", ui::fieldOf(i.UND_OFR)},
                           {"?CTZI:PCIO_UNT_OFR", ui::fieldOf(i.PCIO_UNT_OFR)},
                           {"?CTZI:MONEDA_OFR", ui::fieldOf(i.MONEDA_OFR)},
                           {"?CTZI:DIAS_ENTR", ui::fieldOf(i.DIAS_ENTR)},
                           {"?CTZI:N_BULTOS", ui::fieldOf(i.N_BULTOS)},
                           {"?CTZI:KG_BRUTOS", ui::fieldOf(i.KG_BRUTOS)},
                           {"?CTZI:KG_NETOS", ui::fieldOf(i.KG_NETOS)}}))
        return kFailed;
    if (!save(ctx, request, s.Access.CTZI, asRead))
        return kFailed;
    ResponseRules rules(s, ctx.seams);
    if (!rules.afterItem(quote.CNSCTZ.str(), before.ITEM_CTZ.str()))
        return kFailed;
    if (!tx.commit())
        return refuse(ctx, ResponseTransaction::refusal(what, tx.error()));
    s.rec.CTZ.clear();
    s.rec.CTZ.CNSCTZ = quote.CNSCTZ.str();
    s.Access.CTZ.tryFetch(*s.rec.CTZ.def().primaryKey());
    ctx.out << "Cotización " << quote.NRO_CTZ.clipped() << ", item " << before.ITEM_CTZ.clipped()
            << ": ofrecida " << text::numberText(qty) << " a " << text::numberText(price) << "; adjudicado "
            << shownCode(before.ADJUDICADO.clipped()) << " -> " << shownCode(s.rec.CTZI.ADJUDICADO.clipped())
            << "; estado " << shownCode(quote.STATUS.clipped()) << " -> " << shownCode(s.rec.CTZ.STATUS.clipped())
            << "\n";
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

    host::CTZCRecord &c = s.rec.CTZC;
    // The number is primed and the line added under the lock of the
    // quotation's row, so that two answers at once do not take the same
    // number.
    ResponseTransaction tx(s);
    if (!tx.active() || !tx.lockQuotation(quote.CNSCTZ.str()))
        return refuse(ctx, ResponseTransaction::refusal("la línea de costo", tx.error()));
    const std::string number = entry.primedCostNumber(quote.CNSCTZ.str());
    const std::string imputationCode = s.rec.IPF.IMPUTACION.str();
    ui::FormRequest request(s.Access.CTZC, ui::Request::Insert);
    request.open([&](file::Record &) {
        c.CNSCTZ = quote.CNSCTZ.str();
        c.ITEM_CTZC = number;
    });
    c.IMPUTACION = imputationCode;
    c.COSTO = cost;
    c.DBCR = kind;
    if (!fieldRightsAllow(ctx, kCostCaption, costSecuredFields(), ui::Request::Insert,
                          {{"?CTZC:IMPUTACION", "--cost"}, {"?CTZC:COSTO", "--amount"}},
                          {{"?CTZC:ITEM_CTZC", ui::fieldOf(c.ITEM_CTZC)},
                           {"?CTZC:IMPUTACION", ui::fieldOf(c.IMPUTACION)},
                           {"?CTZC:COSTO", ui::fieldOf(c.COSTO)}}))
        return kFailed;
    if (!request.complete()) {
        // A refused write has been told by the file manager's error sink.
        if (s.Access.CTZC.errorSink())
            return kFailed;
        return refuse(ctx, ResponseTransaction::refusal("la línea de costo " + number, s.Access.CTZC.error()));
    }
    if (!tx.commit())
        return refuse(ctx, ResponseTransaction::refusal("la línea de costo " + number, tx.error()));
    ctx.out << "Cotización " << quote.NRO_CTZ.clipped() << ": costo " << number << " " << c.IMPUTACION.clipped()
            << " " << text::numberText(cost) << (kind.empty() ? "" : " " + kind) << "\n";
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
    std::vector<std::string> numbers = args.positionals();
    std::string error;
    if (!args.finish(&error))
        return ctx.usage(error);
    if (numbers.size() != 1 || text::clip(numbers[0]).empty())
        return ctx.usage("answer lleva un número de Cotización");
    const int paths = int(responseDate.has_value()) + int(itemNo.has_value()) + int(cost.has_value());
    if (paths != 1)
        return ctx.usage("answer lleva una de --response-date, --item o --cost");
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
    const std::string number = text::clip(numbers[0]);
    if (!findQuotation(ctx, number))
        return kFailed;
    if (!quotationListed(ctx))
        return refuse(ctx, "La Cotización " + number + " no está para responder (estado " +
                               shownCode(s.rec.CTZ.STATUS.clipped()) + ", sin items por adjudicar)");
    if (responseDate)
        return answerHeader(ctx, *responseDate);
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
                     "[--currency M] [--days D] | --cost IMPUTACION --amount A [--dbcr DB|CR])",
                     "Registra la respuesta de un proveedor: la fecha de respuesta, la oferta de un item o una "
                     "línea de costo",
                     run});

} // namespace
} // namespace travo::batch
