#pragma once
// The quotations a command names by number: their keys in the session's
// company and warehouse.

#include <optional>
#include <string>
#include <vector>

namespace host { class Session; }

namespace travo::batch {

// The CTZ:CNSCTZ of every quotation numbered `number` (NRO_CTZ, as given)
// in GLO:CIAUSR and GLO:BODEGA; none when there is none, nullopt with
// `error` set when the read failed.
std::optional<std::vector<std::string>> quotationKeys(host::Session &s, const std::string &number, std::string *error);

} // namespace travo::batch
