#pragma once
// The look both reports of the module share: their typeface and colours,
// controls styled in them, and the page header with the logo, company,
// system, reference, user, title, page number, date and time. Each report
// places the header to its paper (PageHeaderPlaces).

#include "platform/report/Layout.h"

#include <cstdint>
#include <string>

namespace travo::reportstyle {

inline constexpr const char *kFace = "DejaVu Sans Condensed";
inline constexpr uint32_t kGrey = 0x555555;
inline constexpr uint32_t kShade = 0xE8EEF4;

// A column of a band: left edge and width in mils from the body's left.
struct Column {
    int x, width;
};

// The control in the reports' typeface, at that size (points), style and colour.
report::Control &styled(report::Control &c, int size, int style = 0, uint32_t color = 0);

// Where the page header's controls stand, in mils from the header's corner.
// The left block (system, reference, user) starts at `textTop` under the
// company and goes down in lines of 140; the right block (page, date,
// time) ends at `width`, its values 700 wide.
struct PageHeaderPlaces {
    int width;
    int companyHeight;
    int textTop;
    int textWidth;                // of the system and reference lines
    report::Rect title;
    int titleSize;                // points
    int rightWidth;               // of the page number, from the right edge
    int labelWidth;               // of "Fecha :" and "Hora :"
    int rightHeight;
    int timeTop;
    std::string reference;        // "Ref - Travo:RptCTZev"
    std::string titleText;
    std::string pagePicture;      // "@pPagina <<<#p"
};

// Adds the header's controls to `header` (its height and any headings
// below stay the report's own).
void pageHeader(report::Band &header, const PageHeaderPlaces &places);

} // namespace travo::reportstyle
