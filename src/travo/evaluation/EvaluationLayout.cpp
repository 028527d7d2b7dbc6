/*
 * Builds the page description of the evaluation report and turns each band of the article table
 * into a band name and named values. layout() is built once per run; bandName() and bandValues()
 * are then called for each row printed. The link between them is text: a value reaches the page
 * only if its name here equals a field name in the layout. Headings and fields take their
 * positions from the same column constants, so moving a column moves both.
 */
#include "travo/evaluation/EvaluationLayout.h"

#include "travo/frame/ReportStyle.h"

namespace travo::evaluation {

namespace {

using report::Align;
using report::Band;
using report::Control;
using report::Font;
using reportstyle::Column;
using reportstyle::kGrey;
using reportstyle::kShade;
using reportstyle::styled;

constexpr int kLine = 146;   // detail line, mils

// Columns of the offer band.
constexpr Column kSupplier{0, 720};
constexpr Column kName{740, 1700};
constexpr Column kQuantity{2460, 700};
constexpr Column kPrice{3180, 760};
constexpr Column kTotal{3960, 780};
constexpr Column kCurrency{4800, 260};
constexpr Column kUnit{5080, 260};
constexpr Column kUnitName{5360, 660};
constexpr Column kNumber{6040, 640};
constexpr Column kItem{6700, 300};
constexpr Column kPayment{7020, 260};
constexpr Column kPaymentName{7300, 1020};
constexpr Column kDiscountDays{8340, 300};
constexpr Column kDiscount{8660, 420};
constexpr Column kDeliveryDays{9100, 300};
constexpr Column kFinal{9420, 800};
// The columns leave at least 20 mils between neighbours, and the last ends at 9420 + 800 = 10220,
// inside this width. A wider column means shifting those to its right.
constexpr int kWidth = 10400;

// Fields of a detail line share the height kLine and take x and width from the column, so a call
// states only what differs from plain 7 point text.
Control &field(Band &b, Column col, int y, const char *name, const char *picture, Align align = Align::Left,
               int size = 7, int style = 0, uint32_t color = 0)
{
    return styled(b.field(col.x, y, col.width, kLine, name, picture, align), size, style, color);
}

Control &heading(Band &b, Column col, int y, const char *text, Align align = Align::Left)
{
    return styled(b.text(col.x, y, col.width, 130, text, align), 7, Font::Bold);
}

void pageHeader(report::Layout &l)
{
    Band &h = l.pageHeader;
    // Must agree with the height of headerArea in layout(); the closing rule at 1020 still falls
    // inside it.
    h.height = 1070;
    reportstyle::pageHeader(h, {.width = kWidth,
                                .companyHeight = 170,
                                .textTop = 190,
                                .textWidth = 3000,
                                .title = {2900, 230, 4600, 300},
                                .titleSize = 15,
                                .rightWidth = 2000,
                                .labelWidth = 1250,
                                .rightHeight = 150,
                                .timeTop = 350,
                                .reference = "Ref - Travo:RptCTZev",
                                .titleText = "Evaluación de Cotizaciones",
                                .pagePicture = "@pPagina <<<#p"});

    // Column headings, in two lines, over the offer band's columns.
    const int top = 720, bottom = 860;
    // The rule lies at 680. Headings are 130 high, so the upper line ends at 850, before the lower
    // one starts at 860, and that ends at 990, before the closing rule at 1020.
    h.line(0, top - 40, kWidth, top - 40, 6);
    heading(h, kSupplier, bottom, "Tercero");
    heading(h, kQuantity, bottom, "Canti", Align::Right);
    heading(h, kPrice, bottom, "Precio", Align::Right);
    heading(h, kTotal, bottom, "TOTAL", Align::Right);
    heading(h, kCurrency, bottom, "Mon.");
    // One heading covers both the unit's code and its name: it starts at 5080 and is 260 + 660 =
    // 920 wide.
    heading(h, {kUnit.x, kUnit.width + kUnitName.width}, bottom, "Unidad");
    heading(h, kNumber, bottom, "Nro");
    heading(h, kItem, bottom, "ITEM");
    heading(h, kPayment, bottom, "Pago");
    heading(h, kDiscountDays, top, "Dias", Align::Right);
    heading(h, kDiscountDays, bottom, "Dscto", Align::Right);
    heading(h, kDiscount, bottom, "Dscto", Align::Right);
    heading(h, kDeliveryDays, top, "Dias", Align::Right);
    heading(h, kDeliveryDays, bottom, "Entr", Align::Right);
    heading(h, kFinal, bottom, "TOTAL", Align::Right);
    h.line(0, 1020, kWidth, 1020, 12);
}

// Two bands are made from this one description, so offers line up whichever is used. They differ
// only in the quantity's picture, where a final b leaves a zero blank.
void offerBand(report::Layout &l, const char *name, const char *quantityPicture)
{
    Band &b = l.band(name, kLine);
    field(b, kSupplier, 0, "TBL:IDTERCERO", "@s20");
    field(b, kName, 0, "TBL:RAZONSOCIAL", "@s30");
    field(b, kQuantity, 0, "TBL:Q_OFR", quantityPicture, Align::Right);
    field(b, kPrice, 0, "TBL:PCIO_OFR", "@n13.2b", Align::Right);
    field(b, kTotal, 0, "TBL:TOTAL", "@n-12.2b", Align::Right);
    field(b, kCurrency, 0, "TBL:MONEDA_OFR", "@s3");
    field(b, kUnit, 0, "TBL:UNDCIAL", "@s3");
    field(b, kUnitName, 0, "TBL:D_UNDCIAL", "@s12");
    field(b, kNumber, 0, "TBL:NRO_CTZ", "@s16");
    field(b, kItem, 0, "TBL:ITEM_CTZ", "@s4");
    field(b, kPayment, 0, "TBL:PAGO", "@s3");
    field(b, kPaymentName, 0, "TBL:DESCPAGO", "@s20");
    field(b, kDiscountDays, 0, "TBL:DIAS_DSCTO", "@n4b", Align::Right);
    field(b, kDiscount, 0, "TBL:PORC_DSCTO", "@n6.2~%~b", Align::Right);
    field(b, kDeliveryDays, 0, "TBL:DIAS_ENTR", "@n4b", Align::Right);
    field(b, kFinal, 0, "TBL:TOTALFINAL", "@n-12.2b", Align::Right, 7, Font::Bold);
}

} // namespace

report::Layout layout()
{
    report::Layout l;
    // The size is given upright, in mils, and landscape turns it: 11000 across, of which 300 +
    // 10400 = 10700 is used, leaving equal side margins.
    l.paper = {8500, 11000};
    l.landscape = true;
    l.headerArea = {300, 280, kWidth, 1070};
    // The areas follow each other without touching: the header ends at 1350, the body runs from
    // 1380 to 8180, and the footer from 8230 to 8380, within the 8500 of the turned page.
    l.bodyArea = {300, 1380, kWidth, 6800};
    l.footerArea = {300, 8230, kWidth, 150};
    pageHeader(l);

    Band &article = l.band("article", 250);
    Control &shade = article.box(0, 50, kWidth, 180, 1);
    shade.fill = kShade;
    // The outline takes the same colour as the fill, so no frame shows around the shaded strip.
    shade.font.color = kShade;
    styled(article.text(60, 70, 620, 150, "Artículo :"), 8, Font::Bold);
    styled(article.field(700, 70, 1300, 150, "TBL:ARTICULO", "@s16"), 8, Font::Bold);
    styled(article.field(2020, 70, 8300, 150, "TBL:DESCRIPCION", "@s60"), 8);
    // The article's header again at the top of a page its rows continue on.
    Band &again = l.band("articleContinued", 250);
    Control &shade2 = again.box(0, 50, kWidth, 180, 1);
    shade2.fill = kShade;
    shade2.font.color = kShade;
    styled(again.text(60, 70, 620, 150, "Artículo :"), 8, Font::Bold);
    styled(again.field(700, 70, 1300, 150, "TBL:ARTICULO", "@s16"), 8, Font::Bold);
    // Narrower than in the first header: it ends at 2020 + 6900 = 8920, which leaves room for the
    // continuation mark at 8940.
    styled(again.field(2020, 70, 6900, 150, "TBL:DESCRIPCION", "@s60"), 8);
    styled(again.text(8940, 70, 1400, 150, "(continuación)", Align::Right), 7, Font::Italic, kGrey);
    Band &end = l.band("articleEnd", 70);
    // On a rule the font colour is the colour of the line.
    end.line(0, 30, kWidth, 30, 4).font.color = 0xB0B0B0;
    // Ties both bands to the article code: a change in that value ends one group and starts the
    // next. This is why bandValues() sets the code for each kind of band.
    l.groups.push_back({"TBL:ARTICULO", "article", "articleEnd"});

    Band &last = l.band("lastPurchase", kLine);
    styled(last.text(kName.x, 0, 800, kLine, "Ultimas Compras :"), 7, Font::Italic, kGrey);
    // The label takes 740 to 1540 and the supplier 1560 to 2440, so together they fill the name
    // column and the price still falls under its heading.
    field(last, {kName.x + 820, 880}, 0, "TBL:PROV_ULTC", "@s21", Align::Left, 7, Font::Italic, kGrey);
    field(last, kPrice, 0, "TBL:PCIO_ULTC", "@n12.2b", Align::Right, 7, Font::Italic, kGrey);
    // The purchase date stands in the total's column, as this band has no total.
    field(last, kTotal, 0, "TBL:FECHA_ULTC", "@d6.", Align::Right, 7, Font::Italic, kGrey);
    field(last, kNumber, 0, "TBL:NRO_OCULTC", "@s16", Align::Left, 7, Font::Italic, kGrey);

    // These names are the ones bandName() answers; renaming a band means changing both places.
    offerBand(l, "offer1", "@n12.2");
    offerBand(l, "offer", "@n12.2b");
    return l;
}

std::string bandName(const EvaluationBand &band)
{
    switch (band.kind) {
    case EvaluationBand::Article:
        return "article";
    case EvaluationBand::LastPurchase:
        return "lastPurchase";
    case EvaluationBand::Offer:
        break;
    }
    // Offers count from 1. The first has its own band so that its quantity prints even when it is
    // zero.
    return band.k == 1 ? "offer1" : "offer";
}

report::Values bandValues(const EvaluationBand &band)
{
    const EvaluationRow &r = band.row;
    report::Values v;
    // Set before the kinds part ways, since the grouping and the continued header need them
    // whatever band is printed.
    v.set("TBL:ARTICULO", r.ARTICULO.str());
    v.set("TBL:DESCRIPCION", r.DESCRIPCION.str());
    // An article band carries k = 0, so it must leave here: k - 1 below would wrap round to a huge
    // index.
    if (band.kind == EvaluationBand::Article)
        return v;
    // k counts from 1 and the row's arrays from 0, so offer 3 reads element 2.
    const std::size_t c = std::size_t(band.k - 1);
    if (band.kind == EvaluationBand::LastPurchase) {
        v.set("TBL:PROV_ULTC", r.PROV_ULTC[c].str());
        v.set("TBL:PCIO_ULTC", r.PCIO_ULTC[c]);
        // Dates and day counts are passed as numbers; the field's picture turns them into text.
        v.set("TBL:FECHA_ULTC", double(r.FECHA_ULTC[c]));
        v.set("TBL:NRO_OCULTC", r.NRO_OCULTC[c].str());
        return v;
    }
    v.set("TBL:IDTERCERO", r.IDTERCERO[c].str());
    v.set("TBL:RAZONSOCIAL", r.RAZONSOCIAL[c].str());
    v.set("TBL:Q_OFR", r.Q_OFR[c]);
    v.set("TBL:PCIO_OFR", r.PCIO_OFR[c]);
    v.set("TBL:TOTAL", r.TOTAL[c]);
    v.set("TBL:MONEDA_OFR", r.MONEDA_OFR[c].str());
    v.set("TBL:UNDCIAL", r.UNDCIAL[c].str());
    v.set("TBL:D_UNDCIAL", r.D_UNDCIAL[c].str());
    v.set("TBL:NRO_CTZ", r.NRO_CTZ[c].str());
    v.set("TBL:ITEM_CTZ", r.ITEM_CTZ[c].str());
    v.set("TBL:PAGO", r.PAGO[c].str());
    v.set("TBL:DESCPAGO", r.DESCPAGO[c].str());
    v.set("TBL:DIAS_DSCTO", double(r.DIAS_DSCTO[c]));
    v.set("TBL:PORC_DSCTO", r.PORC_DSCTO[c]);
    v.set("TBL:DIAS_ENTR", double(r.DIAS_ENTR[c]));
    v.set("TBL:TOTALFINAL", r.TOTALFINAL[c]);
    return v;
}

} // namespace travo::evaluation
