/*
 * Builds the fixed page description that the report engine fills with quotation data; nothing is
 * read or printed here. requestLayout() sets the paper and the three page areas, then lets one
 * helper after another add its bands to the same Layout. The small helpers at the top give texts
 * and fields their font and size, and the Column constants tie headings and item cells to the same
 * positions. Band and field names are plain strings that must match what the print run supplies.
 */
#include "travo/printing/RequestLayout.h"

#include "travo/frame/ReportStyle.h"

namespace travo::printing {

namespace {

using report::Align;
using report::Band;
using report::Control;
using report::Font;
using reportstyle::Column;
using reportstyle::kGrey;
using reportstyle::kShade;
using reportstyle::styled;

// Printable width in mils: with the left edge at 271 the areas end at 8188 on paper 8500 wide.
constexpr int kWidth = 7917;
constexpr int kLine = 160;   // a text line, mils

// The first and last columns keep clear of the headings' frame.
constexpr Column kItem{50, 280};
// Each column starts after the one before it ends: this one covers 350 to 1250 and the description
// begins at 1270. A width changed here alters both the heading and the item cell.
constexpr Column kArticle{350, 900};
constexpr Column kDescription{1270, 2000};
constexpr Column kQuoted{3290, 600};
constexpr Column kQuotedUnit{3940, 300};
constexpr Column kOffered{4260, 600};
constexpr Column kUnit{4900, 400};
constexpr Column kCurrency{5320, 380};
constexpr Column kDays{5710, 490};
constexpr Column kPrice{6220, 800};
// Ends at 7040 + 827 = 7867, 50 short of kWidth, to match the 50 left free before kItem.
constexpr Column kTotal{7040, 827};

Control &label(Band &b, int x, int y, int w, const char *text, Align align = Align::Left)
{
    return styled(b.text(x, y, w, kLine, text, align), 8, Font::Bold);
}

Control &value(Band &b, int x, int y, int w, const char *field, const char *picture, Align align = Align::Left)
{
    return styled(b.field(x, y, w, kLine, field, picture, align), 8);
}

void heading(Band &b, Column c, int y, const char *text, Align align = Align::Left)
{
    styled(b.text(c.x, y, c.width, 140, text, align), 7, Font::Bold);
}

// Top 20 plus height 150 ends at 170, above the rule that items() draws at 190. The control is
// returned so that a caller can change it further, as the description does with grow.
Control &cell(Band &b, Column c, const char *field, const char *picture, Align align = Align::Left)
{
    return styled(b.field(c.x, 20, c.width, 150, field, picture, align), 7);
}

void pageHeader(report::Layout &l)
{
    Band &h = l.pageHeader;
    h.height = 700;
    reportstyle::pageHeader(h, {.width = kWidth,
                                .companyHeight = 180,
                                .textTop = 200,
                                .textWidth = 2400,
                                .title = {2300, 220, 3300, 300},
                                .titleSize = 14,
                                .rightWidth = 2017,
                                .labelWidth = 1300,
                                .rightHeight = 160,
                                .timeTop = 380,
                                .reference = "Ref - Travo:RptCTZ",
                                .titleText = "Solicitud de Cotizaciones",
                                .pagePicture = "@pPagina : <<<#p"});
    // Lies inside the 700 that both the band and headerArea allow.
    h.line(0, 660, kWidth, 660, 8);
}

// Column headings on a shaded strip, two lines.
void columnHeadings(Band &g, int top)
{
    g.box(0, top, kWidth, 340, 6).fill = kShade;
    // The lower texts end at top + 180 + 140 = top + 320, still inside the box of 340. Only the
    // price heading uses the second line.
    const int y1 = top + 30, y2 = top + 180;
    heading(g, kItem, y1, "Item");
    heading(g, kArticle, y1, "Articulo");
    heading(g, kDescription, y1, "Descripción");
    heading(g, kQuoted, y1, "Cotizar", Align::Right);
    heading(g, kQuotedUnit, y1, "Und");
    heading(g, kOffered, y1, "Ofrecida", Align::Right);
    heading(g, kUnit, y1, "Unidad");
    heading(g, kCurrency, y1, "Moneda");
    heading(g, kDays, y1, "Dias_Entr", Align::Right);
    heading(g, kPrice, y1, "Precio ", Align::Right);
    heading(g, kPrice, y2, "Unitario", Align::Right);
    heading(g, kTotal, y1, "Total", Align::Right);
}

void groupHeader(report::Layout &l)
{
    Band &g = l.band("header", 1700);
    g.line(0, 40, kWidth, 40, 12);
    styled(g.text(0, 90, 1500, 200, "Cotización Nro."), 10, Font::Bold);
    styled(g.field(1500, 90, 1800, 200, "CTZ:NRO_CTZ", "@s16"), 10, Font::Bold);
    label(g, 4600, 110, 1500, "Requisición Nro.:", Align::Right);
    value(g, 6150, 110, 1767, "RQU:NRO_RQU", "@s16");

    // y is the top of the current row: 340, 520, 700, 880 and, after a wider step, 1090. That last
    // row ends at 1250, which leaves 80 before the column headings at 1330.
    int y = 340;
    label(g, 0, y, 950, "Proveedor :");
    value(g, 1000, y, 1300, "CTZ:IDTERCERO", "@s20");
    styled(g.field(2350, y, 5567, kLine, "PRO:RAZONSOCIAL", "@s60"), 8, Font::Bold);
    y += 180;
    label(g, 0, y, 950, "Dirección :");
    value(g, 1000, y, 4400, "PRO:DIRECCION", "@s160");
    value(g, 5450, y, 2467, "PRO:CIUDAD", "@s40");
    y += 180;
    label(g, 0, y, 950, "Nit.");
    value(g, 1000, y, 1700, "PRO:NIT", "@s20");
    label(g, 2800, y, 900, "teléfonos :");
    value(g, 3750, y, 2600, "PRO:TELEFONOS", "@s35");
    y += 180;
    label(g, 0, y, 950, "Contacto :");
    value(g, 1000, y, 2700, "CTZ:CONTACTO", "@s50");
    value(g, 3750, y, 3000, "CTZ:E_MAIL", "@s44");
    y += 210;
    label(g, 0, y, 950, "Emisión :");
    value(g, 1000, y, 800, "CTZ:F_EMISION", "@d6.");
    label(g, 1850, y, 1250, "Responder antes de :");
    value(g, 3120, y, 700, "CTZ:F_CIERRE", "@d6.");
    value(g, 3800, y, 400, "CTZ:H_CIERRE", "@t1");
    label(g, 4250, y, 850, "Respuesta :");
    value(g, 5150, y, 800, "CTZ:F_RESPUESTA", "@d6.b");
    label(g, 6000, y, 850, "Validez :");
    value(g, 6900, y, 1017, "CTZ:F_VALIDEZ", "@d6.b");

    // The strip runs from 1330 to 1670 and the band is 1700 high, so a row added above needs both
    // numbers raised.
    columnHeadings(g, 1330);
}

// A quotation whose lines run onto another page starts it with its number
// and supplier again, and the column headings.
void continuedHeader(report::Layout &l)
{
    Band &g = l.band("continued", 640);
    g.line(0, 40, kWidth, 40, 12);
    styled(g.text(0, 80, 1500, 200, "Cotización Nro."), 10, Font::Bold);
    styled(g.field(1500, 80, 1800, 200, "CTZ:NRO_CTZ", "@s16"), 10, Font::Bold);
    styled(g.text(3300, 100, 1200, kLine, "(continuación)"), 8);
    value(g, 4550, 100, 1300, "CTZ:IDTERCERO", "@s20");
    styled(g.field(5900, 100, 2017, kLine, "PRO:RAZONSOCIAL", "@s60"), 8, Font::Bold);
    // 290 + 340 = 630, just inside this band's 640.
    columnHeadings(g, 290);
}

void items(report::Layout &l)
{
    Band &b = l.band("item", 200);
    cell(b, kItem, "CTZI:ITEM_CTZ", "@s4");
    cell(b, kArticle, "CTZI:ARTICULO", "@s16");
    Control &d = cell(b, kDescription, "CTZI:DESCRIPCION", "");
    d.grow = true;
    cell(b, kQuoted, "CTZI:Q_COTIZ", "@n12.2b", Align::Right);
    cell(b, kQuotedUnit, "CTZI:UNDCIAL", "@s4");
    cell(b, kOffered, "CTZI:Q_OFRECIDA", "@n12.2b", Align::Right);
    cell(b, kUnit, "CTZI:UND_OFR", "@s3b");
    cell(b, kCurrency, "CTZI:MONEDA_OFR", "@s3");
    cell(b, kDays, "CTZI:DIAS_ENTR", "@n4b", Align::Right);
    cell(b, kPrice, "CTZI:PCIO_UNT_OFR", "@n13.2b", Align::Right);
    cell(b, kTotal, "LOC:PCIOTOTAL", "@n15.2b", Align::Right);
    b.line(0, 190, kWidth, 190, 4).font.color = kGrey;

    Band &t = l.band("total", 520);
    styled(t.text(4330, 60, 2650, 170, "Total de la Cotización.......", Align::Right), 8, Font::Bold);
    // Uses kTotal, so the sum stands right below the item totals; the cost amounts further down do
    // the same.
    styled(t.field(kTotal.x, 60, kTotal.width, 170, "LOC:TOTAL", "@n15.2b", Align::Right), 8, Font::Bold);
    t.line(kTotal.x, 250, kWidth, 250, 8);
    styled(t.text(0, 320, 2000, 170, "IMPUESTOS"), 8, Font::Bold);

    Band &c = l.band("cost", 190);
    styled(c.field(0, 10, 330, 150, "CTZC:ITEM_CTZC", "@s4"), 7);
    styled(c.field(350, 10, 1900, 150, "CTZC:IMPUTACION", "@s30"), 7);
    styled(c.field(2300, 10, 3400, 150, "LOC:DSCIPT", "@s45"), 7);
    styled(c.field(kTotal.x, 10, kTotal.width, 150, "CTZC:COSTO", "@n-12.2b", Align::Right), 7);
    c.line(0, 180, kWidth, 180, 4);
}

void groupFooter(report::Layout &l, bool pagePerQuotation)
{
    Band &f = l.band("footer", 1300);
    label(f, 0, 120, 1300, "Observaciones :");
    Control &o = styled(f.field(1350, 120, 6567, kLine, "CTZ:OBSERVACIONES", ""), 8);
    o.grow = true;
    f.line(0, 420, kWidth, 420, 8);
    f.line(4600, 1000, kWidth, 1000, 8);
    styled(f.text(4600, 1030, 3317, 160, "Firma / Sello Solicitante", Align::Center), 8);
    // Ties the bands together by name: "header", "footer" and "continued" must be spelled as in
    // the band() calls above. A change of CTZ:CNSCTZ starts a new group.
    l.groups.push_back({"CTZ:CNSCTZ", "header", "footer", pagePerQuotation, "continued"});
}

} // namespace

report::Layout requestLayout(bool pagePerQuotation)
{
    report::Layout l;
    l.paper = {8500, 11000};
    // The areas follow each other without overlap: the header ends at 900, the body runs from 927
    // to 9812, and the footer starts at 9850.
    l.headerArea = {271, 200, kWidth, 700};
    l.bodyArea = {271, 927, kWidth, 8885};
    l.footerArea = {271, 9850, kWidth, 200};
    pageHeader(l);
    groupHeader(l);
    continuedHeader(l);
    items(l);
    groupFooter(l, pagePerQuotation);
    return l;
}

} // namespace travo::printing
