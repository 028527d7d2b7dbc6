#pragma once
// The host system variables the module reads, each as its readers ask
// LEERVSV for it; init creates the missing ones with these defaults.

#include "host/sql/SqlLibrary.h"

#include <vector>

namespace travo {

// Initial trace switch of the order generation (window and batch).
inline constexpr host::SystemVariable kGenerationTraceVariable{
    "travo:WinGenOCPDebug", 0, "Ver Generacion de Ordenes de Compra", "Numerica", "0"};
// Rounding of the quotation totals in the request report.
inline constexpr host::SystemVariable kRoundingVariable{
    "TRAVO:REDONDEO", 1, "Redondear los valores de la Cotización (1|0)", "Alfanumerica", "1"};

inline const std::vector<host::SystemVariable> &moduleSystemVariables()
{
    static const std::vector<host::SystemVariable> variables{kGenerationTraceVariable, kRoundingVariable};
    return variables;
}

} // namespace travo
