// delete-order NRO_OC [--yes]: the deletion of SlcOCPrev's "Borrar" on the
// order of the signed-on company and warehouse with that number. Without
// --yes nothing is asked and nothing deleted: what would be deleted is
// listed. An order with goods received is refused, as the review window
// never offers it. Exit 0 when deleted (or listed), 1 otherwise.

#include "travo/batch/Command.h"

#include "host/session/Session.h"
#include "platform/text/Text.h"
#include "travo/orders/OrderDeletion.h"

#include <iomanip>
#include <sstream>

namespace travo::batch {
namespace {

// Fixed notation keeps large figures readable: 1234567.5 gives 1234567.50, where a stream's
// default format would give 1.23457e+06.
std::string amount(double v)
{
    std::ostringstream o;
    o << std::fixed << std::setprecision(2) << v;
    return o.str();
}

// Prints from the plan alone and changes nothing. Each section starts with its count, so an empty
// one still shows a 0 line.
void list(CommandContext &ctx, const OrderDeletionPlan &p)
{
    std::ostream &o = ctx.out;
    o << "Orden de Compra " << p.order.NRO_OC.clipped() << " (" << p.order.CNSOCP.clipped() << "), proveedor "
      << p.order.IDTERCERO.clipped() << '\n';
    o << "Items: " << p.items.size() << '\n';
    for (const host::OCPIRecord &i : p.items)
        o << "  " << i.ITEM_OC.clipped() << '\t' << i.ARTICULO.clipped() << '\t' << amount(i.Q_OC) << '\t'
          << i.CNSCTZ.clipped() << '\t' << i.ITEM_CTZ.clipped() << '\n';
    o << "Costos: " << p.costLines.size() << '\n';
    for (const host::OCPCRecord &c : p.costLines)
        o << "  " << c.ITEM_OCPC.clipped() << '\t' << c.IMPUTACION.clipped() << '\t' << amount(c.COSTO) << '\n';
    o << "Items de cotización que vuelven a \"4\": " << p.backToAwarded.size() << '\n';
    for (const host::CTZIRecord &i : p.backToAwarded)
        o << "  " << i.CNSCTZ.clipped() << '\t' << i.ITEM_CTZ.clipped() << '\n';
}

// Narrows step by step: one number, one key, one plan, one reviewable order. Each check returns
// before the next, so erase is reached only when all have passed and yes is set.
int run(CommandContext &ctx)
{
    // The command's own flag is read first on purpose: with the operands swapped, a global yes
    // would short-circuit the call and leave --yes among the arguments when finish checks them.
    const bool yes = ctx.args.flag("--yes") || ctx.options.yes;
    std::vector<std::string> numbers = ctx.args.positionals();
    std::string error;
    if (!ctx.args.finish(&error))
        return ctx.usage(error);
    if (numbers.size() != 1 || text::clip(numbers[0]).empty())
        return ctx.usage("delete-order lleva un número de Orden de Compra");

    OrderDeletion deletion(ctx.session, ctx.seams);
    const std::vector<std::string> keys = deletion.findByNumber(numbers[0]);
    if (keys.empty()) {
        ctx.say("Borrar Orden de Compra", "No existe la Orden de Compra " + numbers[0] + " en la compañía " +
                                              ctx.session.GLO.CIAUSR.clipped() + " bodega " +
                                              ctx.session.GLO.BODEGA.clipped());
        return kFailed;
    }
    // The number is not the key, so several orders can share it. Going on with keys[0] would
    // delete one of them arbitrarily.
    if (keys.size() > 1) {
        ctx.say("Borrar Orden de Compra", "Hay " + std::to_string(keys.size()) +
                                              " Órdenes de Compra con el número " + numbers[0] + ": no se borra nada");
        return kFailed;
    }
    OrderDeletionPlan plan = deletion.plan(keys[0]);
    if (!plan.found)
        return kFailed;
    // Tested before yes is looked at, so an order that cannot be deleted is not listed either and
    // exits with kFailed.
    if (!reviewable(plan.order)) {
        ctx.say("Borrar Orden de Compra", "La Orden de Compra " + numbers[0] +
                                              " tiene cantidades recibidas: no se puede borrar");
        return kFailed;
    }
    if (!yes) {
        list(ctx, plan);
        ctx.say("Borrar Orden de Compra", "Nada borrado: con --yes se borra");
        return kOk;
    }

    // Placed after the listing, so a run without --yes never meets this refusal.
    if (ctx.refuseReadOnly("no se borra la Orden de Compra " + numbers[0]))
        return kFailed;
    // erase gets the key and not the plan, so the summary below takes its counts from the result.
    OrderDeletionResult r = deletion.erase(keys[0]);
    if (!r.deleted()) {
        if (!r.error.empty())
            ctx.say("Borrar Orden de Compra", r.error);
        return kFailed;
    }
    ctx.out << "Orden de Compra " << r.nroOc << " borrada: " << r.items << " items, " << r.costLines
            << " costos, " << r.itemsBackToAwarded << " items de cotización vuelven a \"4\"";
    // The quotations are mentioned only when some went back; with none, the line ends at the
    // quotation items.
    if (!r.quotationsBackToAwarded.empty())
        ctx.out << ", " << r.quotationsBackToAwarded.size() << " cotizaciones vuelven a \"4\"";
    ctx.out << '\n';
    return kOk;
}

// Built during static initialisation, which puts the command in the registry before main starts.
// needsSchema and signsOn are left out and keep their default of true.
RegisterCommand reg({"delete-order", "delete-order NRO_OC [--yes]",
                     "Borra una Orden de Compra generada y devuelve sus items de cotización a \"4\" "
                     "(sin --yes solo muestra lo que borraría)",
                     run});

} // namespace
} // namespace travo::batch
