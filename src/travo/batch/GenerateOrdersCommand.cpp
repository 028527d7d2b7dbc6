// generate-orders [--criteria "NAME=FROM..TO"]... [--trace] [--trace-file PATH]:
// the order generation of WinGenOCP's "Aceptar", headless. Criteria take
// priorities in the order given. The trace is switched on by the system
// variable genocp::traceVariable(), as in the window, or by --trace;
// --trace-file only chooses where it goes (by default one file per
// database and user). Exit 0 when orders were stored; 1 when the run
// stored nothing (empty tables or selection, a failure, an unwritable
// trace), the messages saying why.

#include "travo/batch/Command.h"
#include "travo/batch/StopSignals.h"
#include "travo/batch/CriteriaOptions.h"

#include "host/session/Session.h"
#include "host/sql/SqlLibrary.h"
#include "platform/text/Picture.h"
#include "travo/criteria/CriteriaQueue.h"
#include "travo/data/TraceFile.h"
#include "travo/orders/OrderGeneration.h"

namespace travo::batch {
namespace {

int run(CommandContext &ctx)
{
    {
        std::string error;
        if (!readCriteria(ctx, nullptr, &error))
            return ctx.usage(error);
    }
    const bool traceOn = ctx.args.flag("--trace");
    std::optional<std::string> traceFile = ctx.args.value("--trace-file");
    std::string error;
    if (!ctx.args.finish(&error))
        return ctx.usage(error);

    // The window's opening: empty tables are told, and nothing runs.
    host::Session &s = ctx.session;
    if (!s.Access.CTZI.hasRows()) {
        ctx.seams.message(genocp::kNoItemsText, "", ui::Icon::Question);
        return kFailed;
    }
    if (!s.Access.CTZ.hasRows()) {
        ctx.seams.message(genocp::kNoQuotationsText, "", ui::Icon::Question);
        return kFailed;
    }
    OrderGenerationOptions options;
    options.trace =
        traceOn || int64_t(text::deformat(host::LEERVSV(s, genocp::traceVariable()), "@n1")) != 0;
    options.emptyIsFailure = true;

    TraceFile trace(traceFile ? std::filesystem::path(*traceFile) : TraceFile::defaultPath(s));
    // A file named by the user must do, traced or not.
    if (std::string why; traceFile && !trace.check(&why)) {
        ctx.seams.message(why + "|" + genocp::kFailedText, genocp::kFailedCaption, ui::Icon::Exclamation);
        return kFailed;
    }
    // SIGTERM, SIGINT or SIGHUP stop the run at its next step, rolled back.
    StopSignals stop;
    options.stopRequested = [] {
        const int signal = StopSignals::received();
        return signal ? "Proceso detenido por la señal " + StopSignals::name(signal) : std::string();
    };
    OrderGeneration generation(s, ctx.seams, trace);
    OrderGenerationResult r = generation.run(options);
    s.GLO.QCL.clear();
    if (!r.committed())
        return StopSignals::received() ? StopSignals::exitCode(StopSignals::received()) : kFailed;
    ctx.out << r.orders << (r.orders == 1 ? " orden, " : " órdenes, ") << r.items << (r.items == 1 ? " item, " : " items, ")
            << r.costLines << (r.costLines == 1 ? " costo" : " costos");
    if (r.orders == 1)
        ctx.out << ", número " << r.firstOrderNumber;
    else if (r.orders > 1)
        ctx.out << ", números " << r.firstOrderNumber << " a " << r.lastOrderNumber;
    ctx.out << '\n';
    return kOk;
}

RegisterCommand reg({"generate-orders", "generate-orders [--criteria \"NAME=FROM..TO\"... | --criteria-set NOMBRE] [--trace] [--trace-file PATH]",
                     "Genera las órdenes de compra de los items adjudicados", run});

} // namespace
} // namespace travo::batch
