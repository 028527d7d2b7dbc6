// Format procedures for the launcher's tests, built as three libraries:
// fmtok.so (FMTOK prints quotation Q1 and answers 0), fmtbad.so (FMTBAD
// puts Q1 into GLO:QTX and answers 3) and fmtnone.so (no procedure).

#include "travo/printing/FormatProcedure.h"

#if defined(TEST_FORMAT_OK)
TRAVO_FORMAT_PROCEDURE(FMTOK)
{
    host::QTXRow row;
    row.CNSCTZ = "Q1";
    session.GLO.QTX.push_back(row);
    // What the format found, for the test to read back.
    session.GLO.STRING = session.GLO.PRCIMP.clipped() + "|" + session.GLO.ORDEN.clipped();
    return 0;
}
#elif defined(TEST_FORMAT_BAD)
TRAVO_FORMAT_PROCEDURE(FMTBAD)
{
    host::QTXRow row;
    row.CNSCTZ = "Q1";
    session.GLO.QTX.push_back(row);
    return 3;
}
#else
TRAVO_FORMAT_EXPORT int SOMETHING_ELSE(void) { return 0; }
#endif
