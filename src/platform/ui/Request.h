#pragma once
// The request a procedure is called with (GlobalRequest) and the response it
// leaves (GlobalResponse).

#include <cstdint>

namespace ui {

// Request codes of GlobalRequest.
namespace Request {
constexpr uint8_t None = 0;
constexpr uint8_t Insert = 1;
constexpr uint8_t Change = 2;
constexpr uint8_t Delete = 3;
constexpr uint8_t Select = 4;
constexpr uint8_t View = 6;
}
// Response codes of GlobalResponse.
constexpr int RequestCompleted = 1;
constexpr int RequestCancelled = 2;

} // namespace ui
