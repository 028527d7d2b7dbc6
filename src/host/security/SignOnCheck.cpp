/*
 * Checks a sign-on in steps: user finds the active user and keeps the name and stored hash,
 * password compares against that hash, and places looks up the company, warehouse and site. Each
 * step answers a default verdict when it accepts, or a kind with a Spanish message. Accepted
 * values go to the session: the group in ZUL.GRUPO and the company name in GLO.EMPRESA. Each fetch
 * that fails is sorted by the file manager's error into a missing row or a failed read.
 */
#include "host/security/SignOnCheck.h"

#include "host/security/Password.h"
#include "platform/text/CString.h"
#include "platform/text/Text.h"

#include <chrono>
#include <ctime>

namespace host {

namespace {

SignOnVerdict refuse(SignOnVerdict::Kind kind, std::string message)
{
    return {kind, std::move(message)};
}

// "" when the value fits a field of that many characters.
std::string tooLong(std::string_view what, const std::string &value, std::size_t width)
{
    if (text::utf8Prefix(value, width) == value.size())
        return {};
    return std::string(what) + " \"" + value + "\" tiene más de " + std::to_string(width) + " caracteres";
}

} // namespace

SignOnVerdict SignOnCheck::readFailed(const file::FileManager &fm) const
{
    // Call it straight after the failed fetch, while fm.error() still describes it.
    return refuse(SignOnVerdict::ReadFailed,
                  "No se pudo leer " + fm.def().name + " para el ingreso: " + fm.error().message);
}

SignOnVerdict SignOnCheck::user(const SignOn &signOn)
{
    user_ = text::clip(signOn.user);
    // The hash of an earlier user must not survive a refusal. Since an empty hash matches a blank
    // password, password is to be asked only after this method has accepted.
    hash_.clear();
    if (user_.empty())
        return refuse(SignOnVerdict::UserRefused, "Indique el usuario");
    // Too long a name is refused before it is assigned to the key field, whose width comes from
    // the record type and so follows the table definition.
    if (std::string m = tooLong("El usuario", user_, decltype(ZUSRRecord::USUARIO)::width); !m.empty())
        return refuse(SignOnVerdict::UserRefused, m);
    ZUSRRecord &u = session_.rec.ZUSR;
    u.clear();
    u.USUARIO = user_;
    file::FileManager &users = session_.Access.ZUSR;
    if (!users.tryFetch(*ZUSRRecord::table().primaryKey())) {
        if (users.error())
            return readFailed(users);
        return refuse(SignOnVerdict::UserRefused, "El usuario " + user_ + " no está registrado");
    }
    if (u.ACTIVO != 1)
        return refuse(SignOnVerdict::UserRefused, "El usuario " + user_ + " está inactivo");
    hash_ = u.CLAVE.clipped();
    // Control rights are read for the user's group.
    session_.ZUL.GRUPO = u.GRUPO.clipped();
    return {};
}

SignOnVerdict SignOnCheck::password(std::string_view password)
{
    // A user whose CLAVE is blank is accepted with a blank password and with no other.
    if (passwordMatches(hash_, password))
        return {};
    return refuse(SignOnVerdict::UserRefused, "Clave incorrecta para el usuario " + user_);
}

SignOnVerdict SignOnCheck::places(const SignOn &signOn)
{
    const std::string company = text::clip(signOn.company), warehouse = text::clip(signOn.warehouse),
                      site = text::clip(signOn.site);
    // Lengths are checked for all three before any read. An empty value passes here and is caught
    // by the checks that follow.
    for (std::string m : {tooLong("La compañía", company, decltype(ZCIARecord::COMPANIA)::width),
                          tooLong("La bodega", warehouse, decltype(ZBODRecord::BODEGA)::width),
                          tooLong("La sede", site, decltype(ZSEDRecord::IDSEDE)::width)})
        if (!m.empty())
            return refuse(SignOnVerdict::PlaceRefused, m);
    if (company.empty())
        return refuse(SignOnVerdict::PlaceRefused, "Indique la compañía");
    if (warehouse.empty())
        return refuse(SignOnVerdict::PlaceRefused, "Indique la bodega");
    if (site.empty())
        return refuse(SignOnVerdict::PlaceRefused, "Indique la sede");

    Records &rec = session_.rec;
    FileManagers &acc = session_.Access;
    rec.ZCIA.clear();
    rec.ZCIA.COMPANIA = company;
    // The company is looked up first, so a wrong code is reported as such and not as a missing
    // warehouse or site.
    if (!acc.ZCIA.tryFetch(*ZCIARecord::table().primaryKey()))
        return acc.ZCIA.error() ? readFailed(acc.ZCIA)
                                : refuse(SignOnVerdict::PlaceRefused, "No existe la compañía " + company);
    const std::string name = rec.ZCIA.NOMBRE.clipped();
    rec.ZBOD.clear();
    rec.ZBOD.COMPANIA = company;
    rec.ZBOD.BODEGA = warehouse;
    if (!acc.ZBOD.tryFetch(*ZBODRecord::table().primaryKey()))
        return acc.ZBOD.error() ? readFailed(acc.ZBOD)
                                : refuse(SignOnVerdict::PlaceRefused,
                                         "No existe la bodega " + warehouse + " en la compañía " + company);
    rec.ZSED.clear();
    rec.ZSED.COMPANIA = company;
    // The site is keyed by company alone; whether it goes with the chosen warehouse is not
    // checked.
    rec.ZSED.IDSEDE = site;
    if (!acc.ZSED.tryFetch(*ZSEDRecord::table().primaryKey()))
        return acc.ZSED.error() ? readFailed(acc.ZSED)
                                : refuse(SignOnVerdict::PlaceRefused,
                                         "No existe la sede " + site + " en la compañía " + company);
    // Set only after all three rows were found, so a refused place leaves the session's company as
    // it was. A company "01" without a name is shown as "01".
    session_.GLO.EMPRESA = name.empty() ? company : name;
    return {};
}

std::string SignOnCheck::failedAttemptLine(const SignOn &signOn, const SignOnVerdict &verdict)
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    // The format gives 19 characters for a four-digit year, plus the terminator.
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    // Quotes the user as typed, not the clipped name, so stray blanks show; the password is not
    // part of the line.
    return std::string(when) + " ingreso rechazado: usuario \"" + signOn.user + "\", base " +
           db::Connection::shownUrl(signOn.url) + ": " + verdict.message;
}

} // namespace host
