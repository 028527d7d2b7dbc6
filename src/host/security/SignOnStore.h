#pragma once
// Registering who and where may sign on: the first administrator of a new
// database, passwords, and the company, warehouse and site of a sign-on.

#include "host/session/Session.h"

#include <string>
#include <string_view>

namespace host {

class SignOnStore {
public:
    explicit SignOnStore(Session &session) : session_(session) {}

    // Whether ZUSR holds any user: 1 yes, 0 no, -1 when it cannot be read.
    int anyUser();
    // Registers the user as an active administrator (group "ADM") with no
    // password. False with a message when the user exists or the insert fails.
    bool registerAdministrator(const std::string &user, std::string *error);
    // Stores the hash of the password as the user's CLAVE (a blank password
    // removes it). False with a message when the user is unknown.
    bool setPassword(const std::string &user, std::string_view password, std::string *error);
    // Registers the company (named companyName), its warehouse and its site,
    // each unless it is there already.
    bool registerPlaces(const std::string &company, const std::string &companyName, const std::string &warehouse,
                        const std::string &site, std::string *error);

private:
    Session &session_;
};

} // namespace host
