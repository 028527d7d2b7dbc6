// assignments NRO_CTZ: what the assignment query SlcCTZasg shows for the
// quotation of the signed-on company and warehouse with that number: the
// quotation's row and supplier name, its items (each with its description
// and the purchase-order lines generated from it, with their goods
// receipt) and its cost lines. Each list starts with its column headers;
// columns are separated by tabs and shown with the window's pictures.
// Under the rights of the window (the command table). Exit 0 when the
// quotation was found, 1 otherwise.

#include "travo/batch/Command.h"
#include "travo/batch/QuotationNumber.h"

#include "host/session/Session.h"
#include "platform/text/Text.h"
#include "travo/queries/AssignmentLists.h"

namespace travo::batch {
namespace {

const char *const kCaption = "Consultar Asignación de Cotizaciones";

std::string headers(ui::Browse &b)
{
    std::string out;
    for (int c = 0; c < int(b.columns().size()); ++c) {
        const ui::BrowseColumn &col = b.columns()[c];
        std::string h = col.header.empty() ? col.group : col.group.empty() ? col.header : col.group + " " + col.header;
        out += (c ? "\t" : "") + h;
    }
    return out;
}

std::string line(ui::Browse &b, int row)
{
    std::string out;
    for (int c = 0; c < int(b.columns().size()); ++c)
        out += (c ? "\t" : "") + b.cellText(row, c).trimmed().toStdString();
    return out;
}

bool readAll(ui::Browse &b)
{
    b.fetchAll();
    return !b.error();
}

int run(CommandContext &ctx)
{
    std::vector<std::string> numbers = ctx.args.positionals();
    std::string error;
    if (!ctx.args.finish(&error))
        return ctx.usage(error);
    if (numbers.size() != 1 || text::clip(numbers[0]).empty())
        return ctx.usage("assignments lleva un número de Cotización");
    const std::string wanted = quotationNumberArg(numbers[0]);

    host::Session &s = ctx.session;
    // What is printed is read in one snapshot.
    db::ReadTransaction snapshot(s.db());
    if (!snapshot.active()) {
        ctx.say(kCaption, "no se pudo leer la base de datos: " + s.db().error().message);
        return kFailed;
    }
    AssignmentLists lists(s);
    lists.open(2);
    ui::Browse &quotes = lists.quotations();
    ui::Browse &items = lists.items();
    ui::Browse &lines = lists.orderLines();
    ui::Browse &costs = lists.costs();
    // The list by number, from the first quotation with that number (the
    // number locator) to the last: not every quotation of the warehouse.
    auto numbered = [&](int r) {
        if (r >= quotes.rowCount() && !quotes.fetchForward())
            return false;
        return r < quotes.rowCount() && text::clip(std::get<std::string>(quotes.value(r, "CTZ:NRO_CTZ"))) == wanted;
    };
    int shown = 0;
    const int from = quotes.locate(wanted) ? quotes.selectedRow() : quotes.rowCount();
    for (int r = from; r >= 0 && numbered(r); ++r) {
        quotes.select(r);
        if (shown++)
            ctx.out << '\n';
        ctx.out << headers(quotes) << '\n' << line(quotes, r) << '\n';
        ctx.out << "Proveedor: " << s.rec.PRO.RAZONSOCIAL.clipped() << '\n';
        if (!readAll(items)) {
            ctx.say(kCaption, items.error().message);
            return kFailed;
        }
        ctx.out << "Items:\n  " << headers(items) << '\n';
        for (int i = 0; i < items.rowCount(); ++i) {
            items.select(i);
            ctx.out << "  " << line(items, i) << '\n';
            ctx.out << "    " << s.rec.CTZI.DESCRIPCION.clipped() << '\n';
            if (!readAll(lines)) {
                ctx.say(kCaption, lines.error().message);
                return kFailed;
            }
            if (lines.rowCount() > 0)
                ctx.out << "    Órdenes:\t" << headers(lines) << '\n';
            for (int l = 0; l < lines.rowCount(); ++l)
                ctx.out << "    \t" << line(lines, l) << '\n';
        }
        if (!readAll(costs)) {
            ctx.say(kCaption, costs.error().message);
            return kFailed;
        }
        ctx.out << "Costos:\n  " << headers(costs) << '\n';
        for (int c = 0; c < costs.rowCount(); ++c)
            ctx.out << "  " << line(costs, c) << '\n';
    }
    if (quotes.error()) {
        ctx.say(kCaption, quotes.error().message);
        return kFailed;
    }
    if (!shown) {
        ctx.say(kCaption, "No existe la Cotización " + wanted + " en la compañía " + s.GLO.CIAUSR.clipped() +
                              " bodega " + s.GLO.BODEGA.clipped());
        return kFailed;
    }
    return kOk;
}

RegisterCommand reg({"assignments", "assignments NRO_CTZ",
                     "Muestra una cotización como la consulta de asignación: items, líneas de las órdenes de "
                     "compra generadas con su recibo de material, y costos",
                     run});

} // namespace
} // namespace travo::batch
