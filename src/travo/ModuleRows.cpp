/*
 * Builds two lists once, on first use, and hands out references to them; the module's rows take
 * their variables from moduleSystemVariables(), so a variable added there reaches both.
 */
#include "travo/ModuleRows.h"

#include "travo/data/SystemVariables.h"
#include "travo/frame/Exports.h"
#include "travo/orders/OrderGeneration.h"

namespace travo {

const std::vector<host::SystemVariable> &moduleSystemVariables()
{
    static const std::vector<host::SystemVariable> variables{genocp::traceVariable(), kRoundingVariable,
                                                                     kCompanyCurrencyVariable};
    return variables;
}

const host::demo::ModuleRows &moduleRows()
{
    static const host::demo::ModuleRows rows = [] {
        host::demo::ModuleRows r;
        // An export with an empty security name is left out. The test reads the first character,
        // so the pointer must not be null.
        for (std::size_t i = 0; i < exportCount(); ++i)
            if (*exports()[i].security)
                r.procedures.push_back(exports()[i].security);
        for (const host::SystemVariable &v : moduleSystemVariables())
            r.variables.push_back({std::string(v.name), v.flag, std::string(v.description), std::string(v.type),
                                   std::string(v.defaultValue)});
        return r;
    }();
    return rows;
}

} // namespace travo
