#pragma once
// What the response forms check and prime, without a window, so that the
// batch tool's answer does the same: the code fields looked up in their
// catalogues by key, and the number a new cost line is primed with.
//
// Each find* puts the code into the catalogue's buffer (with the sign-on
// company, and warehouse for units) and reads the row by its key: true
// leaves the row in the buffer; false (not found or failed) leaves the key.

#include "host/session/Session.h"

#include <string>
#include <string_view>

namespace travo {

class ResponseEntry {
public:
    explicit ResponseEntry(host::Session &session) : s_(session) {}

    bool findUnit(std::string_view code);          // UNI:UNILLAVE
    bool findCurrency(std::string_view code);      // MND:MNDLLAVE
    bool findImputation(std::string_view code);    // IPF:IPFLLAVE
    bool findVia(std::string_view code);           // VIA:VIALLAVE
    bool findBuyer(std::string_view code);         // FUN:FUNLLAVE
    bool findPaymentForm(std::string_view code);   // FPF:FPFLLAVE

    // The line number of a new cost line of the quotation: the count of its
    // lines plus one, as "0001" (a count, not the highest number plus one);
    // when a line already has that number, the next free one after it.
    std::string primedCostNumber(std::string_view cnsctz);

    // Reads the supplier of CTZ:IDTERCERO into PRO (cleared when missing).
    void readSupplier();

private:
    host::Session &s_;
};

} // namespace travo
