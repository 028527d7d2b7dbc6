#include "travo/data/Overdue.h"

#include "platform/date/Date.h"
#include "travo/data/StateCodes.h"

namespace travo {

bool answerOverdue(const host::CTZRecord &quotation, int32_t today)
{
    return codeEquals(quotation.STATUS.str(), status::Impresa) && quotation.F_CIERRE != date::kNoDate &&
           quotation.F_CIERRE < today && quotation.F_RESPUESTA == date::kNoDate;
}

std::string overdueSql(int32_t today, std::vector<db::Value> &params)
{
    // A zero date is NULL: no closing date is never past.
    params.emplace_back(std::string(status::Impresa));
    params.emplace_back(db::DayNumber{today});
    return "RTRIM(CTZ.STATUS) = ? AND CTZ.F_CIERRE < ? AND CTZ.F_RESPUESTA IS NULL";
}

} // namespace travo
