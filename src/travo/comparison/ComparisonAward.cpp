/*
 * Turns the choice of a comparison into a flat list of item changes: the chosen cell of a row
 * becomes an award and the other filled cells of that row become withdrawals. The list goes to
 * AwardChange in a single runItems call, and the counts and stored items it gives back are worded
 * as one Spanish sentence. Rows with no choice add nothing to the list. The queries on the
 * AwardChange object are made only after runItems: the refusal ones when it returns false, the
 * stored ones when it returns true.
 */
#include "travo/comparison/ComparisonAward.h"

#include "host/session/Session.h"
#include "travo/award/AwardChange.h"
#include "travo/data/StateCodes.h"

#include <algorithm>
#include <set>
#include <vector>

namespace travo {

namespace {
const char *const kNothingToAward = "Nada que adjudicar: las ofertas elegidas ya estaban adjudicadas";
} // namespace

ComparisonAward::ComparisonAward(host::Session &session, ui::Seams &seams) : s_(session), seams_(seams) {}

ComparisonAwardResult ComparisonAward::award(const ComparisonChoice &choice)
{
    ComparisonAwardResult result;
    const ComparisonTable &t = choice.table();
    std::vector<AwardChange::ItemChange> changes;
    std::set<std::string> quotations;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        const int chosen = choice.chosen(r);
        // A negative index means the row has no choice. The whole row is skipped, so its items are
        // not withdrawn either.
        if (chosen < 0)
            continue;
        for (std::size_t k = 0; k < t.columns.size(); ++k) {
            const ComparisonCell &cell = t.cell(r, k);
            if (cell.item.empty())
                continue;
            // A chosen item on its order already stands awarded: nothing to do.
            if (int(k) == chosen && codeEquals(cell.flag, adjudicado::Ordered))
                continue;
            // With three filled cells and column 1 chosen, the row yields withdraw, award,
            // withdraw, unless the chosen one was skipped above as ordered.
            changes.push_back({t.columns[k].cnsctz, cell.item, int(k) == chosen});
        }
    }
    // No change to make means runItems is not called. stored is still true when something was
    // chosen, so a caller cannot read it as proof that this call wrote anything.
    if (changes.empty()) {
        result.text = choice.count() ? std::string(kNothingToAward) : "No se eligió ninguna oferta: no se adjudicó nada";
        result.stored = choice.count() > 0;
        return result;
    }
    // Awards first, so that a refused award is told before any withdrawal is tried.
    std::stable_partition(changes.begin(), changes.end(), [](const AwardChange::ItemChange &c) { return c.award; });

    AwardChange change(s_, seams_);
    if (!change.runItems(changes)) {
        const std::string item = "el item " + change.refusedItem().item + " de la Cotización " + change.refusedNumber();
        switch (change.refusal()) {
        case AwardChange::Refusal::OnOrder:
            result.text = "No se adjudicó nada: " + item + " está en una orden de compra y no se puede cambiar";
            break;
        case AwardChange::Refusal::NotEvaluated:
            result.text = "No se adjudicó nada: " + item + " no está evaluado (adjudicado \"" + change.refusedFlag() +
                          "\"); solo se adjudica lo evaluado";
            break;
        case AwardChange::Refusal::Gone:
            result.text = "No se adjudicó nada: " + item + " ya no existe";
            break;
        // A failure without a refusal is not tied to one item, so the text leaves out the item
        // built above.
        case AwardChange::Refusal::None:
            result.text = "No se adjudicó nada: la adjudicación no se pudo guardar";
            break;
        }
        return result;
    }
    result.stored = true;
    result.awarded = change.itemsAwarded();
    result.withdrawn = change.itemsWithdrawn();
    result.quotationsAwarded = change.quotationsAwarded();
    // The quotations' numbers, in number order, of the items awarded and withdrawn.
    std::set<std::string> awardedIn, withdrawnIn;
    for (const AwardChange::ItemChange &c : change.itemsStored()) {
        const auto column = std::find_if(t.columns.begin(), t.columns.end(),
                                         [&](const ComparisonColumn &k) { return k.cnsctz == c.cnsctz; });
        // The user sees the column's number; cnsctz stands in when no column matches. The sets
        // sort as text, which equals number order only for numbers of the same width.
        const std::string number = column == t.columns.end() ? c.cnsctz : column->number;
        (c.award ? awardedIn : withdrawnIn).insert(number);
        if (c.award)
            quotations.insert(c.cnsctz);
    }
    result.quotations = int(quotations.size());
    // The run can succeed and still change nothing. stored stays true and only the text tells the
    // difference.
    if (result.awarded == 0 && result.withdrawn == 0 && result.quotationsAwarded == 0) {
        result.text = kNothingToAward;
        return result;
    }
    auto count = [](int n, const char *one, const char *many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
    // An empty set gives an empty string, so no stray brackets appear; {00000001, 00000004} gives
    // " (00000001, 00000004)" with its leading space.
    auto numbers = [](const std::set<std::string> &in) {
        std::string list;
        for (const std::string &n : in)
            list += (list.empty() ? " (" : ", ") + n;
        return list.empty() ? list : list + ")";
    };
    // Zero counts add no part. Two awards in one quotation, one withdrawal and one quotation moved
    // read "2 items de 1 cotización adjudicados (00000001); 1 item desadjudicado (00000002); 1
    // cotización pasa a Adjudicada".
    std::vector<std::string> parts;
    if (result.awarded)
        parts.push_back(count(result.awarded, "item", "items") + " de " +
                        count(result.quotations, "cotización", "cotizaciones") +
                        (result.awarded == 1 ? " adjudicado" : " adjudicados") + numbers(awardedIn));
    if (result.withdrawn)
        parts.push_back(count(result.withdrawn, "item desadjudicado", "items desadjudicados") + numbers(withdrawnIn));
    if (result.quotationsAwarded)
        parts.push_back(count(result.quotationsAwarded, "cotización pasa", "cotizaciones pasan") + " a Adjudicada");
    for (const std::string &p : parts)
        result.text += (result.text.empty() ? "" : "; ") + p;
    return result;
}

} // namespace travo
