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

// Runs the step over `fields` (control names, in window order) of the
// procedure's window and fills its fields queue with them and `table`.
// False when the rights close the form.
bool applyFieldSecurity(Procedure &procedure, std::string_view table, const std::vector<std::string> &fields);

} // namespace travo
