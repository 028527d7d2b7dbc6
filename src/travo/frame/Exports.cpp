/*
 * Turns the TRAVO_EXPORTS list into a constant table and finds entries in it by name.
 */
#include "travo/frame/Exports.h"

#include "platform/text/Text.h"

#include <string>

namespace travo {

namespace {

// The rows of TRAVO_EXPORTS use these two words as their KIND, so they must be defined before the
// table.
constexpr bool Menu = false;
constexpr bool Called = true;

const Export table[] = {
#define TRAVO_ROW(EXPORT, NAME, SECURITY, TITLE, KIND, GROUP) \
    {"TRAVO:" #EXPORT, "TRAVO_" #EXPORT, #NAME, TITLE, KIND, GROUP, SECURITY},
    TRAVO_EXPORTS(TRAVO_ROW)
#undef TRAVO_ROW
    {"COT810", "COT810", "COT810", "COT810", Called, "", ""},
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

// Only the wanted name is put in upper case, so table names must be upper case themselves:
// "travo:rptctz" finds "TRAVO:RPTCTZ".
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

} // namespace travo
