#pragma once
// The host application: sign-on, database preparation, loading the module,
// the purchasing menu, and a session for each procedure started from it.

#include "host/app/ModuleLoader.h"
#include "host/app/Options.h"
#include "host/session/Session.h"

#include <memory>
#include <string>

namespace db { class Connection; }

namespace host {

// Creates the missing tables and, when the database had none of the
// purchasing tables yet, loads the demo company. *loadedDemo tells whether
// it did. False with a message on failure.
bool prepareDatabase(db::Connection &db, bool *loadedDemo, std::string *error);

// The sign-on a session is opened with, from complete options.
SignOn signOnFrom(const AppOptions &options);

// A new session for a procedure: its own connection, the sign-on globals,
// the security application and the user's group (ZUL.GRUPO, from ZUSR).
// Null with a message when the database cannot be opened.
std::unique_ptr<Session> openSession(const SignOn &signOn, std::string *error);

// The message for a --run name that is no export of the module; empty when
// the name is known.
std::string unknownProcedureMessage(const std::string &name);

// Runs the application; the process's exit status.
int runHostApp(int argc, char **argv);

} // namespace host
