// init [--demo] [--scale N]: creates the tables that are missing; loads the
// demo company and/or the benchmark data set into an empty database.

#include "travo/batch/Command.h"

#include "host/demo/DemoData.h"
#include "host/dictionary/Records.h"
#include "host/session/Session.h"
#include "host/sql/SqlLibrary.h"

#include <chrono>
#include <sstream>

namespace travo::batch {
namespace {

int run(CommandContext &ctx)
{
    const bool demo = ctx.args.flag("--demo");
    std::optional<long long> scale = ctx.args.number("--scale");
    std::string error;
    if (!ctx.args.finish(&error))
        return ctx.usage(error);
    if (scale && (*scale < 1 || *scale > 10000000))
        return ctx.usage("--scale espera un número de cotizaciones entre 1 y 10000000");

    db::Connection &db = ctx.session.db();
    if (!host::createSchema(db, &error) || !host::ensureCounters(db, &error)) {
        ctx.say("Error", "no se pudieron crear las tablas: " + error);
        return kFailed;
    }
    ctx.say("init", "tablas listas");
    if (!demo && !scale)
        return kOk;

    if (!host::demo::isEmpty(db, &error)) {
        ctx.say("init", error.empty() ? "la base de datos ya tiene datos; los datos de demostración solo se cargan "
                                        "en una base vacía"
                                      : error);
        return kFailed;
    }
    const auto start = std::chrono::steady_clock::now();
    if (demo) {
        if (!host::demo::loadDemo(db, &error)) {
            ctx.say("Error", "no se cargaron los datos de demostración: " + error);
            return kFailed;
        }
        ctx.say("init", "datos de demostración cargados");
    }
    if (scale) {
        host::demo::ScaleOptions options;
        options.quotations = int(*scale);
        options.progress = [&](const std::string &line) { ctx.say("init", line); };
        if (!host::demo::loadScaled(db, options, !demo, &error)) {
            ctx.say("Error", "no se cargaron los datos de prueba: " + error);
            return kFailed;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::ostringstream s;
        s.precision(1);
        s << std::fixed << seconds;
        ctx.say("init", std::to_string(*scale) + " cotizaciones cargadas en " + s.str() + " s");
    }
    return kOk;
}

RegisterCommand reg({"init", "init [--demo] [--scale N]",
                     "Crea las tablas que falten; --demo carga la compañía de demostración y --scale N unas N "
                     "cotizaciones de prueba (solo en una base de datos vacía)",
                     run, false});

} // namespace
} // namespace travo::batch
