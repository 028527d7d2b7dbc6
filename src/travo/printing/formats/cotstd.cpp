// Format COTSTD, "Solicitud de cotización estándar": an example format
// library. One request per quotation in a form layout: the supplier in a
// box, then one row per item with the quantity asked and empty boxes for
// the supplier's price, currency and delivery days. The quotations are
// those of GLO:FILTRADO in the order GLO:ORDEN (which carry the launcher's
// criteria); the ones of status blank or "1" go into GLO:QTX. Destination
// "Archivo" gets one line per item (request, supplier, item, article,
// description, quantity, unit) under a line of headings.

#include "travo/printing/FormatProcedure.h"

#include "platform/file/View.h"
#include "platform/report/Report.h"
#include "platform/text/Picture.h"
#include "platform/text/Text.h"
#include "platform/ui/BrowseOrder.h"
#include "travo/criteria/CriteriaFilter.h"
#include "travo/data/SqlExec.h"
#include "travo/reporting/ReportOutput.h"
#include "travo/frame/Module.h"
#include "travo/printing/RequestReport.h"

#include <vector>

namespace {

using report::Align;
using report::Band;
using report::Font;

// Sets the font and returns the same control, so a call can wrap the control's creation and still
// be chained, as in sized(...).grow = true.
report::Control &sized(report::Control &c, int size, int style = 0)
{
    c.font.face = "DejaVu Sans";
    c.font.size = size;
    c.font.style = style;
    return c;
}

// Builds the page and the bands of one quotation. The width w is the paper less 400 on each side:
// 8500 - 800 = 7700. The areas must not overlap vertically: the header ends at 900, the body runs
// from 1000 to 10200 and the footer from 10300 to 10500.
report::Layout layout(bool pagePerQuotation)
{
    report::Layout l;
    const int w = 7700;
    l.paper = {8500, 11000};
    l.headerArea = {400, 300, w, 600};
    l.bodyArea = {400, 1000, w, 9200};
    l.footerArea = {400, 10300, w, 200};
    Band &h = l.pageHeader;
    h.height = 600;
    sized(h.field(0, 0, 5000, 200, "GLO:EMPRESA", "@s60"), 11, Font::Bold);
    sized(h.text(0, 230, 5000, 200, "SOLICITUD DE COTIZACIÓN"), 10);
    sized(h.field(5000, 0, w - 5000, 180, "GLO:FECHA", "@d6.", Align::Right), 8);
    h.line(0, 520, w, 520, 20);
    Band &f = l.pageFooter;
    f.height = 200;
    sized(f.text(0, 0, 4000, 160, "Formato COTSTD"), 7);
    sized(f.pageNumber(4000, 0, w - 4000, 160, "@pPágina <<<#p", Align::Right), 7);

    Band &g = l.band("header", 1300);
    g.box(0, 40, w, 900, 10);
    sized(g.text(100, 90, 2000, 180, "Solicitud No."), 9, Font::Bold);
    sized(g.field(1500, 90, 2000, 180, "CTZ:NRO_CTZ", "@s16"), 9, Font::Bold);
    sized(g.text(4200, 90, 1800, 180, "Responder antes de"), 9);
    sized(g.field(6000, 90, 1600, 180, "CTZ:F_CIERRE", "@d6."), 9, Font::Bold);
    sized(g.text(100, 330, 1300, 180, "Señores"), 8);
    sized(g.field(1500, 330, 6100, 180, "PRO:RAZONSOCIAL", "@s60"), 9, Font::Bold);
    sized(g.field(1500, 530, 6100, 180, "PRO:DIRECCION", "@s80"), 8);
    sized(g.field(1500, 730, 3000, 180, "PRO:TELEFONOS", "@s35"), 8);
    sized(g.field(4600, 730, 3000, 180, "CTZ:E_MAIL", "@s44"), 8);
    // The headings lie below the supplier box, which ends at 940, and above the rule at 1260.
    // Their x positions (0, 500, 3900, 5000, 6200, 6900) are repeated in the item band, so a
    // column has to be moved in both.
    const int y = 1050;
    sized(g.text(0, y, 500, 180, "Item"), 8, Font::Bold);
    sized(g.text(500, y, 3400, 180, "Artículo y descripción"), 8, Font::Bold);
    sized(g.text(3900, y, 1000, 180, "Cantidad", Align::Right), 8, Font::Bold);
    sized(g.text(5000, y, 1100, 180, "Precio unitario"), 8, Font::Bold);
    sized(g.text(6200, y, 600, 180, "Moneda"), 8, Font::Bold);
    sized(g.text(6900, y, 800, 180, "Días entrega"), 8, Font::Bold);
    g.line(0, 1260, w, 1260, 10);

    Band &i = l.band("item", 300);
    sized(i.field(0, 40, 500, 180, "CTZI:ITEM_CTZ", "@s4"), 8);
    // Article and description share this field, so it may grow in height when the text does not
    // fit on one line.
    sized(i.field(500, 40, 3400, 180, "LINE", ""), 8).grow = true;
    sized(i.field(3900, 40, 1000, 180, "QTY", "", Align::Right), 8);
    // The boxes reach from 20 to 260 in a band 300 high, which leaves a gap of 60 between rows
    // that have not grown.
    i.box(5000, 20, 1100, 240, 6);
    i.box(6200, 20, 600, 240, 6);
    i.box(6900, 20, 800, 240, 6);

    Band &e = l.band("footer", 900);
    sized(e.text(0, 150, 1500, 180, "Observaciones"), 8, Font::Bold);
    sized(e.field(1500, 150, w - 1500, 180, "CTZ:OBSERVACIONES", ""), 8).grow = true;
    e.line(4500, 700, w, 700, 10);
    sized(e.text(4500, 720, w - 4500, 160, "Firma y sello del proveedor", Align::Center), 7);
    // A change of CTZ:CNSCTZ from one printed item to the next closes a request with its footer
    // and opens the next with its header. The items of a quotation must therefore be printed
    // together.
    l.groups.push_back({"CTZ:CNSCTZ", "header", "footer", pagePerQuotation});
    return l;
}

} // namespace

// Reads the quotation headers first, then prints item by item and collects in GLO:QTX the keys to
// mark. Returns 0 for a finished or cancelled print, 3 when the report does not open, 4 for an
// invalid filter or order, 5 for a failed read of the quotations, 6 when nothing was printed and 8
// when the output was not completed.
TRAVO_FORMAT_PROCEDURE(COTSTD)
{
    travo::ReportOutput out(session, module,
                            {"travo:COTSTD", "Report the VSV",
                             "#REPORT,AT(400,1000,7700,9200),PAPER(PAPER:USER,8500,11000)#DETAIL,AT(,,,300)",
                             "Solicitud de Cotización"});
    // A cancelled device dialog ends the print without output or message:
    // nothing printed, nothing to mark, no error.
    if (!out.start())
        return 0;
    report::Report r(layout(session.GLO.SALTORPMTO != 0));
    if (!out.open(r))
        return 3;

    std::string error;
    const file::TableDef &def = session.rec.CTZ.def();
    std::optional<travo::CriteriaFilter> filter = travo::CriteriaFilter::compile(session.GLO.FILTRADO.clipped(), &error);
    std::optional<ui::SortOrder> order = ui::parseOrderText(def, session.GLO.ORDEN.clipped(), &error);
    // Both texts are checked before any quotation is read. The report is already open at this
    // point, so this exit has to end it through finish() with false.
    if (!filter || !order) {
        module.seams().message("Filtro u orden no valido : " + error, "COTSTD", ui::Icon::Exclamation);
        out.finish(r, false);
        return 4;
    }
    const travo::FilterVariables vars{session.GLO.CIAUSR.clipped(), session.GLO.BODEGA.clipped(),
                                      module.STATUS.clipped()};
    std::vector<db::Value> params;
    // Without an SQL form of the filter the view reads unfiltered, and passes() tests each row in
    // memory below. Both ways use the same vars, so they select by the same company, warehouse and
    // status.
    std::optional<std::string> sql = filter->toSql(vars, &params);
    file::View view(session.db(), def);
    view.setOrder(*order);
    view.setColumns({}, file::View::Projection::All);
    if (sql)
        view.setFilter(*sql, params);

    std::vector<host::CTZRecord> headers;
    file::View::Page page;
    file::ValueRow after;
    // Reads pages of up to 200 rows, each continuing after the last row of the one before: 450
    // rows come as 200, 200 and 50. An empty last row also ends the loop, since there is no
    // position to continue from.
    for (bool first = true;; first = false) {
        if (!(first ? view.first(200, page) : view.next(after, 200, page))) {
            travo::stopWithClipboard(module.seams(), view.lastSql(), view.error());
            out.finish(r, false);
            return 5;
        }
        for (const file::ValueRow &row : page.rows) {
            file::View::toRecord(row, session.rec.CTZ);
            // The whole record is copied because rec.CTZ is one buffer, overwritten by the next
            // row.
            if (sql || filter->passes(session.rec.CTZ, vars))
                headers.push_back(session.rec.CTZ);
        }
        if (page.exhausted || page.last.empty())
            break;
        after = page.last;
    }

    // The text export ("Archivo") and the preview's export: one line per item.
    const std::vector<std::string> headings = {"SOLICITUD", "PROVEEDOR", "ITEM", "ARTICULO", "DESCRIPCION",
                                               "CANTIDAD", "UNIDAD"};
    // Headings, pictures and the fields built for each item below are matched by position: seven
    // of each, in the same order.
    out.setExportColumns(headings, {"@s16", "@s20", "@s4", "@s16", "@s60", "@n12.2", "@s3"});
    out.writeLine(travo::ReportOutput::joinFields(headings));

    travo::RequestReport statements(session, module.seams(), false);
    int printed = 0;
    for (const host::CTZRecord &h : headers) {
        std::vector<host::CTZIRecord> items;
        if (travo::sendOrStopWithClipboard(module.seams(), session.Access.CTZI, statements.itemsStatement(h.CNSCTZ.str())))
            while (session.Access.CTZI.next())
                items.push_back(session.rec.CTZI);
        // A quotation without items is not printed, not counted and not entered in QTX, so it is
        // not marked as printed either.
        if (items.empty())
            continue;
        session.rec.PRO.clear();
        session.rec.PRO.IDTERCERO = h.IDTERCERO;
        // A supplier that is not found prints with blank name, address and telephones, not with
        // those of the quotation before.
        if (!session.Access.PRO.fetch("PROLLAVE"))
            session.rec.PRO.clear();
        for (const host::CTZIRecord &item : items) {
            // Only the item band is printed by name. The header and footer bands get their fields
            // from these same values, so every item repeats those of its quotation and supplier.
            report::Values v;
            v.set("CTZ:CNSCTZ", h.CNSCTZ.clipped())
                .set("CTZ:NRO_CTZ", h.NRO_CTZ.clipped())
                .set("CTZ:F_CIERRE", double(h.F_CIERRE))
                .set("CTZ:E_MAIL", h.E_MAIL.clipped())
                .set("CTZ:OBSERVACIONES", h.OBSERVACIONES.clipped())
                .set("PRO:RAZONSOCIAL", session.rec.PRO.RAZONSOCIAL.clipped())
                .set("PRO:DIRECCION", session.rec.PRO.DIRECCION.clipped())
                .set("PRO:TELEFONOS", session.rec.PRO.TELEFONOS.clipped())
                .set("CTZI:ITEM_CTZ", item.ITEM_CTZ.clipped())
                .set("LINE", item.ARTICULO.clipped() + "  " + item.DESCRIPCION.clipped())
                .set("QTY", text::format(item.Q_COTIZ, "@n12.2") + " " + item.UNDCIAL.clipped());
            r.print("item", v);
            std::string qty = text::format(item.Q_COTIZ, "@n12.2");
            // The picture pads on the left: 12.5 becomes 12.50 with blanks before it, and the
            // export gets just 12.50.
            qty.erase(0, qty.find_first_not_of(' '));
            const std::vector<std::string> fields = {h.NRO_CTZ.clipped(), session.rec.PRO.RAZONSOCIAL.clipped(),
                                                     item.ITEM_CTZ.clipped(), item.ARTICULO.clipped(),
                                                     item.DESCRIPCION.clipped(),
                                                     qty, item.UNDCIAL.clipped()};
            out.addExportRow(fields);
            out.writeLine(travo::ReportOutput::joinFields(fields));
        }
        ++printed;
        out.noteQuotation(h.NRO_CTZ.clipped());
        // Compared as text after trailing blanks are cut: a blank status is empty and sorts before
        // "1", so blank and "1" pass, while "2" or a letter does not.
        if (text::clipView(h.STATUS.str()) <= std::string_view("1")) {
            host::QTXRow row;
            row.CNSCTZ = h.CNSCTZ.clipped();
            session.GLO.QTX.push_back(row);
        }
    }
    // This counts printed quotations, not headers read, so a selection whose quotations all lack
    // items ends here too.
    if (printed == 0) {
        module.seams().message(travo::rptctz::kNoRecords, travo::rptctz::kNoRecordsCaption, ui::Icon::Information);
        r.cancel();
        return 6;
    }
    const bool complete = out.finish(r, true);
    // Tested before complete, so that a print the user cancelled returns 0 and not the error 8.
    // The keys collected so far are dropped, or unprinted quotations would be marked.
    if (out.progress().cancelled()) {
        // Cancelled by the user: nothing to mark, no error.
        session.GLO.QTX.clear();
        return out.progress().cancelled() ? 0 : 8;
    }
    if (!complete) {
        // Not output (the printer queue did not take it, the user told):
        // nothing to mark.
        session.GLO.QTX.clear();
        return 8;
    }
    // On this exit QTX keeps the keys collected above, ready for marking.
    return 0;
}
