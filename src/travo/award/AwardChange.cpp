#include "travo/award/AwardChange.h"

#include "host/sql/SqlLibrary.h"
#include "platform/text/Text.h"
#include "travo/data/SqlExec.h"
#include "travo/data/SqlStatement.h"
#include "travo/data/StateCodes.h"

#include <vector>

namespace travo {

AwardMode awardModeFrom(std::string_view modoadj)
{
    return text::sameCode(modoadj, "G") ? AwardMode::Global : AwardMode::Item;
}

bool isAwardChoice(std::string_view tipadj)
{
    return text::sameCode(tipadj, "Adjudicar");
}

AwardChange::AwardChange(host::Session &session, ui::Seams &seams) : s_(session), seams_(seams) {}

bool AwardChange::itemListed(const host::CTZIRecord &item)
{
    return codeEquals(item.ADJUDICADO, adjudicado::Evaluated) || codeEquals(item.ADJUDICADO, adjudicado::Awarded);
}

bool AwardChange::quotationListed()
{
    const host::CTZRecord &q = s_.rec.CTZ;
    if (!codeEquals(q.STATUS, status::Evaluada) && !codeEquals(q.STATUS, status::Adjudicada))
        return false;
    int counted = 0;
    if (sendOrStopWithClipboard(seams_, s_.Access.CTZI, itemsStatement(s_, q.CNSCTZ)))
        while (s_.Access.CTZI.next())
            if (itemListed(s_.rec.CTZI))
                ++counted;
    return counted > 0;
}

bool AwardChange::withdrawOffered(AwardMode mode) const
{
    if (mode == AwardMode::Global)
        return !codeEquals(s_.rec.CTZ.STATUS, status::Evaluada);
    return !codeEquals(s_.rec.CTZI.ADJUDICADO, adjudicado::Evaluated);
}

std::string AwardChange::itemsStatement(host::Session &session, std::string_view cnsctz)
{
    SqlStatement st;
    st << "SELECT * FROM CTZI  WHERE  CTZI.CNSCTZ =  " << host::FNSQLFMT(session, text::clip(cnsctz))
       << " ORDER BY CTZI.CNSCTZ ";
    return st.clipped();
}

std::string AwardChange::orderLinesStatement(host::Session &session, std::string_view cnsctz, std::string_view item)
{
    SqlStatement st;
    st << "SELECT * FROM OCPI  WHERE  OCPI.CNSCTZ =  " << host::FNSQLFMT(session, text::clip(cnsctz)) << "AND"
       << " OCPI.ITEM_CTZ =  " << host::FNSQLFMT(session, text::clip(item)) << " ORDER BY OCPI.CNSCTZ ";
    return st.clipped();
}

bool AwardChange::refresh(AwardMode mode)
{
    if (s_.rec.CTZ.CNSCTZ.empty() || !s_.Access.CTZ.fetch("CTZLLAVE0"))
        return false;
    if (mode == AwardMode::Global)
        return true;
    if (s_.rec.CTZI.CNSCTZ.empty() || !(s_.rec.CTZI.CNSCTZ == s_.rec.CTZ.CNSCTZ))
        return false;
    return s_.Access.CTZI.fetch("CTZILLAVE");
}

void AwardChange::run(AwardMode mode, bool award)
{
    itemsChanged_ = 0;
    itemsOnOrder_ = 0;
    headerChanged_ = false;
    failed_ = false;
    if (!refresh(mode))
        return;
    if (mode == AwardMode::Global) {
        globalChange(award);
        return;
    }
    changeItem(award, false);
}

bool AwardChange::orderCheck()
{
    std::string st = orderLinesStatement(s_, s_.rec.CTZI.CNSCTZ, s_.rec.CTZI.ITEM_CTZ);
    if (!sendOrStopWithClipboard(seams_, s_.Access.OCPI, st)) {
        // Unchecked counts as on order: the item is left alone.
        failed_ = true;
        return true;
    }
    // Read one row, and leave the OCPI buffer as it was.
    host::OCPIRecord keep = s_.rec.OCPI;
    bool onOrder = s_.Access.OCPI.next();
    s_.rec.OCPI = keep;
    return onOrder;
}

void AwardChange::changeItem(bool award, bool global)
{
    bool failedBefore = failed_;
    if (orderCheck()) {
        if (failed_ == failedBefore)
            ++itemsOnOrder_;
        return;
    }
    host::CTZIRecord &item = s_.rec.CTZI;
    if (award && codeEquals(item.ADJUDICADO, adjudicado::Evaluated)) {
        item.ADJUDICADO = adjudicado::Awarded;
        s_.Access.CTZI.update();
        ++itemsChanged_;
    } else if (!award && codeEquals(item.ADJUDICADO, adjudicado::Awarded)) {
        item.ADJUDICADO = adjudicado::Evaluated;
        s_.Access.CTZI.update();
        ++itemsChanged_;
    }
    if (!global)
        headerStep(award);
}

void AwardChange::headerStep(bool award)
{
    if (award && codeEquals(s_.rec.CTZ.STATUS, status::Evaluada)) {
        s_.rec.CTZ.STATUS = status::Adjudicada;
        s_.Access.CTZ.update();
        headerChanged_ = true;
    }
}

void AwardChange::globalChange(bool award)
{
    std::string st = itemsStatement(s_, s_.rec.CTZ.CNSCTZ);
    std::vector<host::CTZIRecord> items;
    if (sendOrStopWithClipboard(seams_, s_.Access.CTZI, st)) {
        // The rows are taken first, so that the order checks and stores
        // below never interleave with the open result.
        while (s_.Access.CTZI.next())
            items.push_back(s_.rec.CTZI);
    } else {
        failed_ = true;
    }
    std::string_view target = award ? adjudicado::Awarded : adjudicado::Evaluated;
    for (const host::CTZIRecord &row : items) {
        s_.rec.CTZI = row;
        if (codeEquals(s_.rec.CTZI.ADJUDICADO, target))
            continue;
        changeItem(award, true);
    }
    headerStep(award);
}

} // namespace travo
