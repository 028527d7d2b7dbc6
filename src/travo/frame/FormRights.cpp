/*
 * Copies a session's rights into a small value and later checks a form's request against that
 * copy, telling the user only on refusal.
 */
#include "travo/frame/FormRights.h"

#include "host/security/Security.h"
#include "host/session/Session.h"
#include "platform/ui/Request.h"
#include "platform/ui/Seams.h"

namespace travo {

FormRights FormRights::of(const host::SecurityGlobals &zul)
{
    // Any non-zero value counts as granted, not just 1.
    return {zul.A_ADI != 0, zul.A_MOD != 0, zul.A_BOR != 0};
}

bool FormRights::mayStore(uint8_t request, ui::Seams &seams, const std::string &caption) const
{
    // One right decides: an Insert with add false is refused even when change and remove are true.
    const bool may = request == ui::Request::Insert   ? add
                     : request == ui::Request::Change ? change
                     : request == ui::Request::Delete ? remove
                                                      : true;
    if (!may)
        seams.message(host::kNoRightsText, caption, ui::Icon::Exclamation, ui::Ok);
    return may;
}

} // namespace travo
