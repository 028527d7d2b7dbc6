#pragma once
// The standard criteria rows, and one of them by name, for the criteria tests.

#include "travo/criteria/CriteriaQueue.h"

#include "host/dictionary/Records.h"

#include <stdexcept>
#include <string_view>

namespace criteriatest {

inline travo::CriteriaQueue standard()
{
    travo::CriteriaQueue q;
    travo::fillStandardRows(q);
    return q;
}

inline host::QCLRow &row(travo::CriteriaQueue &q, std::string_view name)
{
    for (auto &r : q)
        if (r.CLASIFICA == name)
            return r;
    throw std::logic_error("no row");
}

} // namespace criteriatest
