#pragma once
// The host's --screenshots opens every procedure from its menu entry. A
// procedure normally called from another one would open empty; before its
// picture this puts into the session what its caller hands it: a row of the
// database in the record buffers (the first one the caller could have
// chosen), the request, and the module-wide values the caller sets.

#include <string>

namespace host { class Session; }

namespace travo {

class Module;

// `procedure` as registered ("FrmCTZIrpt"; case-insensitive, "TRAVO:"
// ignored). Does nothing for a procedure started from the menu or when the
// database holds no fitting row.
void preparePicture(const std::string &procedure, host::Session &session, Module &module);

} // namespace travo
