#pragma once
// The evaluation launcher's "Aceptar", steps 2 and 3: the criteria queue
// (one range row on the quotation number when criteria are not used), the
// filter GLO:FILTRADO and the order GLO:ORDEN over the quotation headers
// of the sign-on's company and warehouse: status "2" without criteria,
// "2" or above with them.

#include "host/session/Session.h"
#include "platform/text/CString.h"

#include <string>
#include <string_view>

namespace travo {

// `status` is GLO:STATUS ("2" or "All1"); "All1" becomes "2" and the value
// it had is answered: the copy the report puts back when it starts.
std::string prepareEvaluationFilter(host::Session &session, text::CString<21> &status, bool useCriteria,
                                    std::string_view from, std::string_view to);

} // namespace travo
