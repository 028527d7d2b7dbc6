#pragma once
// A quotation number as every command takes it: typed without its zeros
// ("8") it is the quotation 00000008, as the criteria and the comparison
// window read it.

#include <string>

namespace travo::batch {

// Digits only, fewer than 8: zero-filled to 8; anything else as typed;
// clipped.
std::string quotationNumberArg(const std::string &typed);

} // namespace travo::batch
