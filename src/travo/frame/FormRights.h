#pragma once
// The add, change and delete rights a form was opened under (ZUL.A_ADI,
// A_MOD, A_BOR), read when it prepares: a form it calls sets ZUL to its
// own. mayStore() tells whether the form's opening request may store, and
// says so through the seams when it may not.
//
//   rights_ = FormRights::of(session().ZUL);
//   ...
//   if (!rights_.mayStore(openingRequest(), seams(), securityName())) return;

#include <cstdint>
#include <string>

namespace host { struct SecurityGlobals; }
namespace ui { class Seams; }

namespace travo {

struct FormRights {
    bool add = false, change = false, remove = false;

    static FormRights of(const host::SecurityGlobals &zul);
    // Insert needs add, change change and delete delete; any other request
    // stores nothing and may. Refused: kNoRightsText, captioned `caption`.
    bool mayStore(uint8_t request, ui::Seams &seams, const std::string &caption) const;
};

} // namespace travo
