#pragma once
// The criteria view filter (GLO:FILTRADO) applied to quotation headers: the
// expression over the CTZ record and the bound variables GLO:CIAUSR,
// GLO:BODEGA and GLO:STATUS. It is evaluated on a record, or translated
// into SQL with the values bound; both pass the same rows. Only columns of
// CTZ and the three variables may be named.

#include "host/dictionary/Records.h"
#include "platform/db/Value.h"
#include "platform/expr/Expression.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace travo {

struct FilterVariables {
    std::string CIAUSR;
    std::string BODEGA;
    std::string STATUS;
};

class CriteriaFilter {
public:
    // nullopt with a message when the text is not a valid filter or names
    // something other than CTZ's columns and the variables.
    static std::optional<CriteriaFilter> compile(std::string_view filter, std::string *error = nullptr);

    // Does the quotation pass?
    bool passes(const host::CTZRecord &ctz, const FilterVariables &vars) const;

    // The condition as SQL over table CTZ with '?' values appended to
    // *params; nullopt when it has no exact SQL form (then use passes()).
    std::optional<std::string> toSql(const FilterVariables &vars, std::vector<db::Value> *params,
                                     std::string *error = nullptr) const;

private:
    explicit CriteriaFilter(expr::Expression e) : e_(std::move(e)) {}
    expr::Expression e_;
};

} // namespace travo
