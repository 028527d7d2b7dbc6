#pragma once
// A request past its answer-by date without a response: printed and not
// answered (status "1"), its closing date (CTZ:F_CIERRE) before today and
// no response date (CTZ:F_RESPUESTA). The status query marks it "Vencida",
// travo-batch status --overdue lists only those, and travo-batch remind
// mails their suppliers again. One rule, as a check of a row and as SQL.

#include "host/dictionary/Records.h"
#include "platform/db/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace travo {

inline constexpr const char *kOverdueText = "Vencida";

bool answerOverdue(const host::CTZRecord &quotation, int32_t today);

// The rule as a condition over CTZ, its values appended to `params`.
std::string overdueSql(int32_t today, std::vector<db::Value> &params);

} // namespace travo
