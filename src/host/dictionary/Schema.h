#pragma once
// The layout of a database and its version.
//
// The version lives in a table of our own, TRAVO_ESQUEMA: one row, its
// VERSION. kSchemaVersion is the dictionary as this build declares it.
// A database with our tables and no version was made by a build from
// before versions: it is the current version once it holds every table, column (in
// the dictionary's order: the order run reads CTZ, CTZI and RQUI by
// position) and index, and is then adopted (its version recorded);
// lacking any of them, it is an earlier layout that init upgrades. A
// version above ours, or one that is not a version, is refused by every
// door before any work.
//
// A later layout takes the next number; upgradeLayout adds what is missing
// whatever the version, and a step that does more than add (a moved value,
// a changed type) runs there for the versions below its own.

#include "platform/db/Connection.h"

#include <string>
#include <vector>

namespace host {

// 1: the tables of the purchasing data; 2: TRAVO_TASA, the exchange rates;
// 3: TRAVO_RECORDATORIO, the reminders sent for overdue requests.
inline constexpr int kSchemaVersion = 3;
inline constexpr const char *kSchemaVersionTable = "TRAVO_ESQUEMA";

// What a database lacks of the dictionary's layout, each piece named as
// init tells it ("tabla CTZC", "columna CTZ.TIPO_REQ", "índice CTZLLAVE1",
// "orden de las columnas de CTZ"); `foreign` are columns of our tables
// that the dictionary does not know ("CTZ.EXTRA"), a layout we cannot use.
struct LayoutGap {
    std::vector<std::string> missing;
    std::vector<std::string> foreign;
    bool anyTable = false;   // at least one table of the dictionary is there
    bool complete() const { return missing.empty() && foreign.empty(); }
};
// False (with *error) when the catalogue cannot be read.
bool compareLayout(db::Connection &db, LayoutGap *gap, std::string *error = nullptr);

struct SchemaState {
    enum class Kind {
        Empty,         // no table of ours and no version
        Current,       // kSchemaVersion
        Unversioned,   // our tables without a version
        Older,         // a version below ours
        Newer,         // a version above ours
        Unknown,       // a version table that holds no single version
        Failed,        // the version could not be read
    };
    Kind kind = Kind::Empty;
    int version = 0;
    std::string detail;   // Unknown and Failed: why
};
SchemaState readSchemaState(db::Connection &db);

// "la base de datos tiene la versión 7 del esquema, más nueva que la de
// este programa (1)"...: why a state is refused; empty for the others.
std::string refusalText(const SchemaState &state);

// Makes the layout the dictionary's and records kSchemaVersion: the tables
// that are missing, the tables lacking columns or holding them out of
// order (made again in the dictionary's order, their rows kept), the
// missing indexes. Each piece added is named in *added. In the caller's
// transaction when one is open, else in one of its own. Refuses (false,
// with *error) a newer or unknown version and a table with columns the
// dictionary does not know, before it changes anything.
bool upgradeLayout(db::Connection &db, std::vector<std::string> *added = nullptr, std::string *error = nullptr);

// What a door (the program's sign-on, travo-batch before a command)
// makes of a database before any work.
struct OpenCheck {
    enum class Kind {
        Ready,      // the current version
        Adopted,    // made before versions with the current layout: its version now recorded
        NoTables,   // nothing of ours: init makes the tables
        Upgrade,    // an earlier layout: init upgrades it
        Refused,    // a newer or unknown layout, or a failed read
    };
    Kind kind = Kind::Ready;
    std::string message;   // Adopted, Upgrade, Refused: what to tell (without the command to run)
    bool ok() const { return kind == Kind::Ready || kind == Kind::Adopted; }
};
OpenCheck checkForOpen(db::Connection &db);

} // namespace host
