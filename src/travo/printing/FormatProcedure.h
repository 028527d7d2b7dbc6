#pragma once
// What a format library writes. A format code CODE (a template of the
// host's catalogue PLT) is printed by the library <GLO:PATHDLL>/<code in
// lower case>.so, which holds the parameterless procedure
//
//     extern "C" int CODE(void);      // the code upper-cased; 0 = printed
//
// and, optionally, the setter through which the module hands it the
// session of the print and the module just before the call (and nulls
// after it):
//
//     extern "C" void TRAVO_FORMAT_SESSION(host::Session *session, travo::Module *module);
//
// TRAVO_FORMAT_PROCEDURE writes both; the author writes the body:
//
//     #include "travo/printing/FormatProcedure.h"
//     TRAVO_FORMAT_PROCEDURE(COTLST)
//     {
//         // session.GLO.FILTRADO, GLO.ORDEN, GLO.QCL, GLO.PRCIMP ("1" reprint),
//         // GLO.SALTORPMTO; module.seams() for messages.
//         ... print ...
//         session.GLO.QTX.push_back(row);   // each printed quotation to mark
//         return 0;
//     }
//
// A print the user ended (the device dialog or the progress window cancelled)
// answers 0 with nothing in GLO:QTX: it is no error to report.
//
// The library links libtravo.so (CMake: target_link_libraries(cotlst PRIVATE
// travo), no "lib" prefix) and is built against the module's headers.

#include "host/session/Session.h"

namespace travo { class Module; }

#define TRAVO_FORMAT_EXPORT extern "C" __attribute__((visibility("default")))

#define TRAVO_FORMAT_PROCEDURE(CODE)                                                               \
    static host::Session *travoFormatSession_ = nullptr;                                           \
    static travo::Module *travoFormatModule_ = nullptr;                                            \
    static int travoFormatBody_(host::Session &session, travo::Module &module);                    \
    TRAVO_FORMAT_EXPORT void TRAVO_FORMAT_SESSION(host::Session *session, travo::Module *module)   \
    {                                                                                              \
        travoFormatSession_ = session;                                                             \
        travoFormatModule_ = module;                                                               \
    }                                                                                              \
    TRAVO_FORMAT_EXPORT int CODE(void)                                                             \
    {                                                                                              \
        if (!travoFormatSession_ || !travoFormatModule_)                                           \
            return 1;                                                                              \
        return travoFormatBody_(*travoFormatSession_, *travoFormatModule_);                        \
    }                                                                                              \
    static int travoFormatBody_([[maybe_unused]] host::Session &session, [[maybe_unused]] travo::Module &module)
