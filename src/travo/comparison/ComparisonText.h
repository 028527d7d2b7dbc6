#pragma once
// The comparison as text a person reads (travo-batch compare): suppliers as
// columns, as many side by side as fit the width (the article block and
// four suppliers in 132 characters), further suppliers on further pages
// of the same rows. Each article takes two lines: the converted unit price
// with its marks, then the offered quantity (in the requested unit) and the
// delivery days. Marks: "*" best offer, "p" partial, "?" no rate, "u" no
// unit conversion; a legend ends the text. Withdrawn offers are blank.

#include "travo/comparison/Comparison.h"

#include <string>

namespace travo {

std::string comparisonText(const ComparisonTable &table, std::size_t width = 132);
// The offers of a choice, one line per article, and how many were chosen.
std::string choiceText(const ComparisonChoice &choice);

} // namespace travo
