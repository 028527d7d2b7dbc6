/*
 * Stores a supplier's answer from given values instead of a form: an offer for an existing item,
 * or a new cost line. readItem must succeed before storeItem, because it leaves both the row to
 * start from and the snapshot that the save is checked against. storeCost needs no earlier read,
 * as it inserts. Both fill the session's record, pass it through fieldRightsAllow and only then
 * write. Refusals are told through the seams and come back as false.
 */
#include "travo/responses/ResponseAnswer.h"

#include "host/security/Security.h"
#include "platform/text/Text.h"
#include "travo/responses/ResponseEntry.h"
#include "travo/responses/ResponseRules.h"
#include "travo/responses/ResponseTransaction.h"

namespace travo {

namespace {
std::string shownCode(const std::string &c)
{
    // The quotes make a blank code visible in a message, where it would otherwise leave a gap.
    return "\"" + c + "\"";
}
} // namespace

// The result is false in every case, so that callers can tell the reason and leave in a single
// return statement.
bool ResponseAnswer::refuse(const std::string &text, const std::string &caption)
{
    seams_.message(text, caption, ui::Icon::Exclamation);
    return false;
}

// Completes the request against the row as it was read and makes sure a refusal is told once. With
// Failed and an error sink the sink has already spoken; any other refusal, or a Failed without a
// sink, is worded by saveRefusal.
bool ResponseAnswer::save(ui::FormRequest &request, file::FileManager &fm, const RowSnapshot &asRead)
{
    db::Error error;
    SaveResult r = completeUnchanged(request, fm, asRead, &error);
    if (r == SaveResult::Saved)
        return true;
    // A refused write has been told by the file manager's error sink.
    if (r != SaveResult::Failed || !fm.errorSink())
        refuse(saveRefusal(r, error));
    return false;
}

// Applies the user's field rights to values that did not come through a form. given maps a control
// to the wording of where its value came from, and values maps a control to the field in the
// buffer. The buffer must therefore be filled before the call. The first breach found is told and
// ends the check.
bool ResponseAnswer::fieldRightsAllow(const std::string &caption, const SecuredFields &secured, uint8_t request,
                                      const std::map<std::string, std::string> &given,
                                      const std::map<std::string, ui::Field> &values)
{
    host::DbSecurity security(s_, seams_);
    const FieldRights rights = readFieldRights(security, s_.ZUL, secured.table, secured.controls(), request);
    const std::string user = s_.ZUL.USUARIO.clipped();
    if (rights.closed)
        return refuse(std::string("La seguridad de campos de ") + secured.table + " cierra " + caption +
                          " para el usuario " + user + ": no se guarda nada",
                      caption);
    // Decisions are matched to fields by position, so the loop stops at the shorter of the two
    // lists.
    for (std::size_t k = 0; k < secured.fields.size() && k < rights.decisions.size(); ++k) {
        const SecuredField &f = secured.fields[k];
        const FieldDecision &d = rights.decisions[k];
        const std::string name = (d.prompt.empty() ? std::string(f.label) : d.prompt) + " (" + f.control + ")";
        auto option = given.find(f.control);
        // Only fields that were actually given are tested, so a hidden field nobody tried to set
        // does not block the answer.
        if (option != given.end() && !fieldSettable(d)) {
            const char *why = d.action == FieldDecision::Action::Hide      ? "está oculto"
                              : d.action == FieldDecision::Action::Disable ? "está deshabilitado"
                                                                           : "solo se puede dar al adicionar";
            return refuse("El campo " + name + " " + why + " para el usuario " + user + ": " + option->second +
                              " no se puede dar; no se guarda nada",
                          caption);
        }
        auto value = values.find(f.control);
        // Looks at the value about to be stored, given or not. A required currency already in the
        // row passes when the offer omits it. If the row has none, the message says it is empty;
        // if the offer supplied a blank one, the message names that source.
        if (d.action == FieldDecision::Action::Required && value != values.end() && value->second.empty())
            return refuse("El campo " + name + " es obligatorio y " +
                              (option != given.end() ? option->second + " no le da valor" : std::string("está vacío")) +
                              ": no se guarda nada",
                          caption);
    }
    return true;
}

bool ResponseAnswer::readItem(const host::CTZRecord &quote, std::string_view item)
{
    host::CTZIRecord &i = s_.rec.CTZI;
    const std::string number = text::clip(item);
    i.clear();
    i.CNSCTZ = quote.CNSCTZ.str();
    i.ITEM_CTZ = number;
    // A failed fetch has two meanings: with an error set the read itself failed, without one the
    // item does not exist.
    if (!s_.Access.CTZI.tryFetch(*i.def().primaryKey())) {
        if (s_.Access.CTZI.error())
            return refuse("No se pudo leer el item " + number + " de la Cotización " + quote.NRO_CTZ.clipped() + ": " +
                          text::clip(s_.Access.CTZI.error().message));
        return refuse("No existe el item " + number + " en la Cotización " + quote.NRO_CTZ.clipped());
    }
    if (!ResponseRules::itemListed(i))
        return refuse("El item " + number + " de la Cotización " + quote.NRO_CTZ.clipped() +
                      " ya no se responde (adjudicado " + shownCode(i.ADJUDICADO.clipped()) + ")");
    // Kept aside because the session's record is shared: storeItem starts again from read_, and
    // save compares with asRead_.
    read_ = i;
    asRead_.take(i);
    return true;
}

bool ResponseAnswer::storeItem(const host::CTZRecord &quote, const ItemOffer &a)
{
    host::CTZIRecord &i = s_.rec.CTZI;
    // Starting from the row as read means that whatever the offer leaves out keeps its stored
    // value.
    i = read_;
    ui::FormRequest request(s_.Access.CTZI, ui::Request::Change);
    request.open();
    std::map<std::string, std::string> given;
    auto set = [&](const char *control, const char *fallback) {
        auto source = a.sources.find(control);
        given[control] = source != a.sources.end() ? source->second : std::string(fallback);
    };
    // The quantity is the one value every offer carries; the others are written only when present,
    // and only those are marked as given.
    i.Q_OFRECIDA = a.qty;
    set("?CTZI:Q_OFRECIDA", "la cantidad ofrecida");
    if (a.price) {
        i.PCIO_UNT_OFR = *a.price;
        set("?CTZI:PCIO_UNT_OFR", "el precio");
    }
    if (a.unit) {
        // Codes are stored in capitals, so "kg" becomes "KG".
        i.UND_OFR = text::upper(text::clip(*a.unit));
        set("?CTZI:UND_OFR", "la unidad");
    }
    if (a.currency) {
        i.MONEDA_OFR = text::upper(text::clip(*a.currency));
        set("?CTZI:MONEDA_OFR", "la moneda");
    }
    if (a.days) {
        i.DIAS_ENTR = *a.days;
        set("?CTZI:DIAS_ENTR", "los días");
    }
    if (a.packages) {
        i.N_BULTOS = *a.packages;
        set("?CTZI:N_BULTOS", "los bultos");
    }
    if (a.grossKg) {
        i.KG_BRUTOS = *a.grossKg;
        set("?CTZI:KG_BRUTOS", "los kg brutos");
    }
    if (a.netKg) {
        i.KG_NETOS = *a.netKg;
        set("?CTZI:KG_NETOS", "los kg netos");
    }
    // All eight fields are passed, including those left out of the offer, so that a required one
    // that is still empty is noticed.
    if (!fieldRightsAllow(kItemCaption, itemSecuredFields(), ui::Request::Change, given,
                          {{"?CTZI:Q_OFRECIDA", ui::fieldOf(i.Q_OFRECIDA)},
                           {"?CTZI:UND_OFR", ui::fieldOf(i.UND_OFR)},
                           {"?CTZI:PCIO_UNT_OFR", ui::fieldOf(i.PCIO_UNT_OFR)},
                           {"?CTZI:MONEDA_OFR", ui::fieldOf(i.MONEDA_OFR)},
                           {"?CTZI:DIAS_ENTR", ui::fieldOf(i.DIAS_ENTR)},
                           {"?CTZI:N_BULTOS", ui::fieldOf(i.N_BULTOS)},
                           {"?CTZI:KG_BRUTOS", ui::fieldOf(i.KG_BRUTOS)},
                           {"?CTZI:KG_NETOS", ui::fieldOf(i.KG_NETOS)}}))
        return false;
    if (!save(request, s_.Access.CTZI, asRead_))
        return false;
    ResponseRules rules(s_, seams_);
    // Runs only after a successful save. A false from here therefore comes when the row has
    // already been written, and it is not undone in this method.
    return rules.afterItem(quote.CNSCTZ.str(), read_.ITEM_CTZ.str());
}

bool ResponseAnswer::storeCost(const host::CTZRecord &quote, const CostOffer &cost, std::string *numberOut)
{
    host::CTZCRecord &c = s_.rec.CTZC;
    ResponseEntry entry(s_);
    // Primed under the lock of the quotation's row, so that two answers at
    // once do not take the same number.
    const std::string number = entry.primedCostNumber(quote.CNSCTZ.str());
    ui::FormRequest request(s_.Access.CTZC, ui::Request::Insert);
    // The key is set while the request opens the new record; the imputation and amount follow once
    // it is open.
    request.open([&](file::Record &) {
        c.CNSCTZ = quote.CNSCTZ.str();
        c.ITEM_CTZC = number;
    });
    c.IMPUTACION = cost.imputation;
    c.COSTO = cost.amount;
    c.DBCR = cost.dbcr;
    std::map<std::string, std::string> given;
    for (const char *control : {"?CTZC:IMPUTACION", "?CTZC:COSTO"}) {
        auto source = cost.sources.find(control);
        given[control] = source != cost.sources.end() ? source->second : std::string(control);
    }
    // The line number is among the values but not among the given ones: it is assigned here, so a
    // right that forbids setting it does not refuse the line.
    if (!fieldRightsAllow(kCostCaption, costSecuredFields(), ui::Request::Insert, given,
                          {{"?CTZC:ITEM_CTZC", ui::fieldOf(c.ITEM_CTZC)},
                           {"?CTZC:IMPUTACION", ui::fieldOf(c.IMPUTACION)},
                           {"?CTZC:COSTO", ui::fieldOf(c.COSTO)}}))
        return false;
    if (!request.complete()) {
        // A refused write has been told by the file manager's error sink.
        if (s_.Access.CTZC.errorSink())
            return false;
        return refuse(ResponseTransaction::refusal("la línea de costo " + number, s_.Access.CTZC.error()));
    }
    // Handed out only once the line is stored; the caller may pass null if it does not need the
    // number.
    if (numberOut)
        *numberOut = number;
    return true;
}

} // namespace travo
