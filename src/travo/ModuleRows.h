#pragma once
// What the module hands over to the demo and benchmark data loaded for it:
// its procedures by security name (from the export list) and the system
// variables it reads, with what their first read would create.

#include "host/demo/DemoData.h"

namespace travo {

const host::demo::ModuleRows &moduleRows();

} // namespace travo
