// set-password NAME: an administrator gives user NAME a password (or, with
// --clear, takes it away). The new password comes from TRAVO_NEW_PASSWORD
// or is typed twice at the terminal; never from the command line.

#include "travo/batch/Command.h"
#include "travo/batch/Terminal.h"

#include "host/security/SignOnStore.h"
#include "host/session/Session.h"
#include "platform/text/Text.h"

#include <cstdlib>

namespace travo::batch {
namespace {

const char *const kCaption = "Clave";

// Gets the new password from the environment first, else from two matching entries at the
// terminal. It tells the user each refusal itself, so on nullopt run() only has to return kFailed.
std::optional<std::string> newPassword(CommandContext &ctx, const std::string &user)
{
    // A variable set to empty text still counts as given: nothing is asked, and run() then refuses
    // the empty password.
    if (const char *env = std::getenv("TRAVO_NEW_PASSWORD"))
        return std::string(env);
    std::optional<std::string> first = readSecret("Clave nueva de " + user + ": ");
    if (!first) {
        ctx.say(kCaption, "dé la clave nueva en la variable TRAVO_NEW_PASSWORD o ejecute en una terminal");
        return std::nullopt;
    }
    std::optional<std::string> again = readSecret("Repita la clave: ");
    // A second read that fails is treated like a mismatch, so a half-finished entry changes
    // nothing.
    if (!again || *again != *first) {
        ctx.say(kCaption, "las dos claves no coinciden: no se cambió nada");
        return std::nullopt;
    }
    return first;
}

// Checks the arguments, then the signed-on user's rights, then the target user, and only then gets
// and stores the password. Both lookups share the record s.rec.ZUSR, so the rights must be decided
// before the second lookup overwrites it.
int run(CommandContext &ctx)
{
    const bool clear = ctx.args.flag("--clear");
    std::vector<std::string> names = ctx.args.positionals();
    std::string error;
    if (!ctx.args.finish(&error))
        return ctx.usage(error);
    if (names.size() != 1 || text::clip(names[0]).empty())
        return ctx.usage("set-password lleva el nombre de un usuario");
    const std::string user = text::clip(names[0]);

    host::Session &s = ctx.session;
    // The fetch goes by the key held in the record: it is cleared and given the signed-on user's
    // name first, so ADMIN is read from that user's row.
    s.rec.ZUSR.clear();
    s.rec.ZUSR.USUARIO = s.ZUL.USUARIO.clipped();
    if (!s.Access.ZUSR.tryFetch(*host::ZUSRRecord::table().primaryKey()) || s.rec.ZUSR.ADMIN != 1) {
        ctx.say(kCaption, "solo un administrador cambia claves; " + s.ZUL.USUARIO.clipped() + " no lo es");
        return kFailed;
    }
    // The user is looked for before a new password is asked for.
    s.rec.ZUSR.clear();
    s.rec.ZUSR.USUARIO = user;
    // A false fetch has two meanings: with error() set the read itself failed, otherwise there is
    // no such user.
    if (!s.Access.ZUSR.tryFetch(*host::ZUSRRecord::table().primaryKey())) {
        ctx.say(kCaption, s.Access.ZUSR.error() ? s.Access.ZUSR.error().message
                                                : "el usuario " + user + " no está registrado");
        return kFailed;
    }
    std::string password;
    if (!clear) {
        std::optional<std::string> typed = newPassword(ctx, user);
        if (!typed)
            return kFailed;
        // Empty text is what --clear hands to setPassword(), so an empty entry must stop here or
        // it would pass for a removal.
        if (typed->empty()) {
            ctx.say(kCaption, "la clave nueva está vacía (para quitar la clave use --clear)");
            return kFailed;
        }
        password = *typed;
    }
    // With --clear the password is still the empty string it was declared as.
    if (!host::SignOnStore(s).setPassword(user, password, &error)) {
        ctx.say(kCaption, error);
        return kFailed;
    }
    ctx.out << (clear ? "Clave de " + user + " quitada\n" : "Clave de " + user + " guardada\n");
    return kOk;
}

RegisterCommand reg({"set-password", "set-password NOMBRE [--clear]",
                     "Da una clave al usuario NOMBRE (de TRAVO_NEW_PASSWORD, o se pide dos veces en la terminal); "
                     "--clear la quita. Solo para administradores",
                     run});

} // namespace
} // namespace travo::batch
