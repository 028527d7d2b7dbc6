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
// Before calling procedures the host hands over the seams its windows use:
//   void TRAVO_SETSEAMS(ui::Seams *seams)         null = the module's own dialogs
// A procedure runs in the session it is given (the host's session of the
// menu entry); its window is modal and the response is left in
// session->GlobalResponse.

#include "host/session/Session.h"
#include "platform/text/Text.h"
#include "travo/frame/Cot810.h"
#include "travo/frame/Module.h"
#include "travo/frame/Registry.h"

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

#define TRAVO_PROCEDURES(X)                                                                                     \
    X(SLCCTZASG, SlcCTZasg) X(WINCTZADJ, WinCTZadj) X(BRWCTZADJ, BrwCTZadj) X(SLCCTZST, SlcCTZst)              \
    X(WINRPTCTZEV, WinRptCTZev) X(RPTCTZEV, RptCTZev) X(FRMQCLCTZ, FrmQCLCTZ) X(WINCLACTZ, winclaCTZ)          \
    X(WINGENOCP, WinGenOCP) X(WINRPTCTZFMTO, WinRptCTZfmto) X(RPTCTZ, rptCTZ) X(SLCOCPREV, SlcOCPrev)          \
    X(FRMCTZIRPT, FrmCTZIrpt) X(BRWCTZRPT, BrwCTZrpt) X(FRMCTZRPT, FrmCTZrpt) X(FRMCTZC, FrmCTZC)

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

#define TRAVO_ENTRY(EXPORT, NAME)                                                                              \
    __attribute__((visibility("default"))) void TRAVO_##EXPORT(host::Session *session) { run(#NAME, session); }
TRAVO_PROCEDURES(TRAVO_ENTRY)
#undef TRAVO_ENTRY

__attribute__((visibility("default"))) void COT810()
{
    travo::COT810();
}

} // extern "C"

namespace {

struct Export {
    const char *name;
    const char *symbol;
};

const Export exportsTable[] = {
#define TRAVO_ROW(EXPORT, NAME) {"TRAVO:" #EXPORT, "TRAVO_" #EXPORT},
    TRAVO_PROCEDURES(TRAVO_ROW)
#undef TRAVO_ROW
    {"COT810", "COT810"},
    {"TRAVO:INIT", "TRAVO_INIT"},
    {"TRAVO:KILL", "TRAVO_KILL"},
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) int TRAVO_EXPORT_COUNT()
{
    return int(sizeof exportsTable / sizeof exportsTable[0]);
}

__attribute__((visibility("default"))) const char *TRAVO_EXPORT_NAME(int i)
{
    return i >= 0 && i < TRAVO_EXPORT_COUNT() ? exportsTable[i].name : nullptr;
}

__attribute__((visibility("default"))) const char *TRAVO_EXPORT_SYMBOL(const char *exportName)
{
    if (!exportName)
        return nullptr;
    std::string wanted = text::upper(text::clip(exportName));
    for (const Export &e : exportsTable)
        if (wanted == e.name)
            return e.symbol;
    return nullptr;
}

} // extern "C"
