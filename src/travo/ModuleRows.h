#pragma once
// What the module hands over to the demo and benchmark data loaded for it:
// its procedures by security name (from the export list) and the system
// variables it reads, with what their first read would create.

#include "host/demo/DemoData.h"
#include "host/sql/SqlLibrary.h"

#include <vector>

namespace travo {

// The system variables the module reads: the generation's trace switch,
// the request report's rounding, the company's currency.
const std::vector<host::SystemVariable> &moduleSystemVariables();

const host::demo::ModuleRows &moduleRows();

} // namespace travo
