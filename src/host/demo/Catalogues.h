#pragma once
// Catalogues shared by the demo and the scaled data set.

#include "host/demo/DemoData.h"
#include "host/demo/RowWriter.h"

namespace host::demo {

// Currencies, vias, payment forms, print templates, units and conversions
// (for each warehouse given), imputations, purchasing parameters, system
// variables, numbering series and the security users and groups. Rows there
// already (a plain init's administrator and group, company, warehouse and
// site, numbering series, "Rpt:Logo") are kept; the rest is added.
// The module's procedures and system variables come from `module`.
void writeCatalogues(RowWriter &w, const char *const *warehouses, int warehouseCount, const ModuleRows &module);

// Numbering counters: next numbers after the ones the data set used; a
// counter there already is kept and only moved forward to them.
void writeCounters(RowWriter &w, long long lastQuotation, long long lastOrder, long long lastRequisition,
                   long long lastReceipt);

} // namespace host::demo
