/*
 * Writes one comparison and its choice in two forms, an xlsx workbook through libxlsxwriter and a
 * PDF through the report engine. Both walk the table held by the choice and take header lines and
 * footer labels from ComparisonModel, so the two agree on wording. The workbook sets all
 * quotations side by side in three columns each, while the PDF cuts them into groups of
 * kQuotationsPerPage and prints every article again for each group. The PDF layout and the code
 * that fills it meet only through names built by slot() and rowBand(), so both sides must go on
 * using those helpers. Each writer returns false on failure.
 */
#include "travo/comparison/ComparisonExport.h"

#include "host/output/XlsxOutput.h"
#include "platform/date/Date.h"
#include "platform/report/PdfOutput.h"
#include "platform/report/Report.h"
#include "travo/comparison/ComparisonModel.h"

#include <xlsxwriter.h>

#include <algorithm>

namespace travo {

namespace {

std::string utf8(const QString &q) { return q.toStdString(); }

const char *const kLegend = "Precios por unidad pedida en la moneda de la compañía. Verde y negrilla: la mejor oferta del "
                            "artículo; \u2714 y fondo: la oferta elegida; parcial: menos de lo pedido; sin tasa / sin "
                            "conversión: como se ofreció, fuera de la mejor oferta y de los totales.";

// ---- xlsx -------------------------------------------------------------------

constexpr lxw_color_t kChosenFill = 0xFFEB9C;
constexpr lxw_color_t kBestFont = 0x006100;
// Quotation header text is cut to this many places: the first four lines take one each and all
// later lines share the fifth. The sheet's row positions derive from it, and kTops and kLines in
// pdfLayout need one entry per place.
constexpr int kHeaderLines = 5;   // supplier, number, payment, discount, costs

// Accepts a null error and returns false in every case, so a caller can report and leave in one
// return statement.
bool fail(std::string *error, const std::string &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool ComparisonExport::writeXlsx(const ComparisonChoice &choice, const std::string &path, const std::string &title,
                                 std::string *error)
{
    const ComparisonTable &t = choice.table();
    host::output::XlsxOutput output(path, "el libro");
    lxw_workbook *book = output.open(error);
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Comparacion");

    // libxlsxwriter formats belong to the workbook and are freed with it, so nothing here deletes
    // them. Each call adds a new one, which is why the formats are made once up front and shared
    // by the cells.
    auto format = [&](bool bold, bool best, bool chosen, const char *number, bool wrap = false) {
        lxw_format *f = workbook_add_format(book);
        if (bold || best)
            format_set_bold(f);
        if (best)
            format_set_font_color(f, kBestFont);
        // The comma keeps both calls under the one condition; split into two statements without
        // braces, the fill colour would reach every format.
        if (chosen)
            format_set_pattern(f, LXW_PATTERN_SOLID), format_set_bg_color(f, kChosenFill);
        if (number)
            format_set_num_format(f, number);
        if (wrap)
            format_set_text_wrap(f);
        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        return f;
    };
    lxw_format *titleFormat = format(true, false, false, nullptr);
    lxw_format *head = format(true, false, false, nullptr);
    format_set_bg_color(head, 0xDDDDDD);
    format_set_pattern(head, LXW_PATTERN_SOLID);
    lxw_format *amount = format(false, false, false, "#,##0.00");
    lxw_format *total = format(true, false, false, "#,##0.00");
    lxw_format *days = format(false, false, false, "0");
    // Offer cells by [best][chosen]: amounts and days.
    lxw_format *offerAmount[2][2], *offerDays[2][2];
    for (int b = 0; b < 2; ++b)
        for (int c = 0; c < 2; ++c) {
            // The loop integers act as flags. [1][0] is bold and green without fill, since best
            // implies bold in the lambda; [0][1] has the fill only; [1][1] has both.
            offerAmount[b][c] = format(false, b, c, "#,##0.00");
            offerDays[b][c] = format(false, b, c, "0");
        }
    lxw_format *bestTotal = format(true, true, false, "#,##0.00");
    lxw_format *bestDays = format(true, true, false, "0");

    worksheet_write_string(sheet, 0, 0, title.c_str(), titleFormat);
    worksheet_write_string(sheet, 1, 0, kLegend, nullptr);

    // Rows count from zero: headers fill rows 3 to 7, the subheading is 3 + 5 = 8 and the first
    // article is on 9, shown by the spreadsheet as row 10.
    const lxw_row_t top = 3, subhead = top + kHeaderLines, first = subhead + 1;
    const lxw_col_t articles = ComparisonModel::ArticleColumns;
    // Each quotation owns three columns after the article ones: part 0 is quantity, 1 price and 2
    // days. If there are 5 article columns, the price of quotation 1 lands at 5 + 3 + 1 = 9.
    auto columnOf = [&](std::size_t k, int part) { return lxw_col_t(articles + 3 * k + std::size_t(part)); };
    // The loop below reads this array up to ArticleColumns, so a new article column needs a
    // heading here as well as its width and its cell.
    const char *articleHeads[] = {"Artículo", "Descripción", "Pedido", "Und", "Últ. compra"};
    for (lxw_col_t c = 0; c < articles; ++c)
        worksheet_write_string(sheet, subhead, c, articleHeads[c], head);
    worksheet_set_column(sheet, 0, 0, 16, nullptr);
    worksheet_set_column(sheet, 1, 1, 36, nullptr);
    worksheet_set_column(sheet, 2, 2, 11, nullptr);
    worksheet_set_column(sheet, 3, 3, 6, nullptr);
    worksheet_set_column(sheet, 4, 4, 13, nullptr);
    for (std::size_t k = 0; k < t.columns.size(); ++k) {
        const QStringList lines = ComparisonModel::quotationHeader(t.columns[k]).split('\n');
        // A header with fewer lines is harmless: QStringList::value gives an empty string past the
        // end and mid gives an empty list, so the place stays blank.
        for (int i = 0; i < kHeaderLines; ++i) {
            // The cost lines, however many, share the last header row.
            const QString text = i < kHeaderLines - 1 ? lines.value(i) : lines.mid(kHeaderLines - 1).join("; ");
            const lxw_row_t r = top + lxw_row_t(i);
            if (i == 0)
                worksheet_merge_range(sheet, r, columnOf(k, 0), r, columnOf(k, 2), utf8(text).c_str(), head);
            else
                worksheet_merge_range(sheet, r, columnOf(k, 0), r, columnOf(k, 2), utf8(text).c_str(), nullptr);
        }
        worksheet_write_string(sheet, subhead, columnOf(k, 0), "Cantidad", head);
        worksheet_write_string(sheet, subhead, columnOf(k, 1), "Precio", head);
        worksheet_write_string(sheet, subhead, columnOf(k, 2), "Días", head);
        worksheet_set_column(sheet, columnOf(k, 0), columnOf(k, 0), 11, nullptr);
        worksheet_set_column(sheet, columnOf(k, 1), columnOf(k, 1), 14, nullptr);
        worksheet_set_column(sheet, columnOf(k, 2), columnOf(k, 2), 6, nullptr);
    }

    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const ComparisonRow &row = t.rows[i];
        const lxw_row_t r = first + lxw_row_t(i);
        worksheet_write_string(sheet, r, 0, row.article.c_str(), nullptr);
        worksheet_write_string(sheet, r, 1, row.description.c_str(), nullptr);
        worksheet_write_number(sheet, r, 2, row.requested, amount);
        worksheet_write_string(sheet, r, 3, row.unit.c_str(), nullptr);
        // Without a last purchase the cell stays empty, so it cannot be mistaken for a price of
        // zero.
        if (row.last.found)
            worksheet_write_number(sheet, r, 4, row.last.converted, amount);
        for (std::size_t k = 0; k < t.columns.size(); ++k) {
            const ComparisonCell &c = row.cells[k];
            // A quotation that did not offer the article leaves its three cells blank, with no
            // note.
            if (!c.offered)
                continue;
            // Both flags become 0 or 1 to index the format tables. Chosen compares as int because
            // chosen() may be negative, which then matches no column.
            const int b = c.has(MarkBest), ch = choice.chosen(i) == int(k);
            worksheet_write_number(sheet, r, columnOf(k, 0), c.quantity, offerAmount[b][ch]);
            worksheet_write_number(sheet, r, columnOf(k, 1), c.unitPrice, offerAmount[b][ch]);
            worksheet_write_number(sheet, r, columnOf(k, 2), c.days, offerDays[b][ch]);
            std::string note = t.originalText(i, k);
            // The best mark is masked out because the font already shows it: a cell with only
            // MarkBest gives 0 here and gets no mark line.
            if (c.marks & ~unsigned(MarkBest))
                note += "\n" + t.markText(i, k);
            if (ch)
                note += "\nelegida";
            worksheet_write_comment(sheet, r, columnOf(k, 1), note.c_str());
        }
    }

    // The footer follows the last article directly; with 20 articles it starts at zero-based row 9
    // + 20 = 29.
    const lxw_row_t foot = first + lxw_row_t(t.rows.size());
    for (int f = 0; f < ComparisonModel::FooterRows; ++f) {
        const lxw_row_t r = foot + lxw_row_t(f);
        worksheet_write_string(sheet, r, 0, utf8(ComparisonModel::footerLabel(f)).c_str(), head);
        for (std::size_t k = 0; k < t.columns.size(); ++k) {
            const ComparisonColumn &c = t.columns[k];
            // Amounts go under the price column and the delivery under the days column, which
            // leaves the quantity column free for a remark such as "sin tasa" or "menor total".
            switch (f) {
            case ComparisonModel::OffersTotal: worksheet_write_number(sheet, r, columnOf(k, 1), c.offersTotal, amount); break;
            // The sign is turned so that the discount reads as a deduction in the column.
            case ComparisonModel::Discount: worksheet_write_number(sheet, r, columnOf(k, 1), -c.discount, amount); break;
            case ComparisonModel::Costs:
                worksheet_write_number(sheet, r, columnOf(k, 1), c.costsTotal, amount);
                if (!c.costsConverted)
                    worksheet_write_string(sheet, r, columnOf(k, 0), "sin tasa", nullptr);
                break;
            case ComparisonModel::GrandTotal:
                worksheet_write_number(sheet, r, columnOf(k, 1), c.grandTotal, int(k) == t.cheapest ? bestTotal : total);
                if (int(k) == t.cheapest)
                    worksheet_write_string(sheet, r, columnOf(k, 0), "menor total", bestTotal);
                break;
            case ComparisonModel::Delivery:
                // A quotation with no offers has no delivery to show, so it gets neither a number
                // of days nor the fastest remark.
                if (c.offers == 0)
                    break;
                worksheet_write_number(sheet, r, columnOf(k, 2), c.slowest, int(k) == t.fastest ? bestDays : days);
                if (int(k) == t.fastest)
                    worksheet_write_string(sheet, r, columnOf(k, 0), "más rápida", bestDays);
                break;
            }
        }
    }
    // Everything above the first article row and left of the first quotation stays in view while
    // scrolling, so this must follow any change to the header rows or article columns.
    worksheet_freeze_panes(sheet, first, articles);

    // libxlsxwriter produces the file when the workbook is closed, so the outcome of the export is
    // the outcome of this call.
    return output.close(error);
}

// ---- PDF --------------------------------------------------------------------

namespace {

// Mils, on a landscape letter page.
constexpr int kLeft = 300, kLine = 140;
// The article columns end at 3550 + 700 = 4250, just before the first slot. Four slots end at 4350
// + 3 * 1510 + 1470 = 10350, inside the 10400 width; a fifth would not fit, so kQuotationsPerPage
// is bound to these numbers.
constexpr int kSlotX = 4350, kSlotStep = 1510, kSlotWidth = 1470;

// Names a field by its place on the page, not by its quotation: slot(0, "PRICE") is "S0:PRICE" in
// every group. The layout declares the names and writePdf sets them.
std::string slot(int s, const char *what) { return "S" + std::to_string(s) + ":" + what; }

// Hands back the same control, so that alignment, wrap or another size can be set on the result.
report::Control &small(report::Control &c, bool bold = false)
{
    c.font.size = 7;
    if (bold)
        c.font.style = report::Font::Bold;
    return c;
}

// Names the detail band for a pair of places, -1 meaning none: best 0 with nothing chosen is
// "row0_-1". pdfLayout creates the bands under these names and writePdf picks one per article.
std::string rowBand(int best, int chosen) { return "row" + std::to_string(best) + "_" + std::to_string(chosen); }

// Builds the fixed page design, with fields that stay empty of data until writePdf supplies values
// under the same names. Positions inside a band are relative to it, and widths are shared by head,
// detail and footer so that the columns line up.
report::Layout pdfLayout(const std::string &title)
{
    using report::Align;
    report::Layout l;
    l.paper = {8500, 11000};
    l.landscape = true;
    l.headerArea = {kLeft, 250, 10400, 420};
    l.bodyArea = {kLeft, 720, 10400, 7250};
    l.footerArea = {kLeft, 8030, 10400, 300};
    l.pageHeader.text(0, 0, 7000, 220, title).font = {"DejaVu Sans", 11, report::Font::Bold, 0};
    small(l.pageHeader.field(0, 250, 8000, 160, "LOC:SUBTITULO"));
    small(l.pageHeader.pageNumber(8900, 0, 1500, 180, "@n3", Align::Right));
    l.pageHeader.line(0, 415, 10400, 415);
    auto &legend = l.pageFooter.text(0, 0, 10400, 280, kLegend);
    small(legend).font.size = 6;
    legend.wrap = true;

    // Per quotation: its supplier (two lines), number, payment, discount,
    // then its cost lines (one a line, four lines), over the subheading.
    constexpr int kTops[kHeaderLines] = {0, 2, 3, 4, 5}, kLines[kHeaderLines] = {2, 1, 1, 1, 4};
    // The 9 is where the cost lines end, top 5 plus 4 lines, so it must move with kTops and
    // kLines. This gives 9 * 140 + 40 = 1300 for the subheading and 1500 for the band's height.
    const int sub = 9 * kLine + 40;
    const int headHeight = sub + kLine + 60;
    report::Band &head = l.band("head", headHeight);
    for (int s = 0; s < ComparisonExport::kQuotationsPerPage; ++s) {
        const int x = kSlotX + s * kSlotStep;
        for (int i = 0; i < kHeaderLines; ++i) {
            auto &c = small(head.field(x, kTops[i] * kLine, kSlotWidth, kLines[i] * kLine,
                                       slot(s, ("L" + std::to_string(i)).c_str())),
                            i == 0);
            c.wrap = kLines[i] > 1;
        }
        small(head.field(x, sub, kSlotWidth, kLine, slot(s, "SUB")), true).align = Align::Right;
    }
    small(head.text(0, sub, 900, kLine, "Artículo"), true);
    small(head.text(900, sub, 1600, kLine, "Descripción"), true);
    small(head.text(2500, sub, 650, kLine, "Pedido", Align::Right), true);
    small(head.text(3200, sub, 350, kLine, "Und"), true);
    small(head.text(3550, sub, 700, kLine, "Últ. compra", Align::Right), true);
    head.line(0, headHeight - 30, 10400, headHeight - 30);

    // A detail band for each place of the group's best offer and of its
    // chosen one (-1: none in the group): the fill and the bold are the band's.
    for (int best = -1; best < ComparisonExport::kQuotationsPerPage; ++best)
        for (int chosen = -1; chosen < ComparisonExport::kQuotationsPerPage; ++chosen) {
            // Every pair needs its band, since any of them can come up. With n places that is (n +
            // 1) * (n + 1) bands, 25 for four.
            report::Band &row = l.band(rowBand(best, chosen), 2 * kLine + 20);
            for (int s = 0; s < ComparisonExport::kQuotationsPerPage; ++s) {
                const int x = kSlotX + s * kSlotStep;
                // Chosen is tested first, so an offer that is both best and chosen takes the
                // chosen fill and shows being best by its bold price alone. The all-ones value
                // means no box; being wider than 24 bits, it cannot clash with a real RGB colour.
                const uint32_t fill = s == chosen ? 0xFFEB9Cu : s == best ? 0xC8E6C9u : 0xFFFFFFFFu;
                if (fill != 0xFFFFFFFFu) {
                    auto &box = row.box(x - 20, 0, kSlotWidth + 40, 2 * kLine + 10, 1);
                    box.fill = fill;
                    box.font.color = fill;
                }
                small(row.field(x, 0, kSlotWidth, kLine, slot(s, "PRICE")), s == best).align = Align::Right;
                small(row.field(x, kLine, kSlotWidth, kLine, slot(s, "QTY"))).align = Align::Right;
            }
            small(row.field(0, 0, 900, kLine, "LOC:ARTICULO"));
            auto &d = small(row.field(900, 0, 1550, 2 * kLine, "LOC:DESCRIPCION"));
            d.wrap = true;
            small(row.field(2500, 0, 650, kLine, "LOC:PEDIDO")).align = Align::Right;
            small(row.field(3200, 0, 350, kLine, "LOC:UND"));
            small(row.field(3550, 0, 700, kLine, "LOC:ULTIMA")).align = Align::Right;
        }

    // The extra line of height covers the 60 the rows are shifted down by to clear the rule, and
    // leaves 80 below the last one.
    report::Band &foot = l.band("foot", (ComparisonModel::FooterRows + 1) * kLine);
    foot.line(0, 20, 10400, 20);
    for (int f = 0; f < ComparisonModel::FooterRows; ++f) {
        const int y = 60 + f * kLine;
        // Only the grand total's amounts are bold; the labels are bold on every row.
        const bool bold = f == ComparisonModel::GrandTotal;
        small(foot.text(0, y, 3000, kLine, utf8(ComparisonModel::footerLabel(f))), true);
        for (int k = 0; k < ComparisonExport::kQuotationsPerPage; ++k)
            small(foot.field(kSlotX + k * kSlotStep, y, kSlotWidth, kLine, slot(k, ("F" + std::to_string(f)).c_str())),
                  bold)
                .align = Align::Right;
    }
    // The group hangs on LOC:GRUPO, which writePdf sets to a new number for each set of
    // quotations, with "head" and "foot" as the bands around its rows.
    l.groups.push_back({"LOC:GRUPO", "head", "foot", true, "head"});
    return l;
}

} // namespace

// Runs the report in a fixed order: globals, begin, one print per article and group, end, and only
// then the PDF from the finished page files. The optional pages is set on success alone, so a
// caller must not read it after a false.
bool ComparisonExport::writePdf(const ComparisonChoice &choice, const std::string &path, const std::string &title,
                                std::string *error, int *pages)
{
    const ComparisonTable &t = choice.table();
    report::Report r(pdfLayout(title));
    // The subtitle belongs to the page header and not to a row, so it is set once as a global,
    // before the report begins.
    r.globals().set("LOC:SUBTITULO", std::to_string(t.columns.size()) + " cotizaciones, " +
                                         std::to_string(t.rows.size()) + " artículos, en " + t.companyCurrency +
                                         "; " + date::formatDmy(date::today()));
    if (!r.begin())
        return fail(error, "No se pudo preparar el PDF " + path + ": " + r.error());
    const std::size_t per = kQuotationsPerPage;
    // Six quotations at four per page give two passes: columns 0 to 3, then from = 4 with to =
    // min(6, 8) = 6, which fills slots 0 and 1 only. The values start afresh on each pass, so
    // nothing of the earlier group remains in slots 2 and 3.
    for (std::size_t from = 0; from < t.columns.size(); from += per) {
        const std::size_t to = std::min(t.columns.size(), from + per);
        report::Values group;
        // The division is done on integers before the conversion, so the groups are numbered 0, 1,
        // 2 without fractions.
        group.set("LOC:GRUPO", double(from / per));
        for (std::size_t k = from; k < to; ++k) {
            const int s = int(k - from);
            const QStringList lines = ComparisonModel::quotationHeader(t.columns[k]).split('\n');
            for (int i = 0; i < kHeaderLines; ++i)
                group.set(slot(s, ("L" + std::to_string(i)).c_str()),
                          utf8(i < kHeaderLines - 1 ? lines.value(i) : lines.mid(kHeaderLines - 1).join("\n")));
            group.set(slot(s, "SUB"), "Precio / cantidad · días");
            for (int f = 0; f < ComparisonModel::FooterRows; ++f)
                group.set(slot(s, ("F" + std::to_string(f)).c_str()), utf8(ComparisonModel::footerText(t, f, k)));
        }
        for (std::size_t i = 0; i < t.rows.size(); ++i) {
            const ComparisonRow &row = t.rows[i];
            // Each article starts from a copy of the group's values, because header and footer
            // texts reach the report only along with a printed row. A table without articles
            // therefore prints none of them.
            report::Values v = group;
            v.set("LOC:ARTICULO", row.article).set("LOC:DESCRIPCION", row.description);
            v.set("LOC:PEDIDO", utf8(ComparisonModel::amount(row.requested))).set("LOC:UND", row.unit);
            if (row.last.found)
                v.set("LOC:ULTIMA", utf8(ComparisonModel::amount(row.last.converted)) + (row.last.noRate ? " sin tasa" : ""));
            // Both are places within this group. When the best or the chosen offer is in another
            // group the value stays -1, and the row is drawn here without that highlight.
            int best = -1, chosen = -1;
            for (std::size_t k = from; k < to; ++k) {
                const ComparisonCell &c = row.cells[k];
                if (!c.offered)
                    continue;
                const int s = int(k - from);
                if (c.has(MarkBest))
                    best = s;
                if (choice.chosen(i) == int(k))
                    chosen = s;
                // The price line and, under it, the quantity, days and marks.
                const QString text = ComparisonModel::offerText(t, i, k, choice.chosen(i) == int(k));
                // The offer text is cut at its first double space: "100.00  5" splits at 6 into
                // "100.00" and, from 8 on, "5". Without a double space the whole text becomes the
                // price line and the second line is empty, so offerText must keep that separator.
                const int split = text.indexOf("  ");
                v.set(slot(s, "PRICE"), utf8(split < 0 ? text : text.left(split)));
                v.set(slot(s, "QTY"), utf8(split < 0 ? QString() : text.mid(split + 2)));
            }
            // The places lie between -1 and kQuotationsPerPage - 1, exactly the range the layout
            // loops cover, so the named band exists.
            r.print(rowBand(best, chosen), v);
        }
    }
    if (!r.end())
        return fail(error, "No se pudo escribir el PDF " + path + ": " + r.error());
    // The writer receives error itself, so its failure is passed on without fail(), which would
    // overwrite the reason.
    if (!report::PdfOutput::write(r.pageFiles(), {r.layout().pageWidth(), r.layout().pageHeight()}, path, error, nullptr,
                                  title))
        return false;
    if (pages)
        *pages = r.pageCount();
    return true;
}

} // namespace travo
