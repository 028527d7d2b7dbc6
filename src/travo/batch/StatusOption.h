#pragma once
// The --status S option of the list commands: "All", "All1", a state code
// from "1" to "5", or blank for the quotations never printed.

#include <string>
#include <string_view>

namespace travo::batch {

bool knownStatusSelection(std::string_view s);
// The refusal of an unknown selection, for the user.
std::string unknownStatusText(const std::string &s);

} // namespace travo::batch
