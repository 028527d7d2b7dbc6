/*
 * Reads the module's procedure list and variables once each, into function-local statics that
 * later callers share, and looks procedures up by name. A load that fails the first time is not
 * tried again, so the result stays empty for the life of the process.
 */
#include "host/app/Exports.h"

#include "host/app/ModuleLoader.h"
#include "platform/text/Text.h"

namespace host {

const std::vector<ExportedProcedure> &exportedProcedures()
{
    static const std::vector<ExportedProcedure> all = [] {
        ModuleLoader module;
        if (!module.load(ModuleLoader::defaultFile(), nullptr))
            return std::vector<ExportedProcedure>{};
        return module.exports();
    }();
    return all;
}

const demo::ModuleRows &moduleRows()
{
    static const demo::ModuleRows rows = [] {
        demo::ModuleRows r;
        for (const ExportedProcedure &p : exportedProcedures())
            if (!p.security.empty())
                r.procedures.push_back(p.security);
        ModuleLoader module;
        if (module.load(ModuleLoader::defaultFile(), nullptr))
            r.variables = module.variables();
        return r;
    }();
    return rows;
}

std::string entryName(std::string_view exportName)
{
    std::string s(exportName);
    for (char &c : s)
        if (c == ':')
            c = '_';
    return text::upper(s);
}

const ExportedProcedure *findExport(std::string_view name)
{
    const std::string wanted = entryName(text::clip(name));
    // The first match in list order wins. Export names are compared with ':' turned into '_', so
    // both spellings meet. The pointer refers into the static list and stays valid.
    for (const auto &p : exportedProcedures()) {
        if (wanted == entryName(p.exportName) || wanted == text::upper(p.procedure))
            return &p;
    }
    return nullptr;
}

} // namespace host
