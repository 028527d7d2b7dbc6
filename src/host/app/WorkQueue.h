#pragma once
// A buyer's work queue: how many quotations of the company and warehouse
// wait at each step of their road, and how many generated purchase orders
// wait for review. Each step is one COUNT over a key's leading columns
// (CTZLLAVE5: company, warehouse, status; OCPLLAVE: company, warehouse),
// so a count stays quick on a large table.
//
// A step names the menu group of the procedures that move its rows on;
// which procedure that is comes from the module's exports (their group).

#include "platform/db/Connection.h"

#include <optional>
#include <string>
#include <vector>

namespace host {

struct WorkStep {
    const char *label;   // "Por imprimir"
    const char *group;   // menu group whose procedure moves them on: "Imprimir"
};

class WorkQueue {
public:
    // In the order a buyer walks them.
    static const std::vector<WorkStep> &steps();
    // The menu groups in the same order, then "Consultar".
    static const std::vector<std::string> &groups();

    // Counts in the order of steps(); nullopt where the database refused.
    static std::vector<std::optional<long long>> count(db::Connection &db, const std::string &company,
                                                       const std::string &warehouse);
};

} // namespace host
