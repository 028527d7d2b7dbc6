#pragma once
// The host SQL library: literals for hand-built SQL text, system variables
// (table VSV) and consecutive numbers (tables GCSS/GCSP).
//
// These work on the connection directly, never on a session's record
// buffers: a report may be walking VSV through its buffer while it asks
// LEERVSV for a value.

#include "platform/db/Connection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class Session;

// SQL literal of a value given as text, ready to follow "= " or ">= ": a
// quoted literal with every ' doubled, whatever the text looks like. Codes
// such as "01" keep their leading zeros, a code shaped like a date
// ("01.01.2020") stays that text, and both engines turn a quoted literal
// compared with a numeric column into a number.
std::string FNSQLFMT(db::Engine engine, std::string_view value);
std::string FNSQLFMT(Session &session, std::string_view value);
// A date value as a date literal of the engine (ISO text on SQLite, where
// dates are stored as ISO text; DATE 'YYYY-MM-DD' on PostgreSQL); NULL for
// day number 0 (no date).
std::string FNSQLFMT(db::Engine engine, db::DayNumber date);
// Numbers as plain numeric literals.
std::string FNSQLFMT(int64_t value);
std::string FNSQLFMT(double value);

// Day number (days from 28 December 1800) of a dd.mm.yyyy text; 0 when the
// text is not a valid date in that form.
int32_t sqlDateDayNumber(std::string_view text);

// Current value of a system variable. A missing variable is created with the
// description, type and default given (the flag is kept in VSV.CHG), and its
// default is the answer. A stored variable whose value is blank answers its
// stored default. Relation and argument qualify the variable (usually empty).
// Names compare case-insensitively. On a database failure the default is
// answered.
std::string LEERVSV(db::Connection &db, std::string_view name, uint8_t flag, std::string_view description,
                    std::string_view type, std::string_view defaultValue, std::string_view relation = {},
                    std::string_view argument = {});
std::string LEERVSV(Session &session, std::string_view name, uint8_t flag, std::string_view description,
                    std::string_view type, std::string_view defaultValue, std::string_view relation = {},
                    std::string_view argument = {});

// Next consecutive number of a prefix as text of at most 16 characters;
// blank when the prefix has no counter (GCSP) for the series, its limit is
// reached, or the database refuses. Each call gives a new number, also to
// concurrent sessions: the counter is moved and read in one statement,
// inside the caller's transaction when there is one (so a rolled-back run
// gives its numbers back instead of leaving a gap). `kind` is the series
// (GCSP.SERIE, "1" the main one); `qualifier` is accepted for the callers'
// sake and not used.
std::string OGENGCSS(db::Connection &db, std::string_view prefix, std::string_view kind = "1",
                     std::string_view qualifier = {});
std::string OGENGCSS(Session &session, std::string_view prefix, std::string_view kind = "1",
                     std::string_view qualifier = {});
// A counter value as OGENGCSS answers it: zero-filled to `width` digits
// (at most 16; 0 = as it comes), blank when longer than 16 characters.
std::string consecutiveText(int64_t value, int64_t width);

// Defines (or redefines) the numbering of a prefix: the next number given
// is last + 1, written with `width` digits (zero-filled; 0 = as it comes).
// False on a database failure.
bool defineConsecutive(db::Connection &db, std::string_view prefix, std::string_view description, int64_t last,
                       int width = 0, std::string_view kind = "1");

// The numbering a fresh database needs: the prefixes of quotations (CTZ),
// purchase orders (OCP), requisitions (RQU) and goods receipts (RMR), each
// with its main series "1", are created when missing, counting from 1 with
// 8 digits. Existing counters are never changed; each one made is named in
// *added ("consecutivo OCP"). False (with *error) on a database failure.
bool ensureCounters(db::Connection &db, std::string *error = nullptr, std::vector<std::string> *added = nullptr);

// A system variable as its readers ask LEERVSV for it.
struct SystemVariable {
    std::string_view name;
    uint8_t flag = 0;
    std::string_view description, type, defaultValue;
};
// LEERVSV of that variable.
std::string LEERVSV(Session &session, const SystemVariable &v);

// The host's own: "Rpt:Logo" (no logo), whose rows the reports take one
// pass each for.
const std::vector<SystemVariable> &hostSystemVariables();

// Creates those of `variables` that are missing, with their defaults, each
// named in *added ("variable Rpt:Logo"). False (with *error) when one
// could not be read or stored.
bool ensureSystemVariables(db::Connection &db, const std::vector<SystemVariable> &variables,
                           std::vector<std::string> *added, std::string *error = nullptr);
// The host's, before anything reads them; failures are left to the readers.
void ensureSystemVariables(db::Connection &db);

// Called after a filter text is built. This host keeps no pending paste
// buffer for its drivers, so there is nothing to do; answers 0.
int32_t ODRIVERPEGAR(std::string_view text);

} // namespace host
