#pragma once
// The host system variables the module reads, each as its readers ask
// LEERVSV for it; init creates the missing ones with these defaults (the
// whole list: travo::moduleSystemVariables, travo/ModuleRows.h; the
// generation's trace switch is named after the generation's security
// name: genocp::traceVariable, travo/orders/OrderGeneration.h).

#include "host/sql/SqlLibrary.h"

#include <vector>

namespace travo {

// Rounding of the quotation totals in the request report.
inline constexpr host::SystemVariable kRoundingVariable{
    "TRAVO:REDONDEO", 1, "Redondear los valores de la Cotización (1|0)", "Alfanumerica", "1"};

// The company's currency (an MND code): the one the exchange rates convert
// to, itself at 1.
inline constexpr host::SystemVariable kCompanyCurrencyVariable{
    "TRAVO:MONEDA", 1, "Moneda de la compañía (código de MND)", "Alfanumerica", "COP"};

} // namespace travo
