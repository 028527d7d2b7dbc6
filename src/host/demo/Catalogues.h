#pragma once
// Catalogues shared by the demo and the scaled data set.

#include "host/demo/RowWriter.h"

namespace host::demo {

// Currencies, vias, payment forms, print templates, units and conversions
// (for each warehouse given), imputations, purchasing parameters, system
// variables, numbering series and the security users and groups.
void writeCatalogues(RowWriter &w, const char *const *warehouses, int warehouseCount);

// What a plain init made before the data set is loaded (the numbering
// counters, the report variables) gives way to the data set's own rows.
void dropInitDefaults(db::Connection &db);

// Numbering counters: next numbers after the ones the data set used.
void writeCounters(RowWriter &w, long long lastQuotation, long long lastOrder, long long lastRequisition,
                   long long lastReceipt);

} // namespace host::demo
