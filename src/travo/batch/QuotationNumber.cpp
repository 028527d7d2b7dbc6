/*
 * Passes typed numbers through the comparison selection's own rule, then clips the result.
 */
#include "travo/batch/QuotationNumber.h"

#include "platform/text/Text.h"
#include "travo/comparison/Comparison.h"

namespace travo::batch {

std::string quotationNumberArg(const std::string &typed)
{
    return text::clip(ComparisonSelection::quotationNumber(typed));
}

} // namespace travo::batch
