/*
 * Turns the rights strings kept for a table and its fields into changes on a form's controls.
 * applyFieldSecurity() fills the fields queue, reads the table's switches, and then passes each
 * field's answer through decideField(), which only computes a decision and touches no control.
 */
#include "travo/responses/FieldSecurity.h"

#include "platform/text/Text.h"
#include "travo/frame/Procedure.h"

namespace travo {

namespace {
bool on(std::string_view answer, int position)
{
    return text::sub(answer, position, 1) == "1";
}
} // namespace

FieldDecision decideField(std::string_view answer, uint8_t request)
{
    // Brought to 25 characters so that every position tested below exists even when the answer is
    // shorter.
    const std::string a = text::fit(answer, 25);
    FieldDecision d;
    d.prompt = text::clip(text::sub(a, 1, 20));
    d.disableOnChange = request == ui::Request::Change && on(a, 25);
    // The order of the tests is the precedence: with "1" at both 21 and 24 the field is hidden,
    // not disabled.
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
    const std::string switches = text::sub(text::fit(p.security().LEERSFL(table), 21), 19, 3);
    // Positions 1, 2 and 3 of switches are characters 19, 20 and 21 of the answer. Closing is
    // tested first, so it holds even when field rights are not switched on.
    if (text::sub(switches, 3, 1) == "1")
        return false;
    if (text::sub(switches, 1, 1) != "1")
        return true;
    const std::string group = text::sub(switches, 2, 1) == "0" ? std::string() : p.session().ZUL.GRUPO.clipped();
    for (const std::string &f : fields) {
        const FieldDecision d = decideField(p.security().LEERSFC(group, f, table), p.openingRequest());
        if (!d.prompt.empty())
            p.setText(f + ":PROMPT", QString::fromStdString(d.prompt));
        // Independent of the action below, so a field can be disabled for a change request and
        // also be set as required.
        if (d.disableOnChange)
            p.disable(f);
        switch (d.action) {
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
