#pragma once
// The page layout of the "Solicitud de Cotizaciones" (portrait letter).
//
// Page header: company, page number, system, title, date, logo, reference,
// user, time. Group on CTZ:CNSCTZ: "header" (quotation, requisition,
// supplier with address, tax id and telephones, dates, column headings)
// and "footer" (observations, signature and stamp; a new page after it
// when `pagePerQuotation`). Bands: "item", "total" (with the heading of the
// cost lines) and "cost".

#include "platform/report/Layout.h"

namespace travo::printing {

report::Layout requestLayout(bool pagePerQuotation);

} // namespace travo::printing
