/*
 * Gives the reports' controls one typeface and builds the page header from them. pageHeader() adds
 * each control to the band and passes those that show text through styled(), which changes the
 * control in place and returns the same reference, so the calls nest.
 */
#include "travo/frame/ReportStyle.h"

namespace travo::reportstyle {

using report::Align;
using report::Font;

report::Control &styled(report::Control &c, int size, int style, uint32_t color)
{
    c.font.face = kFace;
    c.font.size = size;
    c.font.style = style;
    c.font.color = color;
    return c;
}

void pageHeader(report::Band &h, const PageHeaderPlaces &p)
{
    constexpr int kLeft = 1000, kLine = 140, kValue = 700;
    h.image(0, 0, 900, 520, "").name = "?LOGO";
    styled(h.field(kLeft, 0, 4200, p.companyHeight, "GLO:EMPRESA", "@s40"), 10, Font::Bold);
    styled(h.text(kLeft, p.textTop, p.textWidth, kLine, "Sistema - Telvaris"), 7, 0, kGrey);
    styled(h.text(kLeft, p.textTop + kLine, p.textWidth, kLine, p.reference), 7, 0, kGrey);
    styled(h.field(kLeft, p.textTop + 2 * kLine, 1400, kLine, "GLO:USUARIO", "@s12"), 7, 0, kGrey);
    styled(h.text(p.title.x, p.title.y, p.title.width, p.title.height, p.titleText, Align::Center), p.titleSize,
           Font::Bold);
    // Both columns are measured back from the right edge: with width 7500 and rightWidth 1500,
    // labels start at 6000 and values at 6800. Keep labelWidth within rightWidth - 700, here 800,
    // or labels run into the values.
    const int right = p.width - p.rightWidth, value = p.width - kValue;
    styled(h.pageNumber(right, 0, p.rightWidth, p.rightHeight, p.pagePicture, Align::Right), 8);
    styled(h.text(right, p.textTop, p.labelWidth, p.rightHeight, "Fecha :", Align::Right), 8);
    styled(h.field(value, p.textTop, kValue, p.rightHeight, "GLO:FECHA", "@d6.", Align::Right), 8);
    styled(h.text(right, p.timeTop, p.labelWidth, p.rightHeight, "Hora :", Align::Right), 8);
    styled(h.field(value, p.timeTop, kValue, p.rightHeight, "GLO:HORA", "@t4.", Align::Right), 8);
}

} // namespace travo::reportstyle
