#pragma once
// The comparison written for reading away from the window, with the marks
// the window shows and the choice it holds:
//  - an .xlsx workbook, one sheet: the article columns, then three columns
//    per quotation (quantity in the requested unit, converted unit price,
//    days) under the quotation's header (supplier, number, payment,
//    discount, cost lines), then the footer rows (totals and delivery).
//    Codes are text cells; the chosen offers are filled, the best of each
//    article bold and green, a mark ("parcial", "sin tasa") a comment on
//    its price; the article columns and the header stay frozen;
//  - a PDF, landscape: the article columns and as many quotations as fit a
//    page width (kQuotationsPerPage), the further quotations on pages of
//    their own with the article columns again; each group's header repeats
//    on the pages it runs onto and its totals close it.
// Each file is written under a temporary name and named when complete.

#include "travo/comparison/Comparison.h"

#include <string>

namespace travo {

class ComparisonExport {
public:
    static constexpr int kQuotationsPerPage = 4;

    // False with a Spanish reason in `error`.
    static bool writeXlsx(const ComparisonChoice &choice, const std::string &path, const std::string &title,
                          std::string *error);
    // `pages`: how many pages were written.
    static bool writePdf(const ComparisonChoice &choice, const std::string &path, const std::string &title,
                         std::string *error, int *pages = nullptr);
};

} // namespace travo
