// generate-orders [--criteria "NAME=FROM..TO"]... [--trace] [--trace-file PATH]:
// the order generation of WinGenOCP's "Aceptar", headless. Criteria take
// priorities in the order given. Exit 0 when the run committed (also with
// nothing selected), 1 when it stored nothing.

#include "travo/batch/Command.h"

#include "host/session/Session.h"
#include "travo/criteria/CriteriaQueue.h"
#include "travo/data/TraceFile.h"
#include "travo/orders/OrderGeneration.h"

namespace travo::batch {
namespace {

int run(CommandContext &ctx)
{
    CriteriaQueue &queue = ctx.session.GLO.QCL;
    queue.clear();
    fillStandardRows(queue);
    int32_t priority = 0;
    while (std::optional<std::string> spec = ctx.args.value("--criteria")) {
        std::string error;
        if (!applyCriterion(queue, *spec, ++priority, &error))
            return ctx.usage(error);
    }
    sortByKey(queue);
    OrderGenerationOptions options;
    options.trace = ctx.args.flag("--trace");
    std::optional<std::string> traceFile = ctx.args.value("--trace-file");
    std::string error;
    if (!ctx.args.finish(&error))
        return ctx.usage(error);

    TraceFile trace(traceFile ? std::filesystem::path(*traceFile) : TraceFile::defaultPath());
    OrderGeneration generation(ctx.session, ctx.seams, trace);
    OrderGenerationResult r = generation.run(options);
    queue.clear();
    if (!r.committed())
        return kFailed;
    ctx.out << r.orders << " ordenes, " << r.items << " items";
    if (r.orders > 0)
        ctx.out << ", numeros " << r.firstOrderNumber << " a " << r.lastOrderNumber;
    ctx.out << '\n';
    return kOk;
}

RegisterCommand reg({"generate-orders", "generate-orders [--criteria \"NAME=FROM..TO\"]... [--trace] [--trace-file PATH]",
                     "Genera las ordenes de compra de los items adjudicados", run});

} // namespace
} // namespace travo::batch
