/*
 * Answers searches over one constant table, expanded from TRAVO_EXPORTS with the COT810 row added
 * by hand, by export name or by procedure class.
 */
#include "travo/frame/Exports.h"

#include "platform/text/Text.h"

#include <stdexcept>
#include <string>

namespace travo {

namespace {

enum Kind { Menu, Called, Inner };

// The kind becomes two flags: Menu gives called false and inMenu true, Called gives true and true,
// Inner gives true and false.
const Export table[] = {
#define TRAVO_ROW(EXPORT, NAME, SECURITY, TITLE, KIND, GROUP) \
    {"TRAVO:" #EXPORT, "TRAVO_" #EXPORT, #NAME, TITLE, KIND != Menu, KIND != Inner, GROUP, SECURITY},
    TRAVO_EXPORTS(TRAVO_ROW)
#undef TRAVO_ROW
    // Not a window: nothing for the menu to open.
    {"COT810", "COT810", "COT810", "COT810", true, false, "", ""},
};

} // namespace

const Export *exports()
{
    return table;
}

std::size_t exportCount()
{
    return sizeof table / sizeof table[0];
}

const Export *findExport(const char *name)
{
    if (!name)
        return nullptr;
    const std::string wanted = text::upper(text::clip(name));
    for (const Export &e : table)
        if (wanted == e.name)
            return &e;
    return nullptr;
}

const Export &exportOf(std::string_view procedure)
{
    // COT810's security name is empty, so its row is skipped here although findExport() returns
    // it.
    for (const Export &e : table)
        if (procedure == e.procedure && e.security[0] != '\0')
            return e;
    throw std::logic_error("not an exported procedure of the module: " + std::string(procedure));
}

} // namespace travo
