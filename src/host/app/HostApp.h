#pragma once
// The host application: sign-on, database preparation, loading the module,
// the purchasing menu, and a session for each procedure started from it.

#include "host/app/ModuleLoader.h"
#include "host/app/Options.h"
#include "host/session/Session.h"

#include <memory>
#include <optional>
#include <string>

namespace db { class Connection; }

namespace host {

// Creates the missing tables and, when the database had none of the
// purchasing tables yet, loads the demo company. Only for the demo
// database (checkSignOn). *loadedDemo tells whether
// it did. False with a message on failure.
bool prepareDatabase(db::Connection &db, bool *loadedDemo, std::string *error);

// The sign-on a session is opened with, from complete options.
SignOn signOnFrom(const AppOptions &options);

// A new session for a procedure: its own connection, the sign-on globals,
// the security application, the user's group (ZUL.GRUPO, from ZUSR) and the
// company's name (GLO.EMPRESA, from ZCIA). Null with a message when the
// database cannot be opened or the sign-on is no longer valid.
std::unique_ptr<Session> openSession(const SignOn &signOn, std::string *error);

// The sign-on check of the dialog: the URL's form, the database (the demo
// database is made with its data on first use when no --db is given, or
// with --demo), the user, the password and the company, warehouse and site.
// Empty when accepted, else the message. A refused user or password is
// logged on stderr, without the password.
// Without a password (nullopt) a user who has one is answered "Indique la
// clave", unlogged.
std::string checkSignOn(const AppOptions &options, const std::optional<std::string> &password);

// The message for a --run name that is no export of the module; empty when
// the name is known.
std::string unknownProcedureMessage(const std::string &name);

// Runs the application; the process's exit status.
int runHostApp(int argc, char **argv);

} // namespace host
