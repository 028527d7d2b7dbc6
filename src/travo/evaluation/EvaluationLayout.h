#pragma once
// The page layout of the "Evaluación de Cotizaciones" and the values each
// of its bands shows for a band of the article table.
//
// Landscape letter. Page header: company, page, system, title, date, logo,
// reference, user, time and the column headings. Bands: the article's
// group header ("article", key TBL:ARTICULO), the same header marked as
// continued for the top of a page ("articleContinued"), a thin rule
// closing the article ("articleEnd"), a last purchase ("lastPurchase") and an offer
// ("offer1" for column 1, whose quantity shows also when zero, "offer" for
// the others).

#include "platform/report/Layout.h"
#include "platform/report/Values.h"
#include "travo/evaluation/EvaluationReport.h"

#include <string>

namespace travo::evaluation {

report::Layout layout();

// The band of the layout that prints it, and its values.
std::string bandName(const EvaluationBand &band);
report::Values bandValues(const EvaluationBand &band);

} // namespace travo::evaluation
