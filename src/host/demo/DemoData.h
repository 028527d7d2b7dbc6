#pragma once
// The demo company and the benchmark data generator.
//
// The demo is a small distributor ("Distribuidora Andina de Suministros")
// with two warehouses, suppliers, articles with units and conversions,
// catalogues, requisitions, quotations in every state with their items and
// cost lines, purchase orders for the ordered quotations and goods receipts
// for some, the general purchasing parameters, system variables, numbering
// and the security users. Its dates are fixed, so it loads the same rows
// every time.
//
// The scaled data set serves benchmarks: about N quotations of ~10 items
// (two competing quotations per requisition), cost lines, a few hundred
// suppliers, several buyers and vias, most quotations awarded ("4").
//
// Both load in one transaction and only into a database whose purchasing
// tables are empty; the schema must exist (host::createSchema).

#include "platform/db/Connection.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host::demo {

// The sign-on the demo is made for (the batch tool's defaults).
inline constexpr const char *kUser = "ADMIN";
inline constexpr const char *kCompany = "01";
inline constexpr const char *kWarehouse = "01";
inline constexpr const char *kSecondWarehouse = "02";
inline constexpr const char *kSite = "01";
inline constexpr const char *kCompanyName = "Distribuidora Andina de Suministros S.A.S.";
// ZUL.APLICACION of the purchasing application.
inline constexpr const char *kApplication = "COMPRAS";

// True when no quotation, requisition, order, supplier or article exists.
bool isEmpty(db::Connection &db, std::string *error = nullptr);

// What the module the data is loaded for hands over about itself (the
// host reads it from the loaded module, as it reads its menu): the
// security names of its procedures, which the buyers' group may run, and
// the system variables it reads, stored with their defaults.
struct ModuleRows {
    struct Variable {
        std::string name;
        uint8_t flag = 0;   // VSV.CHG
        std::string description;
        std::string type;
        std::string value;
    };
    std::vector<std::string> procedures;
    std::vector<Variable> variables;
};

// Loads the demo company (with the module's rows). False with a message
// (nothing stored) on failure.
bool loadDemo(db::Connection &db, std::string *error = nullptr, const ModuleRows &module = {});

struct ScaleOptions {
    int quotations = 1000;
    uint32_t seed = 20260101;
    // Called now and then with a line of progress.
    std::function<void(const std::string &)> progress;
};

// Loads the benchmark data set. With withCatalogues false the shared
// catalogues (currencies, units, vias, payment forms, imputations,
// parameters, numbering, users) are taken to be there already (the demo
// was loaded first); its own suppliers, buyers and articles are always
// added, with codes apart from the demo's.
bool loadScaled(db::Connection &db, const ScaleOptions &options, bool withCatalogues = true,
                std::string *error = nullptr, const ModuleRows &module = {});

} // namespace host::demo
