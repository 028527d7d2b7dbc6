// init [--demo] [--scale N] [--admin NAME]: makes the database this
// build's layout in one transaction (the tables, columns, indexes,
// numbering counters and system variables that are missing, and the
// schema version), saying what it added, and refuses a newer or unknown
// one before it changes anything; loads the demo company and/or the
// benchmark data set into a database without purchasing data (keeping what
// an earlier plain init made: its administrator, places, counters and
// variables). In a database without users a plain init registers the first
// administrator (NAME, by default the operating-system user) with no
// password, and the company, warehouse and site of the options; with the
// demo or benchmark data their users are the users, and NAME is added
// beside them only when --admin asks for it.

#include "travo/batch/Command.h"
#include "travo/batch/Terminal.h"
#include "travo/ModuleRows.h"

#include "host/demo/DemoData.h"
#include "host/dictionary/Records.h"
#include "host/dictionary/Schema.h"
#include "host/security/SignOnStore.h"
#include "host/session/Session.h"
#include "host/sql/SqlLibrary.h"
#include "platform/text/Text.h"

#include <chrono>
#include <sstream>

namespace travo::batch {
namespace {

constexpr int kUpgradeWaitMs = 30000;

// Demo and benchmark rows, when asked for; only into an empty database.
int loadData(CommandContext &ctx, bool demo, std::optional<long long> scale)
{
    db::Connection &db = ctx.session.db();
    std::string error;
    if (!host::demo::isEmpty(db, &error)) {
        ctx.say("init", error.empty() ? "la base de datos ya tiene datos; los datos de demostración solo se cargan "
                                        "en una base vacía"
                                      : error);
        return kFailed;
    }
    const auto start = std::chrono::steady_clock::now();
    if (demo) {
        if (!host::demo::loadDemo(db, &error, travo::moduleRows())) {
            ctx.say("Error", "no se cargaron los datos de demostración: " + error);
            return kFailed;
        }
        ctx.say("init", "datos de demostración cargados");
    }
    if (scale) {
        host::demo::ScaleOptions options;
        options.quotations = int(*scale);
        options.progress = [&](const std::string &line) { ctx.say("init", line); };
        if (!host::demo::loadScaled(db, options, !demo, &error, travo::moduleRows())) {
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

std::vector<host::SystemVariable> systemVariables()
{
    std::vector<host::SystemVariable> all = host::hostSystemVariables();
    all.insert(all.end(), moduleSystemVariables().begin(), moduleSystemVariables().end());
    return all;
}

// The layout, the counters and (unless a data set brings its own) the
// system variables this build needs, in one transaction; says what it
// added to a database that had tables.
int upgrade(CommandContext &ctx, const host::SchemaState &before, bool variables)
{
    db::Connection &db = ctx.session.db();
    std::vector<std::string> added;
    std::string error;
    db::Transaction tx(db, kUpgradeWaitMs);
    const bool done = tx.active() && host::upgradeLayout(db, &added, &error) &&
                      host::ensureCounters(db, &error, &added) &&
                      (!variables || host::ensureSystemVariables(db, systemVariables(), &added, &error)) && tx.commit();
    if (!done) {
        if (error.empty())
            error = db.error().message;
        const bool fresh = before.kind == host::SchemaState::Kind::Empty;
        ctx.say("Error", (fresh ? "no se pudieron crear las tablas: " : "no se actualizó el esquema (no cambió nada): ") +
                             error);
        return kFailed;
    }
    const std::string number = std::to_string(host::kSchemaVersion);
    const std::string version = "versión " + number + " del esquema";
    std::string list;
    for (const std::string &piece : added)
        list += (list.empty() ? "" : ", ") + piece;
    const std::string addedText = added.empty() ? std::string() : "; agregado: " + list;
    switch (before.kind) {
    case host::SchemaState::Kind::Empty: ctx.say("init", "tablas creadas (" + version + ")"); break;
    case host::SchemaState::Kind::Unversioned:
        ctx.say("init", added.empty()
                            ? "la base de datos no tenía versión de esquema: queda registrada como la " + version
                            : "esquema actualizado a la versión " + number + " (la base de datos no tenía versión)" +
                                  addedText);
        break;
    case host::SchemaState::Kind::Older:
        ctx.say("init", "esquema actualizado de la versión " + std::to_string(before.version) + " a la " + number +
                            addedText);
        break;
    default: ctx.say("init", "tablas listas (" + version + ")" + addedText); break;
    }
    return kOk;
}

// The first administrator and the sign-on's places, in a database that had
// no users when init started.
int registerFirstSignOn(CommandContext &ctx, const std::string &admin)
{
    host::Session &s = ctx.session;
    host::SignOnStore store(s);
    std::string error;
    s.rec.ZUSR.clear();
    s.rec.ZUSR.USUARIO = admin;
    const bool known = s.Access.ZUSR.tryFetch(*host::ZUSRRecord::table().primaryKey());
    if (!known && !store.registerAdministrator(admin, &error)) {
        ctx.say("Error", "no se registró el administrador " + admin + ": " + error);
        return kFailed;
    }
    const GlobalOptions &o = ctx.options;
    if (!store.registerPlaces(o.company, o.company, o.warehouse, o.site, &error)) {
        ctx.say("Error", "no se registraron la compañía, la bodega y la sede: " + error);
        return kFailed;
    }
    if (!known)
        ctx.say("init", "administrador " + admin + " registrado, sin clave (travo-batch set-password " + admin +
                            " le da una)");
    return kOk;
}

int run(CommandContext &ctx)
{
    const bool demo = ctx.args.flag("--demo");
    std::optional<long long> scale = ctx.args.number("--scale");
    std::optional<std::string> admin = ctx.args.value("--admin");
    std::string error;
    if (!ctx.args.finish(&error))
        return ctx.usage(error);
    if (scale && (*scale < 1 || *scale > 10000000))
        return ctx.usage("--scale espera un número de cotizaciones entre 1 y 10000000");
    // The data sets bring their own users; the OS user is registered only
    // into a database that would have none.
    const bool ownUsers = demo || scale.has_value();
    const std::string adminName = text::clip(admin ? *admin : ownUsers ? std::string() : osUserName());
    if (adminName.empty() && !ownUsers)
        return ctx.usage("no se sabe el usuario del sistema: indique --admin NOMBRE");
    if (admin && adminName.empty())
        return ctx.usage("--admin lleva un nombre de usuario");
    if (adminName.size() > decltype(host::ZUSRRecord::USUARIO)::width)
        return ctx.usage("--admin: el usuario tiene más de " +
                         std::to_string(decltype(host::ZUSRRecord::USUARIO)::width) + " caracteres");
    const GlobalOptions &o = ctx.options;
    for (const auto &[what, name] : {std::pair{"--admin", adminName}, std::pair{"--company", o.company},
                                     std::pair{"--warehouse", o.warehouse}, std::pair{"--site", o.site}})
        for (unsigned char c : name)
            if (c < 0x20 || c == 0x7f)
                return ctx.usage(std::string(what) + " lleva caracteres de control");

    db::Connection &db = ctx.session.db();
    const host::SchemaState before = host::readSchemaState(db);
    if (const std::string refused = host::refusalText(before); !refused.empty()) {
        ctx.say("init", refused + "; no se cambia nada");
        return kFailed;
    }
    if (int rc = upgrade(ctx, before, !ownUsers); rc != kOk)
        return rc;
    const int users = host::SignOnStore(ctx.session).anyUser();
    if (users < 0) {
        ctx.say("Error", "no se pudo leer ZUSR: " + ctx.session.Access.ZUSR.error().message);
        return kFailed;
    }

    if (demo || scale) {
        if (int rc = loadData(ctx, demo, scale); rc != kOk)
            return rc;
        // After the data set, whose own values come first.
        std::vector<std::string> added;
        if (!host::ensureSystemVariables(db, systemVariables(), &added, &error)) {
            ctx.say("Error", error);
            return kFailed;
        }
    }

    if (users > 0) {
        if (admin) {
            ctx.say("init", "la base de datos ya tiene usuarios: --admin no registra a " + adminName);
            return kFailed;
        }
        return kOk;
    }
    if (adminName.empty())
        return kOk;
    return registerFirstSignOn(ctx, adminName);
}

RegisterCommand reg({"init", "init [--demo] [--scale N] [--admin NOMBRE]",
                     "Crea las tablas que falten o, en una base de datos de un esquema anterior, agrega en una transacción lo que "
                     "le falte (tablas, columnas, índices, variables del sistema, consecutivos), diciendo qué agregó; "
                     "rechaza un esquema más nuevo o desconocido sin cambiar nada. --demo carga la compañía de demostración y --scale N unas N "
                     "cotizaciones de prueba (solo en una base de datos vacía), con sus usuarios. En una base sin "
                     "usuarios registra al administrador NOMBRE sin clave (sin --demo ni --scale, por omisión el "
                     "usuario del sistema), y la compañía, la bodega y la sede de las opciones",
                     run, false, false});

} // namespace
} // namespace travo::batch
