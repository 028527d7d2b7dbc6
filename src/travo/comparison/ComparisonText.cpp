/*
 * Prints a comparison, and separately the offers chosen from it, as lines of fixed-width text.
 * comparisonText() splits the quotations into pages that fit the width and repeats the headings,
 * the articles and the totals on each page, then adds the cost lines and the legend once at the
 * end. Columns line up because each piece is cut or padded to a set number of characters before it
 * is joined. choiceText() uses the same helpers for its line per article. No state is kept between
 * calls.
 */
#include "travo/comparison/ComparisonText.h"

#include "platform/text/Picture.h"
#include "platform/text/Text.h"

#include <algorithm>

namespace travo {

namespace {

// Both article lines must add up to this: 16+1+11+1+4+1+10 for the first and 2+29+1+12 for the
// second. Changing one field means adjusting another.
constexpr std::size_t kLeft = 44;   // the article block
// A 14-character number, a blank and up to four marks or digits of days take 19, which leaves one
// blank before the next supplier.
constexpr std::size_t kCell = 20;   // one supplier

std::string number(double v, const char *picture) { return text::format(v, picture); }

// Cut or padded to n characters; right-aligned when `right`.
std::string fitted(std::string_view s, std::size_t n, bool right = false)
{
    // Cutting comes before padding because n - len is unsigned: a text longer than n would wrap
    // round to an enormous pad. Lengths come from text::length() and not size(), as an accented
    // letter takes two bytes in UTF-8 but one place on the line.
    const std::string cut = text::left(text::clip(s), n);
    const std::size_t len = text::length(cut);
    const std::string pad(n - len, ' ');
    return right ? pad + cut : cut + pad;
}

// Signs keep a fixed order, so a best offer that is also partial reads "*p"; an offer without
// marks gives an empty string.
std::string marks(const ComparisonCell &c)
{
    std::string m;
    if (c.has(MarkBest))
        m += '*';
    if (c.has(MarkPartial))
        m += 'p';
    if (c.has(MarkNoRate))
        m += '?';
    if (c.has(MarkNoUnit))
        m += 'u';
    return m;
}

// Day 0 stands for no date and prints as nothing.
std::string dateText(int32_t day) { return day ? text::clip(text::format(double(day), "@d6.")) : std::string(); }

std::string trimmed(std::string s)
{
    // An all-blank string has no first character to start from, and substr() would throw on npos,
    // so it is answered separately.
    const std::size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : text::clip(s.substr(b));
}

} // namespace

std::string comparisonText(const ComparisonTable &t, std::size_t width)
{
    std::string out;
    out += "Comparación de ofertas: " + std::to_string(t.columns.size()) + " cotizaciones, " +
           std::to_string(t.rows.size()) + " artículos; precios por unidad pedida en " +
           (t.companyCurrency.empty() ? std::string("la moneda de la compañía") : t.companyCurrency) + "\n";
    // At width 132 this gives (132 - 44) / 20 = 4 suppliers. The comparison with kLeft avoids an
    // unsigned wrap on narrow widths, and one supplier is printed even where it doesn't fit.
    const std::size_t perPage = std::max<std::size_t>(1, width > kLeft ? (width - kLeft) / kCell : 1);
    // Rounds up: 9 quotations at 4 a page make (9 + 3) / 4 = 3 pages. Without quotations there are
    // no pages, and the articles are not listed.
    const std::size_t pages = (t.columns.size() + perPage - 1) / perPage;
    for (std::size_t page = 0; page < pages; ++page) {
        const std::size_t first = page * perPage, last = std::min(t.columns.size(), first + perPage);
        // Builds a label and one cell for each quotation of this page. The cell function gets k as
        // an index into the whole table, which is what cheapest and fastest are compared with.
        auto line = [&](std::string_view label, const std::function<std::string(const ComparisonColumn &, std::size_t)> &cell) {
            std::string l = fitted(label, kLeft);
            for (std::size_t k = first; k < last; ++k)
                l += fitted(cell(t.columns[k], k), kCell);
            out += text::clip(l) + "\n";
        };
        const std::string rule(kLeft + (last - first) * kCell, '-');
        out += "\n";
        if (pages > 1)
            out += "Proveedores " + std::to_string(first + 1) + " a " + std::to_string(last) + " de " +
                   std::to_string(t.columns.size()) + "\n";
        line("Cotización", [](const ComparisonColumn &c, std::size_t) { return c.number; });
        line("Proveedor", [](const ComparisonColumn &c, std::size_t) { return c.supplier; });
        // One character short of the cell, so that a long name doesn't touch its neighbour.
        line("", [](const ComparisonColumn &c, std::size_t) { return text::left(c.supplierName, kCell - 1); });
        line("Forma de pago", [](const ComparisonColumn &c, std::size_t) {
            return text::left(c.payment + (c.paymentName.empty() ? "" : " " + c.paymentName), kCell - 1);
        });
        line("Descuento (%/días)", [](const ComparisonColumn &c, std::size_t) {
            // Days without a percentage still print, with a zero percentage in front.
            return c.discountPercent > 0 || c.discountDays
                       ? trimmed(number(c.discountPercent, "@n6.2")) + "% " + std::to_string(c.discountDays) + " d"
                       : std::string();
        });
        line("Respuesta", [](const ComparisonColumn &c, std::size_t) { return dateText(c.responseDate); });
        out += rule + "\n";
        // The headings repeat the field widths of the article lines (17+11+1+5+10 = 44) and have
        // to change with them.
        line(fitted("Artículo", 17) + fitted("Pedido", 11, true) + " " + fitted("Und", 5) + fitted("Ult.compra", 10, true),
             [](const ComparisonColumn &, std::size_t) { return fitted("Precio", 14, true) + " Mca"; });
        line(fitted("  Descripción", 32) + fitted("Orden", 12),
             [](const ComparisonColumn &, std::size_t) { return fitted("Cantidad", 14, true) + " Días"; });
        out += rule + "\n";
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            const ComparisonRow &row = t.rows[r];
            // Ten blanks hold the place of a missing last price.
            const std::string lastPrice = row.last.found ? number(row.last.converted, "@n10.2") : std::string(10, ' ');
            std::string l1 = fitted(row.article, 16) + " " + number(row.requested, "@n11.2") + " " +
                             fitted(row.unit, 4) + " " + lastPrice;
            std::string l2 = "  " + fitted(row.description, 29) + " " +
                             fitted(row.last.found ? row.last.order + (row.last.noRate ? " ?" : "") : "", 12);
            l1 = fitted(l1, kLeft);
            l2 = fitted(l2, kLeft);
            for (std::size_t k = first; k < last; ++k) {
                const ComparisonCell &c = row.cells[k];
                // The blanks keep the suppliers to the right in their columns.
                if (!c.offered) {
                    l1 += std::string(kCell, ' ');
                    l2 += std::string(kCell, ' ');
                    continue;
                }
                l1 += fitted(number(c.unitPrice, "@n14.2") + " " + marks(c), kCell);
                l2 += fitted(number(c.quantity, "@n14.2") + " " + fitted(std::to_string(c.days), 4, true), kCell);
            }
            out += text::clip(l1) + "\n" + text::clip(l2) + "\n";
        }
        out += rule + "\n";
        auto amount = [](double v) { return number(v, "@n-14.2"); };
        line("Total ofertas", [&](const ComparisonColumn &c, std::size_t) { return amount(c.offersTotal); });
        line("Descuento", [&](const ComparisonColumn &c, std::size_t) { return amount(-c.discount); });
        line("Costos", [&](const ComparisonColumn &c, std::size_t) {
            return amount(c.costsTotal) + (c.costsConverted ? "" : " ?");
        });
        line("Total", [&](const ComparisonColumn &c, std::size_t) { return amount(c.grandTotal); });
        line("Ofertas fuera de los totales", [&](const ComparisonColumn &c, std::size_t) {
            // With 5 offers of which 3 are comparable this prints 2; nothing prints when all of
            // them count.
            return c.offers > c.comparable ? fitted(std::to_string(c.offers - c.comparable), 14, true) : std::string();
        });
        line("Menor total", [&](const ComparisonColumn &, std::size_t k) {
            return int(k) == t.cheapest ? fitted("sí", 14, true) : std::string();
        });
        line("Entrega más rápida (días)", [&](const ComparisonColumn &c, std::size_t k) {
            return int(k) == t.fastest ? fitted("sí " + std::to_string(c.slowest), 14, true) : std::string();
        });
    }

    // The heading waits for the first cost line, so a comparison without costs has no empty
    // section.
    bool anyCost = false;
    for (const ComparisonColumn &c : t.columns)
        for (const ComparisonCost &cost : c.costs) {
            if (!anyCost)
                out += "\nCostos\n";
            anyCost = true;
            // Without a conversion the reason takes the place of the converted amount; an empty
            // cost currency is reported as offers in several currencies.
            out += text::clip(fitted(c.number, 9) + fitted(cost.line, 5) + fitted(cost.imputation, 31) +
                              number(cost.amount, "@n-14.2") + " " + fitted(cost.dbcr, 3) + " " +
                              (c.costsConverted ? number(cost.converted, "@n-14.2") + " " + t.companyCurrency
                                                : "sin tasa de cambio" + (c.costCurrency.empty()
                                                                              ? std::string(" (ofertas en varias monedas)")
                                                                              : " de " + c.costCurrency))) +
                   "\n";
        }

    out += "\nMarcas: * mejor oferta del artículo (menor precio convertido; a igual precio, menos días)\n"
           "        p parcial: se ofrece menos de lo pedido\n"
           "        ? sin tasa de cambio en la fecha de respuesta: no se convierte ni entra en la mejor oferta ni en "
           "los totales\n"
           "        u sin conversión de la unidad ofrecida a la pedida: no se convierte ni entra en la mejor oferta "
           "ni en los totales\n"
           "Menor total: entre los proveedores con oferta comparable en cada artículo que alguno ofrece\n";
    return out;
}

std::string choiceText(const ComparisonChoice &choice)
{
    const ComparisonTable &t = choice.table();
    std::string out = "Elección: mejor oferta de cada artículo\n";
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        const ComparisonRow &row = t.rows[r];
        std::string l = fitted(row.article, 16) + " ";
        const int k = choice.chosen(r);
        // An article with nothing chosen keeps its line, so the list has as many lines as there
        // are articles.
        if (k < 0) {
            out += text::clip(l + "sin oferta comparable") + "\n";
            continue;
        }
        const ComparisonColumn &col = t.columns[std::size_t(k)];
        const ComparisonCell &c = row.cells[std::size_t(k)];
        l += fitted(col.number, 9) + fitted(c.item, 5) + fitted(col.supplier + " " + col.supplierName, 30) +
             number(c.unitPrice, "@n14.2") + number(c.total, "@n16.2") + " " + marks(c);
        out += text::clip(l) + "\n";
    }
    out += std::to_string(choice.count()) + " de " + std::to_string(t.rows.size()) + " artículos elegidos\n";
    return out;
}

} // namespace travo
