/*
 * Decides whether a command may run by repeating the rights checks of the windows it stands for.
 * enter() goes over the whole road three times: procedure rights, then requests, then controls,
 * each pass using the names, rights or requests the earlier ones collected at the same index. The
 * first refusal is shown through the seams and ends the check. On success the session's ZUL
 * globals carry the last window's rights for the storing that follows.
 */
#include "travo/batch/WindowRoad.h"

#include "platform/text/Text.h"
#include "platform/ui/Request.h"
#include "travo/frame/Exports.h"


namespace travo::batch {

namespace {

struct Rights {
    uint8_t add = 0, change = 0, remove = 0, viewOnly = 0;
    // View-only counts as a right here, though holds() does not look at it. The sum is an int, so
    // four bytes cannot wrap it to zero.
    int any() const { return add + change + remove + viewOnly; }
    bool holds(FormRight r) const
    {
        switch (r) {
        case FormRight::None:
            return true;
        case FormRight::Add:
            return add != 0;
        case FormRight::Change:
            return change != 0;
        case FormRight::Delete:
            return remove != 0;
        }
        return false;
    }
};

const char *verb(FormRight r)
{
    switch (r) {
    case FormRight::Add:
        return "adicionar";
    case FormRight::Change:
        return "modificar";
    case FormRight::Delete:
        return "borrar";
    case FormRight::None:
        break;
    }
    return "";
}

const char *titleOf(const std::string &procedure)
{
    return exportOf(procedure).title;
}

std::string shown(const RoadControl &c)
{
    return c.label.empty() ? "el campo " + c.name : "\"" + c.label + "\" (" + c.name + ")";
}

} // namespace

std::string securityNameOf(const std::string &procedure)
{
    return exportOf(procedure).security;
}

// Returns false in every case, so that a check can show its message and leave enter() in one
// statement.
bool RoadCheck::refuse(const std::string &caption, const std::string &text)
{
    seams_.message(text, caption, ui::Icon::Exclamation, ui::Ok);
    return false;
}

bool RoadCheck::enter(const WindowRoad &road)
{
    host::SecurityGlobals &zul = session_.ZUL;
    const std::string user = zul.USUARIO.clipped(), application = zul.APLICACION.clipped(),
                      group = zul.GRUPO.clipped();
    std::vector<std::string> names;
    std::vector<Rights> rights;
    for (const RoadWindow &w : road)
        names.push_back(securityNameOf(w.procedure));

    // 1. Each window's procedure check; it leaves the window's rights in ZUL.
    for (const std::string &name : names) {
        zul.PROCESO = name;
        if (!security_.O_VERIFI(user, application, name))
            return false;
        // The rights are copied at once because the next window's check writes its own into the
        // same ZUL fields.
        rights.push_back({zul.A_ADI, zul.A_MOD, zul.A_BOR, zul.A_VERONLY});
    }

    // 2. The request each window opens with, and the rights its storing needs.
    std::vector<uint8_t> opened;
    for (std::size_t i = 0; i < road.size(); ++i) {
        const RoadWindow &w = road[i];
        // Only the window just before counts. If window 0 has all four flags at zero, window 1
        // opens as View whatever its request; the first window keeps the request given.
        const uint8_t request = i == 0 || rights[i - 1].any() != 0 ? w.request : ui::Request::View;
        opened.push_back(request);
        if (w.stores != FormRight::None && request == ui::Request::View)
            return refuse(names[i], std::string(titleOf(w.procedure)) + " se abre solo para consulta: " + names[i - 1] +
                                        " no da derecho alguno al grupo " + group + "; no se guarda nada");
        if (!rights[i].holds(w.stores))
            return refuse(names[i], std::string("No tiene derecho de ") + verb(w.stores) + " en " +
                                        titleOf(w.procedure) + "; no se guarda nada");
        // A window without any right does not count as hiding the button here. With only the
        // change right, a window whose shows is Delete refuses and names its first control.
        if (w.shows != FormRight::None && rights[i].any() != 0 && !rights[i].holds(w.shows) && !w.controls.empty())
            return refuse(names[i], shown(w.controls.front()) + " está oculto: no tiene derecho de " + verb(w.shows) +
                                        "; no se ejecuta");
    }

    // 3. Control security over the controls the command uses. A rights
    // read the database failed refuses (the window would show the control
    // as though nothing were stored).
    auto unread = [&](const file::FileManager &fm, const std::string &name) {
        // The returned text alone does not tell a failed read, so the file manager's error is
        // looked at after each read and before its text is used.
        if (!fm.error())
            return false;
        refuse(name, std::string(host::kRightsUnreadText) + " " + name + ": " + fm.error().message);
        return true;
    };
    for (std::size_t i = 0; i < road.size(); ++i) {
        const std::string applied = text::fit(security_.LEERSPR(application, names[i]), 1);
        if (unread(session_.Access.ZSPR, names[i]))
            return false;
        // Any other value leaves this window's controls unchecked, and the loop goes on to the
        // next window.
        if (applied != "1")
            continue;
        for (const RoadControl &c : road[i].controls) {
            const std::string r = text::fit(security_.LEERSCC(application, names[i], c.name, group, 1), 2);
            if (unread(session_.Access.ZCTL, names[i]))
                return false;
            // The first character is the level, the second the mode. "1d" means disabled and "1 "
            // hidden; "2X" refuses only when the window was opened for Change, and "2 " lets the
            // control through.
            const std::string level = r.substr(0, 1), mode = r.substr(1, 1);
            const char *state = nullptr;
            if (level == "1")
                state = text::upper(mode) == "D" ? "deshabilitado" : "oculto";
            else if (level == "2" && opened[i] == ui::Request::Change && mode != " ")
                state = "deshabilitado al modificar";
            if (state)
                return refuse(names[i], shown(c) + " está " + state + " para el grupo " + group + "; no se ejecuta");
        }
    }

    // The storing runs under the rights of the last window, as in the form.
    if (!road.empty()) {
        // Written back from the copies, so the rights left do not depend on what the reads above
        // did to ZUL. An empty road has no last window and leaves ZUL as it was.
        const Rights &last = rights.back();
        zul.PROCESO = names.back();
        zul.A_ADI = last.add;
        zul.A_MOD = last.change;
        zul.A_BOR = last.remove;
        zul.A_VERONLY = last.viewOnly;
    }
    return true;
}

} // namespace travo::batch
