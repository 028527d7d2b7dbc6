#pragma once
// A supplier's answer stored as the response forms store it, without a
// window: the batch's answer and the import of a response sheet both store
// through it.
//
// Each step runs inside a ResponseTransaction the caller began, with the
// quotation's row locked. It writes the row through the form's request
// while the stored row is still the one read, under the form's field-level
// security, and runs the browse's rules. A refusal is told through the
// seams with the form's caption and answers false: the caller rolls back
// and nothing is stored.

#include "host/session/Session.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/Seams.h"
#include "travo/responses/FieldSecurity.h"
#include "travo/responses/RowSave.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace travo {

// An item's offer; a value left unset keeps the stored one.
struct ItemOffer {
    std::string item;
    double qty = 0;
    std::optional<double> price, packages, grossKg, netKg;
    std::optional<std::string> unit, currency;
    std::optional<int32_t> days;
    // Where each value comes from, by the form's control
    // ("?CTZI:Q_OFRECIDA" -> "--qty"), named when its field refuses it.
    std::map<std::string, std::string> sources;
};

// A new cost line.
struct CostOffer {
    std::string imputation;   // as found in IPF
    double amount = 0;
    std::string dbcr;
    std::map<std::string, std::string> sources;
};

class ResponseAnswer {
public:
    static constexpr const char *kCaption = "Respuestas a Cotizaciones";
    static constexpr const char *kItemCaption = "Respuesta de Items de Cotizacion";
    static constexpr const char *kCostCaption = "Respuesta a Costos de Cotizacion";

    ResponseAnswer(host::Session &session, ui::Seams &seams) : s_(session), seams_(seams) {}

    // The item of the quotation into CTZI; false (told) when it is missing,
    // unreadable or no longer answered (awarded or ordered).
    bool readItem(const host::CTZRecord &quote, std::string_view item);
    // Stores `offer` on the item readItem() read, then the award-flag and
    // status rules; CTZI holds the row as stored.
    bool storeItem(const host::CTZRecord &quote, const ItemOffer &offer);
    // Adds the cost line to the quotation, numbered as the form primes it
    // (`number`).
    bool storeCost(const host::CTZRecord &quote, const CostOffer &cost, std::string *number);

    // The field-level security of the form the answer stands for, over its
    // fields (`secured`), as the form applies it when it opens: rights that
    // close the form store nothing; a field hidden, disabled or change-only
    // (on a change) cannot be set; a required one must hold a value once
    // the answer is in the buffer. `given` maps the fields the answer sets
    // to where their values come from, `values` each field's buffer value.
    bool fieldRightsAllow(const std::string &caption, const SecuredFields &secured, uint8_t request,
                          const std::map<std::string, std::string> &given,
                          const std::map<std::string, ui::Field> &values);
    // Stores the change of the buffer's row as a form does, while the
    // stored row is still the one read into `asRead`.
    bool save(ui::FormRequest &request, file::FileManager &fm, const RowSnapshot &asRead);

    bool refuse(const std::string &text, const std::string &caption = kCaption);

private:
    host::Session &s_;
    ui::Seams &seams_;
    host::CTZIRecord read_;
    RowSnapshot asRead_;
};

} // namespace travo
