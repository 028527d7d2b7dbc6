#pragma once
// The award of a comparison's choice: each chosen offer is awarded and the
// other offers of its row in the compared quotations are withdrawn, item
// by item as the award confirmation's item mode does it (AwardChange), all
// in one transaction under the award's lock. An item due to change that
// stands on a purchase order, or a chosen item that is not evaluated,
// refuses the whole award: nothing is stored and the message names the
// item. A chosen item already on its order is left as it stands; a choice
// that changes nothing says so.
//
// The window opens it after its own rights (the comparison's award button
// and the award confirmation's "Aceptar"), the batch after its road.

#include "travo/comparison/Comparison.h"

#include <string>

namespace host { class Session; }
namespace ui { class Seams; }

namespace travo {

struct ComparisonAwardResult {
    bool stored = false;         // the transaction committed
    int awarded = 0;             // items "3" -> "4"
    int quotations = 0;          // quotations of the items awarded
    int withdrawn = 0;           // items "4" -> "3"
    int quotationsAwarded = 0;   // quotations "3" -> "4"
    // "7 items de 3 cotizaciones adjudicados (00000001, 00000004, 00000009)",
    // with what else changed beside it ("1 item desadjudicado (00000002)");
    // or why nothing was stored.
    std::string text;
};

class ComparisonAward {
public:
    ComparisonAward(host::Session &session, ui::Seams &seams);

    // Awards the choice. Nothing chosen stores nothing ("No se eligió
    // ninguna oferta"). A refused statement or store is told through the
    // seams as the award tells it.
    ComparisonAwardResult award(const ComparisonChoice &choice);

private:
    host::Session &s_;
    ui::Seams &seams_;
};

} // namespace travo
