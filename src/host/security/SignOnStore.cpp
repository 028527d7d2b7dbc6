/*
 * Writes the rows a sign-on is later checked against: users in ZUSR, their group in ZGRP, and
 * companies, warehouses and sites in ZCIA, ZBOD and ZSED. The methods work through the session's
 * shared record buffers: they put the key in the buffer, fetch by primary key, then insert or
 * update according to the answer. Whatever a caller held in those buffers is overwritten.
 */
#include "host/security/SignOnStore.h"

#include "host/security/Password.h"
#include "platform/text/Text.h"

namespace host {

namespace {

// The result is false in every case, so callers can end with "tryX() || failed(...)" and pass the
// failure straight on.
bool failed(const file::FileManager &fm, std::string *error)
{
    if (error)
        *error = fm.def().name + ": " + fm.error().message;
    return false;
}

// Inserts the buffer's row unless a row with its key is there.
bool insertMissing(file::FileManager &fm, const file::Record &wanted, std::string *error)
{
    std::vector<db::Value> values;
    for (int c = 0; c < int(wanted.def().columns.size()); ++c)
        values.push_back(wanted.get(c));
    file::Record &buf = fm.buffer();
    for (int c = 0; c < int(values.size()); ++c)
        buf.set(c, values[c]);
    // A row already there is left as it is, so registering a company again under another name does
    // not rename it.
    if (fm.tryFetch(*buf.def().primaryKey()))
        return true;
    // A fetch that answers false means either no such row or a failed read; only the second sets
    // error(), and it must not lead to an insert.
    if (fm.error())
        return failed(fm, error);
    // Filled again because the buffer is not relied on to keep its values through a fetch that
    // found nothing.
    for (int c = 0; c < int(values.size()); ++c)
        buf.set(c, values[c]);
    return fm.tryInsert() || failed(fm, error);
}

} // namespace

int SignOnStore::anyUser()
{
    if (session_.Access.ZUSR.hasRows())
        return 1;
    return session_.Access.ZUSR.error() ? -1 : 0;
}

bool SignOnStore::registerAdministrator(const std::string &user, std::string *error)
{
    ZUSRRecord &u = session_.rec.ZUSR;
    u.clear();
    u.USUARIO = text::clip(user);
    file::FileManager &fm = session_.Access.ZUSR;
    if (fm.tryFetch(*ZUSRRecord::table().primaryKey())) {
        if (error)
            *error = "el usuario " + text::clip(user) + " ya está registrado";
        return false;
    }
    if (fm.error())
        return failed(fm, error);
    // Starts from a blank row again after the fetch; CLAVE is not set, which makes this a user
    // without password.
    u.clear();
    u.USUARIO = text::clip(user);
    u.NOMBRE = "Administrador";
    u.GRUPO = "ADM";
    u.ADMIN = 1;
    u.ACTIVO = 1;
    if (!fm.tryInsert())
        return failed(fm, error);
    ZGRPRecord g;
    g.GRUPO = "ADM";
    g.DESCRIPCION = "Administradores";
    return insertMissing(session_.Access.ZGRP, g, error);
}

bool SignOnStore::setPassword(const std::string &user, std::string_view password, std::string *error)
{
    ZUSRRecord &u = session_.rec.ZUSR;
    u.clear();
    u.USUARIO = text::clip(user);
    file::FileManager &fm = session_.Access.ZUSR;
    if (!fm.tryFetch(*ZUSRRecord::table().primaryKey())) {
        if (fm.error())
            return failed(fm, error);
        if (error)
            *error = "el usuario " + text::clip(user) + " no está registrado";
        return false;
    }
    std::string hash;
    if (!password.empty()) {
        hash = hashPassword(password);
        // An empty CLAVE means "no password", so a hash that could not be computed must stop here;
        // storing it would open the account to anyone.
        if (hash.empty()) {
            if (error)
                *error = "no se pudo calcular la huella de la clave";
            return false;
        }
    }
    u.CLAVE = hash;
    return fm.tryUpdate() || failed(fm, error);
}

bool SignOnStore::registerPlaces(const std::string &company, const std::string &companyName,
                                 const std::string &warehouse, const std::string &site, std::string *error)
{
    ZCIARecord c;
    c.COMPANIA = text::clip(company);
    c.NOMBRE = companyName;
    ZBODRecord b;
    b.COMPANIA = text::clip(company);
    b.BODEGA = text::clip(warehouse);
    b.NOMBRE = "Bodega " + text::clip(warehouse);
    ZSEDRecord s;
    s.COMPANIA = text::clip(company);
    s.IDSEDE = text::clip(site);
    s.NOMBRE = "Sede " + text::clip(site);
    // Stops at the first failure, in the order company, warehouse, site; running it again skips
    // the rows already stored.
    return insertMissing(session_.Access.ZCIA, c, error) && insertMissing(session_.Access.ZBOD, b, error) &&
           insertMissing(session_.Access.ZSED, s, error);
}

} // namespace host
