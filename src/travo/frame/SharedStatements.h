#pragma once
// Statements several procedures of the module send alike.

#include "host/session/Session.h"

#include <string>
#include <string_view>

namespace travo::statements {

// The items of the quotation `cnsctz`, as the request printing, the
// evaluation report and the award send it.
std::string quotationItems(host::Session &session, std::string_view cnsctz);

} // namespace travo::statements
