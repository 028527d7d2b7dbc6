#pragma once
// State codes of quotations (CTZ.STATUS) and quotation items
// (CTZI.ADJUDICADO). Codes are one-character texts compared upper-cased
// and without trailing blanks, so blank sorts below "1".

#include <string>
#include <string_view>

namespace travo {

namespace status {
inline constexpr std::string_view Generada = "";
inline constexpr std::string_view Impresa = "1";
inline constexpr std::string_view Respuesta = "2";
inline constexpr std::string_view Evaluada = "3";
inline constexpr std::string_view Adjudicada = "4";
inline constexpr std::string_view ConOrden = "5";
} // namespace status

namespace adjudicado {
inline constexpr std::string_view Printed = "1";   // request printed, no valid offer
inline constexpr std::string_view Offered = "2";   // offer entered
inline constexpr std::string_view Evaluated = "3"; // evaluated, not awarded
inline constexpr std::string_view Awarded = "4";
inline constexpr std::string_view Ordered = "5";   // on a purchase order
} // namespace adjudicado

// The code as it is compared: upper-cased, trailing blanks removed.
std::string normalizeCode(std::string_view code);

// a and b compared as codes: <0, 0, >0.
int compareCodes(std::string_view a, std::string_view b);
inline bool codeEquals(std::string_view a, std::string_view b) { return compareCodes(a, b) == 0; }
inline bool codeBelow(std::string_view a, std::string_view b) { return compareCodes(a, b) < 0; }
inline bool codeAbove(std::string_view a, std::string_view b) { return compareCodes(a, b) > 0; }

// Text shown for a quotation status: "Generada" ... "Con Orden", "Recibida"
// for any other code.
std::string_view quotationStatusText(std::string_view code);

} // namespace travo
