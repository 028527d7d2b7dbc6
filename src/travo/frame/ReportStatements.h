#pragma once
// Statements the module's reports share.

#include "host/session/Session.h"

#include <string>
#include <string_view>

namespace travo::reportstatements {

// The items of the quotation `cnsctz`, as the request printing and the
// evaluation report both send it.
std::string quotationItems(host::Session &session, std::string_view cnsctz);

} // namespace travo::reportstatements
