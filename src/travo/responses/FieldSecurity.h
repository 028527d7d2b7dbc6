#pragma once
// Field-level security of the response forms: the rights an administrator
// set for a table's fields (ZUL045, kept by the host security library) are
// applied to the form's field controls when it opens.
//
// LEERSFL(table) characters 19 to 21: apply field rights; use the user's
// group ("0" = the rights for every group); close the form at once.
// LEERSFC(group, field, table) characters 1 to 20 replace the field's
// prompt text; character 25 disables the field on a change request; then
// the first of 24 hide, 21 disable, 22 not required, 23 required applies.

#include "host/security/Security.h"
#include "host/session/Session.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace travo {

class Procedure;

struct FieldDecision {
    enum class Action { None, Hide, Disable, NotRequired, Required };
    std::string prompt;              // empty: the prompt stays
    bool disableOnChange = false;    // character 25 on a change request
    Action action = Action::None;
};

// What one LEERSFC answer does to its field on the given request.
FieldDecision decideField(std::string_view answer, uint8_t request);

// The step's reading for `fields` of `table` (the user's group in `zul`):
// whether the rights close the form, and each field's decision, in order
// (none when no per-field rights apply).
struct FieldRights {
    bool closed = false;
    std::vector<FieldDecision> decisions;
};
FieldRights readFieldRights(host::Security &security, const host::SecurityGlobals &zul, std::string_view table,
                            const std::vector<std::string> &fields, uint8_t request);

// Whether a field under `d` may be set on a request without a window (the
// batch): not a hidden or disabled one, nor a change-only one on a change.
bool fieldSettable(const FieldDecision &d);

// The fields each response form runs the step over, in window order, with
// their table code and the prompt the form shows them with; the batch's
// answer applies the same rights over the same fields.
struct SecuredField {
    const char *control;   // "?CTZI:Q_OFRECIDA"
    const char *label;     // "Cantidad Ofrecida"
};
struct SecuredFields {
    const char *table;     // the code the form passes
    std::vector<SecuredField> fields;
    std::vector<std::string> controls() const;
};
const SecuredFields &headerSecuredFields();
const SecuredFields &itemSecuredFields();
const SecuredFields &costSecuredFields();

// Runs the step over `fields` (control names, in window order) of the
// procedure's window and fills its fields queue with them and `table`.
// False when the rights close the form.
bool applyFieldSecurity(Procedure &procedure, std::string_view table, const std::vector<std::string> &fields);

} // namespace travo
