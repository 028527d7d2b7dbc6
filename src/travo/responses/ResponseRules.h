#pragma once
// The rules that move an answered item and its quotation on, run by the
// responses browse (and the batch tool's answer) after a response form
// closed completed.
//
// Item award rule: the item is read again by its key. A positive offered
// quantity makes an item without offer ("" or "1") offered ("2") and then
// runs the quotation status rule; an offered quantity of 0 or less
// withdraws the offer of an item not yet awarded (unit, currency, days and
// price cleared, flag "1"; quantities and weights stay as keyed) and leaves
// the quotation alone. Awarded and ordered items ("4", "5") never change.
// Quotation status rule: a quotation with a response date whose status is
// below "2" becomes answered ("2").
// Header rule: a quotation with a response date whose status is blank
// becomes printed ("1").
//
// Each rule re-reads the rows it changes just before writing them, locked.
// Run while a response is stored (a response form's or the answer's
// transaction is open) a rule writes inside that transaction, so the row
// and the rule it triggers are stored together; a refused write is told and
// the caller rolls the whole storing back. Run on its own, a rule first
// reads whether it has anything to write and only then writes, in a
// ResponseTransaction of its own. Either way, when a write is refused (or a
// lock not had in time) the user is told, nothing is stored and the
// buffers get the rows as read back.

#include "host/session/Session.h"
#include "platform/ui/Seams.h"

#include <string>
#include <string_view>

namespace travo {

class ResponseRules {
public:
    ResponseRules(host::Session &session, ui::Seams &seams);

    // After a completed item response. False when a write was refused.
    bool afterItem(std::string_view cnsctz, std::string_view item);
    // After a completed header response. False when the write was refused.
    bool afterHeader(std::string_view cnsctz);

    // What the last rule did.
    bool offerWithdrawn() const { return offerWithdrawn_; }
    bool failed() const { return failed_; }

    // The responses browse's lists: a quotation is listed when its status
    // is at least "1" and one of its items is below "4"; an item when its
    // flag is below "4".
    static bool itemListed(const host::CTZIRecord &item);
    // The quotation condition as the quotations list's query applies it.
    static std::string quotationFilterSql();

    static constexpr const char *kFailureCaption = "Respuestas a Cotizaciones";
    // Why a response header is not stored without its date.
    static constexpr const char *kResponseDateNeeded =
        "Falta la fecha de respuesta: sin ella no se pueden responder los items ni los costos de la Cotización, "
        "y la respuesta no se guarda.";
    // Why a cost line with neither imputation nor amount is not stored.
    static constexpr const char *kCostLineEmpty =
        "Una línea de costo lleva su imputación o su valor: esta no lleva ninguno y no se guarda.";

private:
    // The rules on the stored rows. With `write` false they only read and
    // set `due` when they would write; false with `error` on a refused
    // read or write.
    bool itemRule(std::string_view cnsctz, std::string_view item, bool write, bool &due, db::Error &error);
    bool quotationAnswered(bool write, bool &due, db::Error &error);
    bool headerRule(std::string_view cnsctz, bool write, bool &due, db::Error &error);
    template <class Rule>
    bool run(std::string_view cnsctz, std::string_view what, Rule rule);
    void refused(const db::Error &error, std::string_view what);

    host::Session &s_;
    ui::Seams &seams_;
    bool offerWithdrawn_ = false;
    bool failed_ = false;
};

} // namespace travo
