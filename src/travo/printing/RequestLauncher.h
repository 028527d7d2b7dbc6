#pragma once
// RequestLauncher: what WinRptCTZfmto's "Aceptar" does, without a screen:
// the print mode (GLO:TIPIMPR, GLO:PRCIMP, GLO:STATUS), the filter and
// order texts a format procedure finds (GLO:FILTRADO, GLO:ORDEN), the print
// through the module's report or the format library's procedure, and the
// marking of the quotations left in GLO:QTX as printed: their items get
// ADJUDICADO "1", a header of status blank or "1" gets status "1".
//
// A format procedure that does not answer 0 (or cannot be found) marks
// nothing: GLO:QTX is emptied without marking.

#include "host/session/Session.h"
#include "travo/printing/FormatLibrary.h"

#include <functional>
#include <string>

namespace travo {

class Module;

struct LaunchResult {
    bool printed = false;        // the report or the format printed
    int marked = 0;              // quotations marked (stored and changed)
    int unmarked = 0;            // quotations whose marking was not stored
    FormatCallResult format;     // when printed through a format
};

class RequestLauncher {
public:
    RequestLauncher(host::Session &session, Module &module);

    // GLO:PRCIMP = GLO:TIPIMPR; GLO:STATUS "All" for a reprint, else empty.
    void setPrintMode(bool reprint);
    // GLO:ORDEN and GLO:FILTRADO with this launcher's fixed parts and the
    // used rows of GLO:QCL when `criteria`.
    void buildFilter(bool criteria);

    // Prints through `runReport` (which leaves GLO:QTX filled and answers
    // whether anything was printed) or, when `format` is not empty, through
    // the format library; then marks GLO:QTX.
    LaunchResult accept(const std::string &format, const std::function<bool()> &runReport);

    // Marks the quotations of GLO:QTX and empties it; the number marked:
    // stored, and changed by the marking. `failed`, when given, receives the
    // number whose writes were refused.
    int markPrinted(int *failed = nullptr);

    std::string itemsStatement(std::string_view cnsctz) const;

private:
    host::Session &s_;
    Module &m_;
};

} // namespace travo
