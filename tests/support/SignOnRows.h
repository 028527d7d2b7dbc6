#pragma once
// Registered sign-ons for tests: DbSecurity lets only users of ZUSR in,
// and the batch tool's sign-on wants the company, warehouse and site.
//
//   testsupport::registerAdministrator(session);          // ZUL.USUARIO ("ADMIN" when blank)
//   testsupport::registerPlaces(session, "01", {"01", "02"}, {"01"});
//   host::SignOn on = testsupport::signOnAt(freshUrl(), "COMPRAS");   // company 01, warehouse 01, site 01

#include "host/session/Session.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace testsupport {

// A sign-on to `url` as `user` at company "01", the warehouse and site given.
inline host::SignOn signOnAt(const std::string &url, const std::string &user = "ADMIN",
                             const std::string &warehouse = "01", const std::string &site = "01")
{
    host::SignOn s;
    s.url = url;
    s.user = user;
    s.company = "01";
    s.warehouse = warehouse;
    s.site = site;
    return s;
}

// Inserts the user (the session's ZUL.USUARIO; "ADMIN", set there, when
// blank) as an active user of the group; an administrator unless told.
inline void registerUser(host::Session &s, std::string user = {}, bool admin = true, const std::string &group = "ADM")
{
    if (user.empty())
        user = s.ZUL.USUARIO.clipped();
    if (user.empty()) {
        user = "ADMIN";
        s.ZUL.USUARIO = user;
        s.GLO.USUARIO = user;
    }
    {
        auto c = s.db().query("SELECT COUNT(*) FROM ZUSR WHERE USUARIO = ?", {user});
        ASSERT_TRUE(c && c->next()) << s.db().error().message;
        if (c->integer(0) > 0)
            return;
    }
    host::ZUSRRecord &u = s.rec.ZUSR;
    u.clear();
    u.USUARIO = user;
    u.GRUPO = group;
    u.ADMIN = admin ? 1 : 0;
    u.ACTIVO = 1;
    ASSERT_TRUE(s.Access.ZUSR.tryInsert()) << s.Access.ZUSR.error().message;
}

inline void registerAdministrator(host::Session &s, const std::string &user = {}) { registerUser(s, user, true); }

// The company with its warehouses and sites, as the sign-on checks them.
inline void registerPlaces(host::Session &s, const std::string &company, std::initializer_list<const char *> warehouses,
                           std::initializer_list<const char *> sites)
{
    s.rec.ZCIA.clear();
    s.rec.ZCIA.COMPANIA = company;
    s.rec.ZCIA.NOMBRE = "Compañía " + company;
    ASSERT_TRUE(s.Access.ZCIA.tryInsert()) << s.Access.ZCIA.error().message;
    for (const char *w : warehouses) {
        s.rec.ZBOD.clear();
        s.rec.ZBOD.COMPANIA = company;
        s.rec.ZBOD.BODEGA = w;
        ASSERT_TRUE(s.Access.ZBOD.tryInsert()) << s.Access.ZBOD.error().message;
    }
    for (const char *site : sites) {
        s.rec.ZSED.clear();
        s.rec.ZSED.COMPANIA = company;
        s.rec.ZSED.IDSEDE = site;
        ASSERT_TRUE(s.Access.ZSED.tryInsert()) << s.Access.ZSED.error().message;
    }
}

} // namespace testsupport
