/*
 * Checks a sign-on in steps against the session's database: user() looks up the name, password()
 * compares the hash, and places() confirms company, warehouse and site. user() resets the state
 * the other steps read, so it must run first in each attempt. accept() is the one place that sets
 * accepted_, and places() refuses until it is set. An ok verdict from user() means that the
 * sign-on may go on, not that the user was accepted.
 */
#include "host/security/SignOnCheck.h"

#include "host/security/Password.h"
#include "platform/text/CString.h"
#include "platform/text/Text.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace host {

namespace {

SignOnVerdict refuse(SignOnVerdict::Kind kind, std::string message)
{
    return {kind, std::move(message)};
}

// "" when the value fits a field of that many characters and holds no
// control character (the value is not repeated then: it is not shown).
std::string badName(std::string_view what, const std::string &value, std::size_t width)
{
    // Tested before the length, so that the message below, which quotes the value, cannot carry a
    // control character.
    for (unsigned char c : value)
        if (c < 0x20 || c == 0x7f)
            return std::string(what) + " lleva caracteres de control";
    // When the prefix that fits the width is as long as the value, nothing had to be cut; a value
    // of exactly that width still passes.
    if (text::utf8Prefix(value, width) == value.size())
        return {};
    return std::string(what) + " \"" + value + "\" tiene más de " + std::to_string(width) + " caracteres";
}

// A name for the log: control characters as \n, \r, \t or \xNN.
std::string escaped(std::string_view value)
{
    std::string out;
    for (unsigned char c : value) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7f) {
            // A backslash, an x, two digits and the terminator take 5 of the 8 bytes: 0x1b becomes
            // \x1b.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", unsigned(c));
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

// What an unknown or inactive user's password is checked against, so that
// the refusal takes as long as a wrong password's.
const std::string &standInHash()
{
    // Hashed once, on first use, because Argon2id is slow by design; later calls reuse the text.
    static const std::string hash = hashPassword("travo: ningún usuario tiene esta clave");
    return hash;
}

} // namespace

SignOnVerdict SignOnCheck::readFailed(const file::FileManager &fm) const
{
    return refuse(SignOnVerdict::ReadFailed,
                  "No se pudo leer " + fm.def().name + " para el ingreso: " + fm.error().message);
}

SignOnVerdict SignOnCheck::accept()
{
    accepted_ = true;
    // Control rights are read for the user's group.
    session_.ZUL.GRUPO = group_;
    return {};
}

std::string SignOnCheck::refusedText(std::string_view user)
{
    return "Ingreso rechazado para el usuario " + std::string(user);
}

SignOnVerdict SignOnCheck::user(const SignOn &signOn)
{
    user_ = text::clip(signOn.user);
    hash_.clear();
    group_.clear();
    active_ = accepted_ = false;
    if (user_.empty())
        return refuse(SignOnVerdict::UserRefused, "Indique el usuario");
    if (std::string m = badName("El usuario", user_, decltype(ZUSRRecord::USUARIO)::width); !m.empty())
        return refuse(SignOnVerdict::UserRefused, m);
    ZUSRRecord &u = session_.rec.ZUSR;
    u.clear();
    u.USUARIO = user_;
    file::FileManager &users = session_.Access.ZUSR;
    if (!users.tryFetch(*ZUSRRecord::table().primaryKey())) {
        if (users.error())
            return readFailed(users);
        // An unknown user is not refused yet: active_ stays false and hash_ empty, and password()
        // or again() then refuses with the same text as for a wrong password.
        return {};
    }
    active_ = u.ACTIVO == 1;
    hash_ = u.CLAVE.clipped();
    group_ = u.GRUPO.clipped();
    // An active user with a blank CLAVE is accepted here; a later password() answers ok at once
    // because accepted_ is set.
    if (active_ && hash_.empty())
        return accept();
    return {};
}

// Repeats the lookup and accepts an active user without comparing a password. The active_ test is
// needed because user() also answers ok for unknown and inactive users.
SignOnVerdict SignOnCheck::again(const SignOn &signOn)
{
    SignOnVerdict v = user(signOn);
    if (!v.ok())
        return v;
    if (!active_)
        return refuse(SignOnVerdict::UserRefused, refusedText(user_));
    return accept();
}

SignOnVerdict SignOnCheck::password(std::string_view password)
{
    if (accepted_)
        return {};
    // The comparison runs before active_ is tested; testing first would let the refusal of an
    // inactive user return early.
    const bool matches = passwordMatches(hash_.empty() ? standInHash() : hash_, password);
    if (!active_ || hash_.empty() || !matches)
        return refuse(SignOnVerdict::UserRefused, refusedText(user_));
    return accept();
}

SignOnVerdict SignOnCheck::places(const SignOn &signOn)
{
    if (!accepted_)
        return refuse(SignOnVerdict::UserRefused, refusedText(user_));
    const std::string company = text::clip(signOn.company), warehouse = text::clip(signOn.warehouse),
                      site = text::clip(signOn.site);
    // The form of all three is checked before a table is read; the first fault in the order
    // company, warehouse, site is the one told.
    for (std::string m : {badName("La compañía", company, decltype(ZCIARecord::COMPANIA)::width),
                          badName("La bodega", warehouse, decltype(ZBODRecord::BODEGA)::width),
                          badName("La sede", site, decltype(ZSEDRecord::IDSEDE)::width)})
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
    // False with an error set is a failed read and is told as such; false without one means that
    // the row does not exist.
    if (!acc.ZCIA.tryFetch(*ZCIARecord::table().primaryKey()))
        return acc.ZCIA.error() ? readFailed(acc.ZCIA)
                                : refuse(SignOnVerdict::PlaceRefused, "No existe la compañía " + company);
    const std::string name = rec.ZCIA.NOMBRE.clipped();
    rec.ZBOD.clear();
    // Warehouses and sites are looked up together with their company, so a code that exists only
    // under another company is refused.
    rec.ZBOD.COMPANIA = company;
    rec.ZBOD.BODEGA = warehouse;
    if (!acc.ZBOD.tryFetch(*ZBODRecord::table().primaryKey()))
        return acc.ZBOD.error() ? readFailed(acc.ZBOD)
                                : refuse(SignOnVerdict::PlaceRefused,
                                         "No existe la bodega " + warehouse + " en la compañía " + company);
    rec.ZSED.clear();
    rec.ZSED.COMPANIA = company;
    rec.ZSED.IDSEDE = site;
    if (!acc.ZSED.tryFetch(*ZSEDRecord::table().primaryKey()))
        return acc.ZSED.error() ? readFailed(acc.ZSED)
                                : refuse(SignOnVerdict::PlaceRefused,
                                         "No existe la sede " + site + " en la compañía " + company);
    // Set last, so a refused place leaves EMPRESA as it was. A company with a blank NOMBRE shows
    // its code instead.
    session_.GLO.EMPRESA = name.empty() ? company : name;
    return {};
}

// The user, URL and message are escaped so that a line break in them cannot split the log entry in
// two.
std::string SignOnCheck::failedAttemptLine(const SignOn &signOn, const SignOnVerdict &verdict)
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(when) + " ingreso rechazado: usuario \"" + escaped(signOn.user) + "\", base " +
           escaped(db::Connection::shownUrl(signOn.url)) + ": " + escaped(verdict.message);
}

} // namespace host
