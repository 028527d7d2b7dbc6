// libtravo.so: the module's C entry points.
//
// The host loads the library and finds the entries with dlsym:
//   void TRAVO_INIT(ui::ErrorManager *errors, ui::Ini *ini)   either may be null
//   void TRAVO_KILL()
//   void TRAVO_<PROCEDURE>(host::Session *session)           e.g. TRAVO_BRWCTZADJ
//   void COT810()
// and maps the export names ("TRAVO:BRWCTZADJ") to symbols through
//   int TRAVO_EXPORT_COUNT()
//   const char *TRAVO_EXPORT_NAME(int i)          "TRAVO:BRWCTZADJ", "COT810"
//   const char *TRAVO_EXPORT_SYMBOL(const char *exportName)   null when unknown
// and builds its menu from
//   const char *TRAVO_EXPORT_PROCEDURE(int i)     "BrwCTZadj"
//   const char *TRAVO_EXPORT_TITLE(int i)         "Adjudicación de Cotizaciones"
//   int TRAVO_EXPORT_CALLED(int i)                0 = started from the menu, 1 = normally opened
//                                                 from another procedure, 2 = not for the menu
//   const char *TRAVO_EXPORT_GROUP(int i)         "Adjudicar": the menu group, a step of a buyer's work
//   const char *TRAVO_EXPORT_SECURITY(int i)      the name its rights are kept under (its security name)
// and, for the demo data loaded for it, the system variables it reads:
//   const host::demo::ModuleRows::Variable *TRAVO_SYSTEM_VARIABLE(int i)   null past the last
// The procedures and their titles are listed once, in travo/frame/Exports.h.
// Before calling procedures the host hands over the seams its windows use:
//   void TRAVO_SETSEAMS(ui::Seams *seams)         null = the module's own dialogs
// Before the picture of a procedure (--screenshots), the host may ask the
// module to put into the session what the procedure's caller would hand it:
//   void TRAVO_PREPARE_PICTURE(const char *exportName, host::Session *session)
// A procedure runs in the session it is given (the host's session of the
// menu entry); its window is modal and the response is left in
// session->GlobalResponse.

#include "host/session/Session.h"
#include "platform/text/Text.h"
#include "travo/frame/Cot810.h"
#include "travo/frame/Exports.h"
#include "travo/frame/Module.h"
#include "travo/frame/Registry.h"
#include "travo/ModuleRows.h"
#include "travo/Pictures.h"

#include <cstring>

namespace {

travo::Module &theModule()
{
    static travo::Module module;
    return module;
}

// Constructed when the library is loaded.
const bool loaded = (theModule(), true);

void run(const char *name, host::Session *session)
{
    if (session)
        travo::runProcedure(name, *session, theModule());
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void TRAVO_INIT(ui::ErrorManager *errors, ui::Ini *ini)
{
    theModule().init(errors, ini);
}

__attribute__((visibility("default"))) void TRAVO_KILL()
{
    theModule().kill();
}

__attribute__((visibility("default"))) void TRAVO_SETSEAMS(ui::Seams *seams)
{
    theModule().setSeams(seams);
}

#define TRAVO_ENTRY(EXPORT, NAME, SECURITY, TITLE, KIND, GROUP)                                                              \
    __attribute__((visibility("default"))) void TRAVO_##EXPORT(host::Session *session) { run(#NAME, session); }
TRAVO_EXPORTS(TRAVO_ENTRY)
#undef TRAVO_ENTRY

__attribute__((visibility("default"))) void TRAVO_PREPARE_PICTURE(const char *exportName, host::Session *session)
{
    if (!exportName || !session)
        return;
    if (const travo::Export *e = travo::findExport(exportName))
        travo::preparePicture(e->procedure, *session, theModule());
}

__attribute__((visibility("default"))) void COT810()
{
    travo::COT810();
}

} // extern "C"

namespace {

// The rows of the name table: the procedure exports, then INIT and KILL.
const travo::Export entries[] = {
    {"TRAVO:INIT", "TRAVO_INIT", "", "", false, false, "", ""},
    {"TRAVO:KILL", "TRAVO_KILL", "", "", false, false, "", ""},
};

const travo::Export *row(int i)
{
    const int procedures = int(travo::exportCount());
    if (i >= 0 && i < procedures)
        return &travo::exports()[i];
    if (i >= procedures && i < procedures + 2)
        return &entries[i - procedures];
    return nullptr;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int TRAVO_EXPORT_COUNT()
{
    return int(travo::exportCount()) + 2;
}

__attribute__((visibility("default"))) const char *TRAVO_EXPORT_NAME(int i)
{
    const travo::Export *e = row(i);
    return e ? e->name : nullptr;
}

__attribute__((visibility("default"))) const char *TRAVO_EXPORT_SYMBOL(const char *exportName)
{
    if (const travo::Export *e = travo::findExport(exportName))
        return e->symbol;
    std::string wanted = exportName ? text::upper(text::clip(exportName)) : std::string();
    for (const travo::Export &e : entries)
        if (wanted == e.name)
            return e.symbol;
    return nullptr;
}

__attribute__((visibility("default"))) const char *TRAVO_EXPORT_PROCEDURE(int i)
{
    const travo::Export *e = row(i);
    return e ? e->procedure : nullptr;
}

__attribute__((visibility("default"))) const char *TRAVO_EXPORT_TITLE(int i)
{
    const travo::Export *e = row(i);
    return e ? e->title : nullptr;
}

__attribute__((visibility("default"))) int TRAVO_EXPORT_CALLED(int i)
{
    const travo::Export *e = row(i);
    if (!e)
        return 0;
    return !e->inMenu ? 2 : e->called ? 1 : 0;
}

__attribute__((visibility("default"))) const char *TRAVO_EXPORT_GROUP(int i)
{
    const travo::Export *e = row(i);
    return e ? e->group : nullptr;
}

__attribute__((visibility("default"))) const char *TRAVO_EXPORT_SECURITY(int i)
{
    const travo::Export *e = row(i);
    return e ? e->security : nullptr;
}

__attribute__((visibility("default"))) const host::demo::ModuleRows::Variable *TRAVO_SYSTEM_VARIABLE(int i)
{
    const auto &variables = travo::moduleRows().variables;
    return i >= 0 && std::size_t(i) < variables.size() ? &variables[std::size_t(i)] : nullptr;
}

} // extern "C"
