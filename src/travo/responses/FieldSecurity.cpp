/*
 * Turns the answers of the security library into changes on a form's controls. readFieldRights
 * reads the switches of a table and then one answer per field, and decideField translates each
 * answer into a FieldDecision. applyFieldSecurity carries the decisions out on the window, while
 * fieldSettable reduces one to yes or no for callers without a window. Fields and decisions are
 * matched by position, so both must keep the same order.
 */
#include "travo/responses/FieldSecurity.h"

#include "platform/text/Text.h"
#include "travo/frame/Procedure.h"

namespace travo {

namespace {
// Positions count from 1. Only the character "1" means on; a blank or any other character means
// off.
bool on(std::string_view answer, int position)
{
    return text::sub(answer, position, 1) == "1";
}
} // namespace

std::vector<std::string> SecuredFields::controls() const
{
    std::vector<std::string> out;
    for (const SecuredField &f : fields)
        out.emplace_back(f.control);
    return out;
}

const SecuredFields &headerSecuredFields()
{
    // Built at the first call and shared by later ones, so the returned reference stays valid
    // until the program ends.
    static const SecuredFields f{"CTZ",
                                 {{"?CTZ:F_RESPUESTA", "Respuesta"},
                                  {"?CTZ:F_VALIDEZ", "Validez"},
                                  {"?CTZ:F_CIERRE", "Cierre"},
                                  {"?CTZ:VIA", "Via"},
                                  {"?CTZ:COMPRADOR", "Comprador"},
                                  {"?CTZ:FORMAPAGO", "Forma de Pago"},
                                  {"?CTZ:DIAS_DSCTO", "Dias Descuento"},
                                  {"?CTZ:PORC_DSCTO", "% Descuento"},
                                  {"?CTZ:TASA_MORA", "Tasa de Mora"}}};
    return f;
}

const SecuredFields &itemSecuredFields()
{
    static const SecuredFields f{"CTZI",
                                 {{"?CTZI:Q_OFRECIDA", "Cantidad Ofrecida"},
                                  {"?CTZI:UND_OFR", "Unidad"},
                                  {"?CTZI:PCIO_UNT_OFR", "Precio Unitario"},
                                  {"?CTZI:MONEDA_OFR", "Moneda"},
                                  {"?CTZI:DIAS_ENTR", "Entrega en"},
                                  {"?CTZI:N_BULTOS", "Nro Bultos"},
                                  {"?CTZI:KG_BRUTOS", "Kg Brutos"},
                                  {"?CTZI:KG_NETOS", "Kg Netos"}}};
    return f;
}

// The cost form, too, passes the item table's code.
const SecuredFields &costSecuredFields()
{
    static const SecuredFields f{"CTZI",
                                 {{"?CTZC:ITEM_CTZC", "Item"},
                                  {"?CTZC:IMPUTACION", "Imputacion del Costo"},
                                  {"?CTZC:COSTO", "Costo"}}};
    return f;
}

FieldDecision decideField(std::string_view answer, uint8_t request)
{
    // The answer is brought to 25 characters, the highest position read below, so a short or empty
    // answer simply has its later switches off.
    const std::string a = text::fit(answer, 25);
    FieldDecision d;
    d.prompt = text::clip(text::sub(a, 1, 20));
    d.disableOnChange = request == ui::Request::Change && on(a, 25);
    // One action at most is chosen, so the order is the priority: with characters 22 and 24 both
    // on, the field is hidden. Character 25 is kept apart and can be combined with any action.
    if (on(a, 24))
        d.action = FieldDecision::Action::Hide;
    else if (on(a, 21))
        d.action = FieldDecision::Action::Disable;
    else if (on(a, 22))
        d.action = FieldDecision::Action::NotRequired;
    else if (on(a, 23))
        d.action = FieldDecision::Action::Required;
    return d;
}

FieldRights readFieldRights(host::Security &security, const host::SecurityGlobals &zul, std::string_view table,
                            const std::vector<std::string> &fields, uint8_t request)
{
    FieldRights rights;
    // Sized before the early returns, so there is one decision per field even when no rights
    // apply; the caller indexes without checking.
    rights.decisions.resize(fields.size());
    // Characters 19, 20 and 21 become positions 1, 2 and 3 of switches. With "101" the form is
    // closed, because position 3 is tested first; with "110" each field is read for the user's
    // group.
    const std::string switches = text::sub(text::fit(security.LEERSFL(table), 21), 19, 3);
    if (text::sub(switches, 3, 1) == "1") {
        rights.closed = true;
        return rights;
    }
    if (text::sub(switches, 1, 1) != "1")
        return rights;
    // Only "0" drops the group; a blank here still uses the user's own.
    const std::string group = text::sub(switches, 2, 1) == "0" ? std::string() : zul.GRUPO.clipped();
    for (std::size_t i = 0; i < fields.size(); ++i)
        rights.decisions[i] = decideField(security.LEERSFC(group, fields[i], table), request);
    return rights;
}

bool fieldSettable(const FieldDecision &d)
{
    // Required and NotRequired do not stop a field from being set; they matter only for whether it
    // may stay empty.
    return !d.disableOnChange && d.action != FieldDecision::Action::Hide &&
           d.action != FieldDecision::Action::Disable;
}

bool applyFieldSecurity(Procedure &p, std::string_view table, const std::vector<std::string> &fields)
{
    host::FieldQueue &queue = p.fieldsQueue();
    queue.clear();
    for (const std::string &f : fields) {
        host::FieldQueueRow row;
        row.NOMBRECAMPO = f;
        row.ARCHIVO = std::string(table);
        queue.push_back(row);
    }
    // The queue is already filled at this point, so it lists the fields even when the form is
    // closed. No control has been touched yet.
    const FieldRights rights = readFieldRights(p.security(), p.session().ZUL, table, fields, p.openingRequest());
    if (rights.closed)
        return false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string &f = fields[i];
        const FieldDecision &d = rights.decisions[i];
        if (!d.prompt.empty())
            p.setText(f + ":PROMPT", QString::fromStdString(d.prompt));
        // Separate from the switch below, so a field can be disabled for the change request and
        // also be made required.
        if (d.disableOnChange)
            p.disable(f);
        switch (d.action) {
        // The prompt is hidden with its field, since otherwise a label would stand beside nothing.
        case FieldDecision::Action::Hide:
            p.hide(f);
            p.hide(f + ":PROMPT");
            break;
        case FieldDecision::Action::Disable:
            p.disable(f);
            break;
        case FieldDecision::Action::NotRequired:
            p.setRequired(f, false);
            break;
        case FieldDecision::Action::Required:
            p.setRequired(f, true);
            break;
        case FieldDecision::Action::None:
            break;
        }
    }
    return true;
}

} // namespace travo
