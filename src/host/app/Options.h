#pragma once
// Command line of the host application:
//   travo [--db URL] [--read-db URL] [--demo] [--user U] [--company C] [--warehouse W] [--site S] [--run NAME]
//         [--screenshots DIR]
// Values may also be given as --opt=value.

#include <optional>
#include <string>
#include <vector>

namespace host {

struct AppOptions {
    std::string db;          // empty: the demo database
    std::string readDb;      // --read-db: the read-only server of the queries (else TRAVO_READ_DB)
    std::string user;
    std::string company;
    std::string warehouse;
    std::string site;
    std::string run;         // procedure to open directly
    std::string screenshots; // folder: a picture of every window, then exit
    bool demo = false;       // --demo: a missing SQLite file is made with the demo data
    bool help = false;

    // True when every sign-on value was given (no sign-on dialog needed).
    bool signOnComplete() const { return !user.empty() && !company.empty() && !warehouse.empty() && !site.empty(); }
};

// nullopt with a message for an unknown option or one without its value.
std::optional<AppOptions> parseOptions(const std::vector<std::string> &args, std::string *error);

std::string usageText();

// The demo database: $XDG_DATA_HOME/travo/demo.db or ~/.local/share/travo/demo.db.
std::string defaultDatabasePath();
// A --db value as a connection URL: the demo database when empty, as given
// otherwise (db::Connection::open decides what it is).
std::string databaseUrl(const std::string &db);
// The SQLite file of a URL, empty for a server URL.
std::string sqlitePath(const std::string &url);

// Whether a display is available: DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM set.
bool haveDisplay();

} // namespace host
